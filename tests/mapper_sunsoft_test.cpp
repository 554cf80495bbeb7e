// Sunsoft-3 (67), Sunsoft-4 (68) and FME-7 (69): register decoding and the
// windows each write points (name tables from pattern ROM on Sunsoft-4, ROM
// or RAM at $6000 on FME-7).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "tests/board_fixture.h"
#include "tests/test_console.h"

namespace {

using namespace board;

// ---------------------------------------------------------------------------
// Windows after a sequence of writes. Images: 64 program pages, 256 pattern
// pages, horizontal name tables unless a row says otherwise.

class SunsoftWindows : public testing::TestWithParam<WindowCase> {};

// GoogleTest runs this body once for each row of WindowCases, as a separate test, so one failing
// row does not hide the others.
TEST_P(SunsoftWindows, ShowThePagesTheWritesSelect) {
    // Rows that expect HorizontalNt set flags6 to 1. Horizontal is what the image has by default,
    // so without the flag a mirroring write that was ignored would still pass. Rows about ignored
    // addresses give no expected windows and so fall back on the defaults in WindowCase.
    ExpectWindows(GetParam());
}

// Sunsoft pattern banks cover two pages: 0x41 at $B800 gives 130, 131, and with 128 pages the same
// value wraps to 2, 3. Name-table pages on Sunsoft-4 are offset by 128, so 2 becomes 130, or 2
// again on the small ROM. Its control byte uses bit 0 for the arrangement and bit 4 for ROM pages,
// so 0xEF is plain horizontal. On FME-7, command 8 with 0xBF has bit 6 clear and keeps six bits,
// giving page 63, while 0x40 has bit 6 without bit 7 and leaves page 5 in place.
const WindowCase WindowCases[] = {
    // Sunsoft-3: address bits 12-15 from $8000 up.
    {.name = "Sunsoft3_PatternBanks",
     .mapper = 67,
     .writes = {{0x8000, 5}, {0x9FFF, 6}, {0xA123, 7}, {0xB800, 0x41}},
     .chr = {10, 11, 12, 13, 14, 15, 130, 131}},
    {.name = "Sunsoft3_PatternBankWraps", .mapper = 67, .writes = {{0x9000, 0x41}}, .chr = {0, 1, 2, 3, 4, 5, 6, 7},
     .chr8k = 16},
    {.name = "Sunsoft3_Program", .mapper = 67, .writes = {{0xF000, 3}}, .prg = {-1, 6, 7, 62, 63}},
    {.name = "Sunsoft3_ProgramWraps", .mapper = 67, .writes = {{0xFFFF, 9}}, .prg = {-1, 2, 3, 14, 15}, .prg16k = 8},
    {.name = "Sunsoft3_Below8000IsNothing",
     .mapper = 67,
     .writes = {{0x7000, 3}, {0x6000, 5}, {0x4020, 1}, {0x7FFF, 2}, {0x5E00, 3}}},
    {.name = "Sunsoft3_Mirroring0", .mapper = 67, .writes = {{0xE000, 0}}, .nt = VerticalNt},
    {.name = "Sunsoft3_Mirroring1", .mapper = 67, .writes = {{0xE000, 1}}, .nt = HorizontalNt, .flags6 = 1},
    {.name = "Sunsoft3_Mirroring2", .mapper = 67, .writes = {{0xE800, 2}}, .nt = LowerNt},
    {.name = "Sunsoft3_Mirroring3", .mapper = 67, .writes = {{0xEFFF, 0xFF}}, .nt = UpperNt},
    {.name = "Sunsoft3_CounterWritesMoveNoWindow", .mapper = 67, .writes = {{0xC000, 3}, {0xD000, 0x10}}},

    // Sunsoft-4: exact addresses.
    {.name = "Sunsoft4_PatternBanks",
     .mapper = 68,
     .writes = {{0x8000, 1}, {0x9000, 2}, {0xA000, 3}, {0xB000, 0x84}},
     .chr = {2, 3, 4, 5, 6, 7, 8, 9}},
    {.name = "Sunsoft4_Program", .mapper = 68, .writes = {{0xF000, 3}}, .prg = {-1, 6, 7, 62, 63}},
    {.name = "Sunsoft4_OnlyExactAddresses",
     .mapper = 68,
     .writes = {{0x8001, 5}, {0x9FFF, 5}, {0xA800, 5}, {0xC001, 2}, {0xE001, 0x10}, {0xF001, 3}, {0xFFFF, 3}, {0x7000, 1},
                {0x6000, 1}}},
    {.name = "Sunsoft4_Vertical", .mapper = 68, .writes = {{0xE000, 0}}, .nt = VerticalNt},
    {.name = "Sunsoft4_Horizontal", .mapper = 68, .writes = {{0xE000, 0xEF}}, .nt = HorizontalNt, .flags6 = 1},
    // Page registers alone move no window.
    {.name = "Sunsoft4_PageRegistersAlone", .mapper = 68, .writes = {{0xC000, 2}, {0xD000, 5}}},
    {.name = "Sunsoft4_RomPagesVertical",
     .mapper = 68,
     .writes = {{0xC000, 2}, {0xD000, 5}, {0xE000, 0x10}},
     .nt = {RomNt(130), RomNt(133), RomNt(130), RomNt(133)}},
    {.name = "Sunsoft4_RomPagesHorizontal",
     .mapper = 68,
     .writes = {{0xC000, 2}, {0xD000, 5}, {0xE000, 0x11}},
     .nt = {RomNt(130), RomNt(130), RomNt(133), RomNt(133)}},
    // The second page was never written: its register's power-on 0.
    {.name = "Sunsoft4_RomPagesFirstOnly",
     .mapper = 68,
     .writes = {{0xC000, 2}, {0xE000, 0x10}},
     .nt = {RomNt(130), RomNt(0), RomNt(130), RomNt(0)}},
    {.name = "Sunsoft4_RomPageWrapsOnASmallRom",
     .mapper = 68,
     .writes = {{0xC000, 2}, {0xD000, 0x83}, {0xE000, 0x10}},
     .nt = {RomNt(2), RomNt(3), RomNt(2), RomNt(3)},
     .chr8k = 16},
    // A page write after the control write waits for the next one.
    {.name = "Sunsoft4_PageWriteWaitsForControl",
     .mapper = 68,
     .writes = {{0xC000, 2}, {0xD000, 5}, {0xE000, 0x10}, {0xC000, 9}},
     .nt = {RomNt(130), RomNt(133), RomNt(130), RomNt(133)}},
    {.name = "Sunsoft4_ControlAgainTakesTheNewPage",
     .mapper = 68,
     .writes = {{0xC000, 2}, {0xD000, 5}, {0xE000, 0x10}, {0xC000, 9}, {0xE000, 0x10}},
     .nt = {RomNt(137), RomNt(133), RomNt(137), RomNt(133)}},
    {.name = "Sunsoft4_BackToVideoMemory",
     .mapper = 68,
     .writes = {{0xC000, 2}, {0xE000, 0x10}, {0xE000, 0x00}},
     .nt = VerticalNt},

    // FME-7: command/parameter pair at exactly $8000/$A000.
    {.name = "Fme7_PatternPages",
     .mapper = 69,
     .writes = Fme7({{0, 0x10}, {1, 0x11}, {2, 0x12}, {3, 0x13}, {4, 0x14}, {5, 0x15}, {6, 0x16}, {7, 0xF7}}),
     .chr = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0xF7}},
    {.name = "Fme7_ProgramPages", .mapper = 69, .writes = Fme7({{9, 5}, {10, 6}, {11, 7}}), .prg = {-1, 5, 6, 7, 63}},
    {.name = "Fme7_ProgramPageWraps", .mapper = 69, .writes = Fme7({{11, 0x45}}), .prg = {-1, 0, 1, 5, 15},
     .prg16k = 8},
    {.name = "Fme7_RomAt6000", .mapper = 69, .writes = Fme7({{8, 0x05}}), .prg = {5, 0, 1, 62, 63}},
    // Bit 6 clear: bit 7 does not matter and the page takes six bits.
    {.name = "Fme7_RomAt6000SixBits", .mapper = 69, .writes = Fme7({{8, 0xBF}}), .prg = {63, 0, 1, 62, 63}},
    {.name = "Fme7_RamReturnsAt6000", .mapper = 69, .writes = Fme7({{8, 0x05}, {8, 0xC0}})},
    {.name = "Fme7_Bit6AloneChangesNothing", .mapper = 69, .writes = Fme7({{8, 0x05}, {8, 0x40}}),
     .prg = {5, 0, 1, 62, 63}},
    {.name = "Fme7_CommandIsBits0To3", .mapper = 69, .writes = {{0x8000, 0xF9}, {0xA000, 5}},
     .prg = {-1, 5, 1, 62, 63}},
    // $8001 selects nothing, so the parameter goes to command 9.
    {.name = "Fme7_8001IsNothing", .mapper = 69, .writes = {{0x8000, 9}, {0x8001, 0}, {0xA000, 5}},
     .prg = {-1, 5, 1, 62, 63}},
    {.name = "Fme7_OtherAddressesAreNothing",
     .mapper = 69,
     .writes = {{0x8000, 9}, {0xA001, 7}, {0xB000, 7}, {0xC000, 7}, {0xE000, 7}, {0xE001, 7}, {0x6000, 7}, {0x9000, 0},
                {0xBFFF, 7}}},
    {.name = "Fme7_Mirroring0", .mapper = 69, .writes = Fme7({{12, 0}}), .nt = VerticalNt},
    {.name = "Fme7_Mirroring1", .mapper = 69, .writes = Fme7({{12, 0xFD}}), .nt = HorizontalNt, .flags6 = 1},
    {.name = "Fme7_Mirroring2", .mapper = 69, .writes = Fme7({{12, 2}}), .nt = LowerNt},
    {.name = "Fme7_Mirroring3", .mapper = 69, .writes = Fme7({{12, 3}}), .nt = UpperNt},
    {.name = "Fme7_CounterParametersMoveNoWindow", .mapper = 69, .writes = Fme7({{13, 1}, {14, 5}, {15, 5}})},

