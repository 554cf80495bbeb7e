// Boards built like the MMC3: the MMC6's RAM and its protection bits
// (mapper 4, submapper 1), TxSROM (118) name tables from the pattern
// registers, TQROM (119) pattern RAM by bit 6, and the RAMBO-1's (64)
// sixteen registers with its 1 KB pattern mode and third program register.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "mappers/mapper.h"
#include "tests/board_fixture.h"
#include "tests/test_console.h"
#include "video/ppu.h"

namespace {

using namespace board;

// Mapper 4 with this submapper is the MMC6; with the submapper left out it is the MMC3, which
// Submapper0IsTheMmc3 relies on.
constexpr int Mmc6Submapper = 1;

std::vector<Write> Select(int v) { return {{0x8000, static_cast<uint8_t>(v)}}; }
std::vector<Write> Data(int v) { return {{0x8001, static_cast<uint8_t>(v)}}; }
// The select and the data write stay in this order, since the data goes to the register selected
// last. The number and the mode bits are combined with OR, so they must not overlap: the RAMBO-1
// uses numbers up to 15 and mode bits from 0x20 up. SetRegister(15, 7, 0x40) writes 0x4F and then
// 7.
std::vector<Write> SetRegister(int r, int v, int selectBits = 0) { return Join({Select(selectBits | r), Data(v)}); }

// ---------------------------------------------------------------------------
// Windows after a sequence of writes.

class Mmc3VariantWindows : public testing::TestWithParam<WindowCase> {};

TEST_P(Mmc3VariantWindows, ShowThePagesTheWritesSelect) { ExpectWindows(GetParam()); }

// Worked values: TxSROM R0 = 0x80 shows pages 0 and 1 and puts name table page 1 in the first two
// places, one per window. TQROM 0x47 has bit 6 set and is RAM page 7; 0x85 has it clear and is ROM
// page 5 of 64. In 1 KB mode the RAMBO-1 keeps bit 0 of R0, so 0x11 shows 0x11 and not the pair
// 0x10, 0x11. Its inversion moves pages that no register has set yet, hence 4-7 at $0000, where
// TxSROM and TQROM show pages from registers holding 0.
const WindowCase WindowCases[] = {
    // The MMC6 banks as the MMC3 does.
    {.name = "Mmc6_Banks", .mapper = 4, .writes = Join({SetRegister(6, 9, 0x40), SetRegister(0, 0x25, 0x40)}),
     .prg = {PrgRam, 62, 1, 9, 63}, .chr = {0x24, 0x25, 2, 3, 4, 5, 6, 7}, .submapper = Mmc6Submapper},
    {.name = "Mmc6_Mirroring", .mapper = 4, .writes = {{0xA000, 0}}, .nt = VerticalNt, .submapper = Mmc6Submapper},

    // TxSROM: bit 7 of the pages behind $0000-$0FFF picks the name tables;
    // $A000 is not wired. (The registers start at 0, whatever the power-on
    // layout shows, so an inversion lays out 0s.)
    {.name = "Txsrom_PowerOnLowerPageEverywhere", .mapper = 118, .writes = {}, .nt = LowerNt, .flags6 = VerticalFlag},
    {.name = "Txsrom_R0AndR1PickTheNameTables", .mapper = 118, .writes = Join({SetRegister(0, 0x80), SetRegister(1, 0x04)}),
     .chr = {0, 1, 4, 5, 4, 5, 6, 7}, .nt = {1, 1, 0, 0}},
    {.name = "Txsrom_InvertedR2ToR5PickThem", .mapper = 118,
     .writes = Join({SetRegister(2, 0x81, 0x80), SetRegister(3, 0x02, 0x80), SetRegister(4, 0x83, 0x80),
                     SetRegister(5, 0x84, 0x80)}),
     .chr = {1, 2, 3, 4, 0, 1, 0, 1}, .nt = {1, 0, 1, 1}},
    {.name = "Txsrom_InversionMovesTheNameTables", .mapper = 118,
     .writes = Join({SetRegister(0, 0x80), SetRegister(5, 0x85), Select(0x80)}),
     .chr = {0, 0, 0, 5, 0, 1, 0, 1}, .nt = {0, 0, 0, 1}},
    {.name = "Txsrom_MirroringRegisterIgnored", .mapper = 118,
     .writes = Join({SetRegister(0, 0x80), {{0xA000, 1}, {0xA000, 0}}}), .nt = {1, 1, 0, 0}},
    {.name = "Txsrom_PatternSevenBits", .mapper = 118, .writes = SetRegister(2, 0xFF), .chr = {0, 1, 2, 3, 127, 5, 6, 7},
     .nt = LowerNt},

    // TQROM: bit 6 picks the pattern RAM (8 pages), else 64 KB of ROM.
    {.name = "Tqrom_RamAndRomPages", .mapper = 119,
     .writes = Join({SetRegister(0, 0x40), SetRegister(2, 0x47), SetRegister(3, 0x3F), SetRegister(4, 0x85)}),
     .chr = {ChrRam(0), ChrRam(1), 2, 3, ChrRam(7), 63, 5, 7}},
    {.name = "Tqrom_RamPagesWrap", .mapper = 119, .writes = SetRegister(1, 0x7E),
     .chr = {0, 1, ChrRam(6), ChrRam(7), 4, 5, 6, 7}},
    {.name = "Tqrom_Inverted", .mapper = 119, .writes = SetRegister(0, 0x42, 0x80),
     .chr = {0, 0, 0, 0, ChrRam(2), ChrRam(3), 0, 1}},
    {.name = "Tqrom_Mirroring", .mapper = 119, .writes = {{0xA000, 0}}, .nt = VerticalNt},
    {.name = "Tqrom_Program", .mapper = 119, .writes = Join({SetRegister(6, 0x3D), SetRegister(7, 0x2A)}),
     .prg = {PrgRam, 61, 42, 62, 63}},

    // RAMBO-1: R6, R7 and RF at $8000/$A000/$C000, or RF, R6, R7 with bit 6.
    {.name = "Rambo1_PowerOn", .mapper = 64, .writes = {}},
    {.name = "Rambo1_ProgramRegisters", .mapper = 64,
     .writes = Join({SetRegister(6, 5), SetRegister(7, 6), SetRegister(15, 7)}), .prg = {PrgRam, 5, 6, 7, 63}},
    {.name = "Rambo1_ProgramLayoutBit6", .mapper = 64,
     .writes = Join({SetRegister(6, 5, 0x40), SetRegister(7, 6, 0x40), SetRegister(15, 7, 0x40)}),
     .prg = {PrgRam, 7, 5, 6, 63}},
    {.name = "Rambo1_ProgramTopBits", .mapper = 64,
     .writes = Join({SetRegister(6, 0x3D), SetRegister(7, 0x2A), SetRegister(15, 0x37)}),
     .prg = {PrgRam, 61, 42, 55, 63}},
    {.name = "Rambo1_ProgramPagesWrap", .mapper = 64, .writes = SetRegister(15, 0xFF), .prg = {PrgRam, 0, 1, 15, 15},
     .prg16k = 8},
    // R0/R1 2 KB, or with bit 5 R0, R8, R1, R9 1 KB each; bit 7 inverts.
    {.name = "Rambo1_Pattern2k", .mapper = 64,
     .writes = Join({SetRegister(0, 0x11), SetRegister(1, 0x25), SetRegister(2, 40), SetRegister(3, 41),
                     SetRegister(4, 42), SetRegister(5, 43)}),
     .chr = {0x10, 0x11, 0x24, 0x25, 40, 41, 42, 43}},
    {.name = "Rambo1_Pattern1kMode", .mapper = 64,
     .writes = Join({SetRegister(0, 0x11, 0x20), SetRegister(8, 0x30, 0x20), SetRegister(1, 0x25, 0x20),
                     SetRegister(9, 0x31, 0x20)}),
     .chr = {0x11, 0x30, 0x25, 0x31, 4, 5, 6, 7}},
    {.name = "Rambo1_Pattern1kInverted", .mapper = 64,
     .writes = Join({SetRegister(0, 0x11, 0xA0), SetRegister(8, 0x30, 0xA0), SetRegister(1, 0x25, 0xA0),
                     SetRegister(9, 0x31, 0xA0)}),
     .chr = {4, 5, 6, 7, 0x11, 0x30, 0x25, 0x31}},
    {.name = "Rambo1_Pattern2kInverted", .mapper = 64, .writes = Join({SetRegister(0, 0x11, 0x80), SetRegister(2, 40, 0x80)}),
     .chr = {40, 5, 6, 7, 0x10, 0x11, 2, 3}},
    {.name = "Rambo1_LeavingThe1kModeDropsR8AndR9", .mapper = 64,
     .writes = Join({SetRegister(0, 0x11, 0x20), SetRegister(8, 0x30, 0x20), Select(0x00)}),
     .chr = {0x10, 0x11, 2, 3, 4, 5, 6, 7}},
    {.name = "Rambo1_PatternTopBits", .mapper = 64, .writes = Join({SetRegister(2, 0xFF), SetRegister(8, 0xFE, 0x20)}),
     .chr = {0, 0xFE, 2, 3, 255, 5, 6, 7}},
    {.name = "Rambo1_UnusedRegistersMoveNothing", .mapper = 64,
     .writes = Join({SetRegister(10, 9), SetRegister(11, 9), SetRegister(12, 9), SetRegister(13, 9), SetRegister(14, 9)})},
    {.name = "Rambo1_Vertical", .mapper = 64, .writes = {{0xA000, 0}}, .nt = VerticalNt},
    {.name = "Rambo1_Horizontal", .mapper = 64, .writes = {{0xBFFE, 1}}, .flags6 = VerticalFlag},
    {.name = "Rambo1_WritesBelow8000ChangeNothing", .mapper = 64, .writes = {{0x6000, 0x46}, {0x7001, 0x09}}},
};

// The row names begin with their board, which keeps them unique in the one suite, as gtest
// requires.
INSTANTIATE_TEST_SUITE_P(Mmc3Variants, Mmc3VariantWindows, testing::ValuesIn(WindowCases), ByName());

// TQROM: the picture unit writes and reads back the pattern RAM a window shows.
TEST(Tqrom, PatternRamTakesThePictureUnitsWrites) {
    // TQROM's power-on windows show pattern ROM, so the test has to switch one to RAM before it
    // can store anything.
    Load(119);
    Apply(SetRegister(2, 0x45));  // $1000: RAM page 5
    // BusWrite takes the value before the address, the reverse of a Write entry. $2006 takes the
    // high byte first, so the two writes set the video address to 0x1003.
    BusWrite(tc, 0x10, 0x2006);
    BusWrite(tc, 0x03, 0x2006);
    BusWrite(tc, 0xA7, 0x2007);
    // The address lies 3 bytes into the window at $1000, which shows RAM page 5, so the byte lands
    // at 5 x 0x400 + 3 = 0x1403 and not at 0x1003.
    EXPECT_EQ(tc.PpuState.videoMemory[0x400 * 5 + 3], 0xA7);
    // Reading by video address goes back through the window, so reads and writes must agree on the
    // page.
    EXPECT_EQ(VramRead(tc, 0x1003), 0xA7);
}

// ---------------------------------------------------------------------------
// MMC6 RAM: what $6000-$7FFF reads after a sequence of writes.

const std::vector<Write> Enable = {{0x8000, 0x20}};
// Clearing bit 5 of the select closes the RAM to reads and writes and makes the board ignore
// Protect. The bytes and the protection bits stay as they were until the RAM is enabled again.
const std::vector<Write> Disable = {{0x8000, 0x00}};
// Bits 7 and 6 let the upper 512 bytes be read and written, bits 5 and 4 the lower 512. A half's
// write bit has no effect without its read bit: 0x50 stores nothing, while 0xE0 makes the lower
// half read-only and opens the upper one fully. The write counts only while the RAM is enabled, so
// Enable goes before it.
std::vector<Write> Protect(int v) { return {{0xA001, static_cast<uint8_t>(v)}}; }
// One byte for each 512-byte half, with different values so that a mix-up shows. The 1 KB repeats
// through $7000-$7FFF, so $7401 and $7C01 read the first byte again.
const std::vector<Write> Fill = {{0x7001, 0x11}, {0x7201, 0x22}};

// The writes run in order on a newly loaded board, then the reads are compared as pairs of address
// and expected byte.
struct RamCase {
    const char* name;
    std::vector<Write> writes;
    std::vector<std::pair<uint32_t, uint8_t>> reads;
    // gtest finds PrintTo by argument-dependent lookup and prints the name in place of the raw
    // bytes of the struct.
    friend void PrintTo(const RamCase& c, std::ostream* os) { *os << c.name; }
};

class Mmc6Ram : public testing::TestWithParam<RamCase> {};

// The outcome has three forms: the stored byte, 0 for a half that is closed while the other one is
// readable, and open bus when the RAM is disabled or neither half is readable. After Fill, $7201
// reads 0x22, 0 or 0x72 accordingly.
TEST_P(Mmc6Ram, ReadsWhatTheProtectionBitsLetThrough) {
    // The submapper is the last argument, so the image sizes and the header flags have to be
    // spelled out before it.
    Load(4, LargePrg16k, LargeChr8k, 0, Mmc6Submapper);
    Apply(GetParam().writes);
    // The address is streamed into the message because one case checks several of them.
    for (const auto& [address, value] : GetParam().reads) EXPECT_EQ(CpuRead(tc, address), value) << std::hex << address;
}

// Open bus reads the address's high byte.
const RamCase RamCases[] = {
    {"PowerOnOpenBus", Fill, {{0x7001, 0x70}, {0x73FF, 0x73}, {0x6000, 0x60}, {0x6FFF, 0x6F}}},
    {"EnabledWithNeitherHalfReadable", Join({Enable, Fill}), {{0x7001, 0x70}, {0x7201, 0x72}}},
    {"BothHalves", Join({Enable, Protect(0xF0), Fill}),
     {{0x7001, 0x11}, {0x7401, 0x11}, {0x7C01, 0x11}, {0x7201, 0x22}, {0x7E01, 0x22}, {0x6001, 0x60}}},
    {"WritesThroughAMirror", Join({Enable, Protect(0xF0), {{0x7C05, 0x33}}}), {{0x7005, 0x33}, {0x7805, 0x33}}},
    {"LowHalfOnlyTheOtherReads0", Join({Enable, Protect(0xF0), Fill, Protect(0x30)}), {{0x7001, 0x11}, {0x7201, 0}}},
    {"HighHalfOnlyTheOtherReads0", Join({Enable, Protect(0xF0), Fill, Protect(0xC0)}), {{0x7001, 0}, {0x7201, 0x22}}},
    {"ReadOnlyHalvesKeepTheirBytes", Join({Enable, Protect(0xF0), Fill, Protect(0xA0), {{0x7001, 0x99}, {0x7201, 0x98}}}),
     {{0x7001, 0x11}, {0x7201, 0x22}}},
    {"WriteBitsWithoutReadBitsWriteNothing", Join({Enable, Protect(0x50), Fill, Protect(0xF0)}),
     {{0x7001, 0}, {0x7201, 0}}},
    {"EachHalfItsOwnWriteBit", Join({Enable, Protect(0xE0), Fill}), {{0x7001, 0}, {0x7201, 0x22}}},
    {"DisabledOpenBus", Join({Enable, Protect(0xF0), Fill, Disable}), {{0x7001, 0x70}, {0x7201, 0x72}}},
    {"DisabledWritesNothing", Join({Enable, Protect(0xF0), Disable, Fill, Enable}), {{0x7001, 0}, {0x7201, 0}}},
    {"ProtectIgnoredWhileDisabled", Join({Enable, Protect(0xF0), Fill, Disable, Protect(0x00), Enable}),
     {{0x7001, 0x11}, {0x7201, 0x22}}},
    {"RegistersThroughTheirMirrors", Join({{{0x9FFE, 0x20}, {0xBFFF, 0xF0}}, Fill}), {{0x7001, 0x11}}},
    {"Bit5AloneOfTheSelect", Join({{{0x8000, 0xDF}}, Protect(0xF0), Fill}), {{0x7001, 0x70}}},
    {"Below7000NeverWritten", Join({Enable, Protect(0xF0), {{0x6001, 0x55}, {0x6C01, 0x56}}}),
     {{0x6001, 0x60}, {0x6C01, 0x6C}, {0x7001, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Mmc6, Mmc6Ram, testing::ValuesIn(RamCases), ByName());

// Loaded with the battery flag, unlike the cases above, since the test looks at the board's
// battery blocks.
TEST(Mmc6, TheChipRamIsTheBatteryRam) {
    Load(4, LargePrg16k, LargeChr8k, BatteryFlag, Mmc6Submapper);
    Apply(Join({Enable, Protect(0xF0), Fill}));
    const BoardBlock battery = BoardBlockOf(tc, tc.CurrentBoard->battery[0]);
    // Compares pointers, not contents: the battery block has to be the chip RAM itself, so that
    // saving and loading act on the live bytes.
    EXPECT_EQ(battery.data, tc.MapperState.mmc6.ram);
    // 1 KB, the size of the chip RAM, and not the 4 KB range it repeats in.
    EXPECT_EQ(battery.size, 0x400u);
    // The second battery slot stays empty.
    EXPECT_EQ(tc.CurrentBoard->battery[1].size, 0u);
    EXPECT_EQ(tc.MapperState.mmc6.ram[0x001], 0x11);
    // The low ten bits of the address index the RAM: $7201 & 0x3FF = 0x201.
    EXPECT_EQ(tc.MapperState.mmc6.ram[0x201], 0x22);
}

// Battery RAM put into the chip (a save file, a frontend) shows from the next frame.
TEST(Mmc6, RamPutInShowsAtTheNextFrame) {
    Load(4, LargePrg16k, LargeChr8k, BatteryFlag, Mmc6Submapper);
    // Both halves are opened first; otherwise the read at the end would give open bus or 0
    // whatever the RAM holds.
    Apply(Join({Enable, Protect(0xF0)}));
    // Stored straight into the state, past the bus, so no write handler sees the change.
    tc.MapperState.mmc6.ram[0x005] = 0x77;
    QuietStart();
    // No emulation loop runs here, so the board's frame step is called by hand. It has to come
    // after the store, as that step is what makes the new byte visible.
    tc.CurrentBoard->runFrame(tc);
    EXPECT_EQ(CpuRead(tc, 0x7005), 0x77);
}

// Without the submapper the same number is the MMC3, with its plain RAM.
TEST(Mmc6, Submapper0IsTheMmc3) {
    Load(4);
    // No enable or protection write comes first. On the MMC6 both bytes would be lost, and $6001
    // is outside its RAM altogether.
    Apply({{0x6001, 0x55}, {0x7001, 0x11}});
    EXPECT_EQ(CpuRead(tc, 0x6001), 0x55);
    EXPECT_EQ(CpuRead(tc, 0x7001), 0x11);
}

}  // namespace