    // The top bits of every bank field.
    {.name = "Sunsoft3_PatternTopBits", .mapper = 67, .writes = {{0x8000, 0x7F}, {0xB000, 0x6A}},
     .chr = {254, 255, 2, 3, 4, 5, 212, 213}},
    {.name = "Sunsoft3_ProgramTopBits", .mapper = 67, .writes = {{0xF000, 0x1D}}, .prg = {-1, 58, 59, 62, 63}},
    {.name = "Sunsoft4_PatternTopBits", .mapper = 68, .writes = {{0x8000, 0x7F}, {0xB000, 0x6A}},
     .chr = {254, 255, 2, 3, 4, 5, 212, 213}},
    {.name = "Sunsoft4_ProgramTopBits", .mapper = 68, .writes = {{0xF000, 0x1D}}, .prg = {-1, 58, 59, 62, 63}},
    {.name = "Sunsoft4_RomPagesTopBits",
     .mapper = 68,
     .writes = {{0xC000, 0x7D}, {0xD000, 0x3E}, {0xE000, 0x10}},
     .nt = {RomNt(253), RomNt(190), RomNt(253), RomNt(190)}},
    {.name = "Fme7_ProgramTopBits", .mapper = 69, .writes = Fme7({{9, 0x3D}, {10, 0x2A}, {11, 0x37}}),
     .prg = {-1, 61, 42, 55, 63}},
};

// The first argument is only a prefix that goes before the suite name; a second instantiation of
// SunsoftWindows in this program would need a different one.
INSTANTIATE_TEST_SUITE_P(Sunsoft, SunsoftWindows, testing::ValuesIn(WindowCases), ByName());

// FME-7: with a program page at $6000, reads come from the ROM page while
// writes still land in the program RAM, which shows again afterwards.
TEST(SunsoftFme7, RomAt6000IsReadAndRamKeepsTheWrites) {
    Load(69);
    // This lands while $6000 still shows RAM. 0x42 differs from the ROM byte expected below, so
    // the two memories can be told apart at the same address.
    BusWrite(tc, 0x42, 0x6001);
    // Command 8 with bit 6 clear puts a ROM page at $6000; the low six bits choose page 5.
    Apply(Fme7({{8, 0x05}}));
    // The first byte of the page reads as the page number, which shows that page 5 in particular
    // was mapped and not just some ROM page.
    EXPECT_EQ(CpuRead(tc, 0x6000), 5);
    // 0xEA instead of the 0x42 written earlier shows that the read no longer reaches RAM.
    EXPECT_EQ(CpuRead(tc, 0x6001), 0xEA);
    // The same address is written again with ROM in the window. The reads that follow must not see
    // the new value until RAM is mapped back.
    BusWrite(tc, 0x99, 0x6001);
    EXPECT_EQ(CpuRead(tc, 0x6001), 0xEA);
    // The image is checked directly as well, because a write that went through the window pointer
    // would change the ROM page itself and leave the damage behind after the window moved.
    EXPECT_EQ(tc.CartridgeImage.prgPages[5][1], 0xEA);
    // 0xC0 sets bits 6 and 7 together, which brings RAM back. Bit 6 on its own would keep the ROM
    // page, as the row Fme7_Bit6AloneChangesNothing expects.
    Apply(Fme7({{8, 0xC0}}));
    // Comparing pointers pins the window to the RAM kept at offset 0x6000 of LowMemory, which a
    // copy holding equal bytes would not satisfy.
    EXPECT_EQ(tc.PrgBankTable[0], tc.LowMemory + 0x6000);
    // 0x99 and not 0x42 proves that the write made while ROM was showing still reached RAM.
    EXPECT_EQ(CpuRead(tc, 0x6001), 0x99);
}

// The registers are read straight from MapperState because writing them moves no window until the
// next write to $E000. What they hold is already offset by 0x80 and reduced by the page count, so
// the control write can use the page as it stands.
TEST(SunsoftSunsoft4, PageRegistersHoldThePageModuloTheCount) {
    // The small pattern ROM matters: with the usual 256 pages, 0x7F + 0x80 = 255 would fit and no
    // reduction would be seen.
    Load(68, 32, 16);  // 128 pattern pages
    BusWrite(tc, 0x7F, 0xC000);
    BusWrite(tc, 0xFF, 0xD000);
    // 255 mod 128 is 127, and for the second register 383 mod 128 is also 127.
    EXPECT_EQ(tc.MapperState.sunsoft.ntPage0, (0x7F + 0x80) % 128);
    EXPECT_EQ(tc.MapperState.sunsoft.ntPage1, (0xFF + 0x80) % 128);
    // If this address were decoded, the register would become (0x12 + 0x80) % 128 = 0x12, so the
    // unchanged 0x7F below tells the two outcomes apart.
    BusWrite(tc, 0x12, 0xC001);  // not decoded
    EXPECT_EQ(tc.MapperState.sunsoft.ntPage0, 0x7F);
}

// The stored command is checked directly because 0xD is one of the counter commands, whose
// parameters move no window, so the window table could not show it.
TEST(SunsoftFme7, CommandRegisterKeepsBits0To3) {
    Load(69);
    // The high nibble is set so that a register keeping the whole byte would read 0xFD and fail.
    BusWrite(tc, 0xFD, 0x8000);
    EXPECT_EQ(tc.MapperState.sunsoft.fme7Command, 0xD);
    // A decoded write here would leave 3 in the register; 0xD must survive it.
    BusWrite(tc, 0x03, 0x8001);
    EXPECT_EQ(tc.MapperState.sunsoft.fme7Command, 0xD);
}

}  // namespace
