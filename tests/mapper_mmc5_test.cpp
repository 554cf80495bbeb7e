// MMC5 registers: the four program and pattern modes, the background page
// set, name tables, the program RAM blocks and their write key, the line
// compare with its immediate IRQ, the multiplier and the register reads.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "sound/apu.h"
#include "tests/board_fixture.h"
#include "tests/test_console.h"
#include "trace/trace.h"
#include "video/frame.h"
#include "video/ppu.h"

namespace {

using namespace board;

using MapperId::Mmc5;
// This needs Prg as a type, so it must stay above the function of the same name, which hides the
// type from there on.
constexpr Prg PowerOnPrg = {Mmc5Ram(0), 0, 1, 62, 63};
// Builds the expected windows from the four pages at $8000-$FFFF, with RAM block 0 at $6000. Rows
// that select block 1 spell out all five entries.
constexpr Prg Prg(int a, int b, int c, int d) { return {Mmc5Ram(0), a, b, c, d}; }

// The pattern pages of the background set.
using Bg = std::array<int, 4>;
// Reads the background set from the board's state, because these pages are kept apart from the
// eight pattern windows that ExpectWindows compares.
Bg BackgroundPages() {
    Bg pages;
    // PatternPageOf turns the stored bank into a 1 KB page number, the same unit the expected
    // lists use.
    for (int i = 0; i < 4; ++i) pages[i] = PatternPageOf(tc.MapperState.mmc5.bgBanks[i]);
    return pages;
}

class Mmc5Windows : public testing::TestWithParam<WindowCase> {};

TEST_P(Mmc5Windows, ShowThePagesTheWritesSelect) { ExpectWindows(GetParam()); }

// Program registers count 8 KB pages in all modes, and larger banks drop low bits: in mode 0,
// $5117 = 0x37 (55) gives 52-55, and in mode 1, $5115 = 0x3B (59) gives 58 and 59. Pattern
// registers count in banks of the mode's size instead: $5127 = 2 is page 16 in mode 0 and page 8
// in mode 1. Rows that write no mode use mode 3, the power-on state. With three 16 KB banks there
// are 6 pages, so 6 and 7 wrap to 0 and 1. $5105 holds the first name table in its lowest two
// bits, so 0x1B reads 3, 2, 1, 0.
const WindowCase WindowCases[] = {
    {.name = "PowerOn", .mapper = Mmc5, .writes = {}, .prg = PowerOnPrg},
    // Program mode 3: one 8 KB page per register; the whole byte, wrapped.
    {.name = "Prg3_Pages", .mapper = Mmc5, .writes = {{0x5114, 4}, {0x5115, 5}, {0x5116, 6}, {0x5117, 7}},
     .prg = Prg(4, 5, 6, 7)},
    {.name = "Prg3_TopBits", .mapper = Mmc5, .writes = {{0x5114, 0x3D}, {0x5115, 0x2A}, {0x5116, 0x25}, {0x5117, 0x33}},
     .prg = Prg(61, 42, 37, 51)},
    {.name = "Prg3_255Wraps", .mapper = Mmc5, .writes = {{0x5117, 5}, {0x5117, 0xFF}}, .prg = PowerOnPrg},
    {.name = "Prg3_Bit7IsJustAPageBit", .mapper = Mmc5, .writes = {{0x5114, 0x83}}, .prg = Prg(3, 1, 62, 63)},
    // Mode 0: only $5117, 32 KB.
    {.name = "Prg0_5117", .mapper = Mmc5, .writes = {{0x5100, 0}, {0x5117, 0x07}}, .prg = Prg(4, 5, 6, 7)},
    {.name = "Prg0_TopBits", .mapper = Mmc5, .writes = {{0x5100, 0}, {0x5117, 0x37}}, .prg = Prg(52, 53, 54, 55)},
    {.name = "Prg0_OthersDoNothing", .mapper = Mmc5, .writes = {{0x5100, 0}, {0x5114, 9}, {0x5115, 9}, {0x5116, 9}},
     .prg = PowerOnPrg},
    {.name = "Prg0_ThreeBanksWrap", .mapper = Mmc5, .writes = {{0x5100, 0}, {0x5117, 0x07}}, .prg = Prg(4, 5, 0, 1),
     .prg16k = 3},
    // Mode 1: two 16 KB banks; $5114 and $5116 do nothing.
    {.name = "Prg1_Banks", .mapper = Mmc5, .writes = {{0x5100, 1}, {0x5115, 0x07}, {0x5117, 0x09}},
     .prg = Prg(6, 7, 8, 9)},
    {.name = "Prg1_TopBits", .mapper = Mmc5, .writes = {{0x5100, 1}, {0x5115, 0x3B}, {0x5117, 0x2F}},
     .prg = Prg(58, 59, 46, 47)},
    {.name = "Prg1_OthersDoNothing", .mapper = Mmc5, .writes = {{0x5100, 1}, {0x5114, 3}, {0x5116, 3}},
     .prg = PowerOnPrg},
    // Mode 2: 16 KB at $8000, 8 KB at $C000, 16 KB at $C000-$FFFF by $5117.
    {.name = "Prg2_Banks", .mapper = Mmc5, .writes = {{0x5100, 2}, {0x5115, 4}, {0x5116, 3}}, .prg = Prg(4, 5, 3, 63)},
    {.name = "Prg2_5117Then5116", .mapper = Mmc5, .writes = {{0x5100, 2}, {0x5117, 0x0B}, {0x5116, 5}},
     .prg = Prg(0, 1, 5, 11)},
    {.name = "Prg2_TopBits", .mapper = Mmc5, .writes = {{0x5100, 2}, {0x5115, 0x3B}, {0x5116, 0x2D}},
     .prg = Prg(58, 59, 45, 63)},
    {.name = "Prg2_5114DoesNothing", .mapper = Mmc5, .writes = {{0x5100, 2}, {0x5114, 7}}, .prg = PowerOnPrg},
    // Only bits 0-1 of $5100 select the mode.
    {.name = "PrgModeBits0And1", .mapper = Mmc5, .writes = {{0x5100, 0xFC}, {0x5117, 0x04}}, .prg = Prg(4, 5, 6, 7)},
    // An ignored write is not replayed by a later mode switch.
    {.name = "PrgIgnoredWriteNotReplayed", .mapper = Mmc5, .writes = {{0x5100, 0}, {0x5114, 9}, {0x5100, 3}},
     .prg = PowerOnPrg},
    // Pattern modes ("A" set of windows).
    {.name = "Chr0_8k", .mapper = Mmc5, .writes = {{0x5101, 0}, {0x5127, 2}, {0x5120, 5}, {0x5123, 5}},
     .prg = PowerOnPrg, .chr = ChrFrom(16)},
    {.name = "Chr0_TopBits", .mapper = Mmc5, .writes = {{0x5101, 0}, {0x5127, 0x1F}}, .prg = PowerOnPrg,
     .chr = ChrFrom(248)},
    {.name = "Chr1_4k", .mapper = Mmc5, .writes = {{0x5101, 1}, {0x5127, 2}, {0x5120, 9}}, .prg = PowerOnPrg,
     .chr = ChrHalves(0, 8)},
    {.name = "Chr1_5123", .mapper = Mmc5, .writes = {{0x5101, 1}, {0x5123, 3}, {0x5121, 9}, {0x5125, 9}},
     .prg = PowerOnPrg, .chr = ChrHalves(12, 4)},
    {.name = "Chr1_TopBits", .mapper = Mmc5, .writes = {{0x5101, 1}, {0x5123, 0x3B}, {0x5127, 0x2F}},
     .prg = PowerOnPrg, .chr = ChrHalves(236, 188)},
    {.name = "Chr2_2k", .mapper = Mmc5,
     .writes = {{0x5101, 2}, {0x5121, 3}, {0x5123, 4}, {0x5125, 5}, {0x5127, 6}, {0x5120, 30}, {0x5122, 30}},
     .prg = PowerOnPrg, .chr = ChrFrom(6)},
    {.name = "Chr2_TopBits", .mapper = Mmc5, .writes = {{0x5101, 2}, {0x5121, 0x7F}, {0x5127, 0x65}},
     .prg = PowerOnPrg, .chr = {254, 255, 2, 3, 4, 5, 202, 203}},
    {.name = "Chr3_1k", .mapper = Mmc5,
     .writes = {{0x5120, 10}, {0x5121, 11}, {0x5122, 12}, {0x5123, 13}, {0x5124, 14}, {0x5125, 15}, {0x5126, 16},
                {0x5127, 17}},
     .prg = PowerOnPrg, .chr = ChrFrom(10)},
    {.name = "Chr3_TopBits", .mapper = Mmc5, .writes = {{0x5120, 0xFF}, {0x5127, 0xC3}}, .prg = PowerOnPrg,
     .chr = {255, 1, 2, 3, 4, 5, 6, 195}},
    {.name = "Chr3_Wraps", .mapper = Mmc5, .writes = {{0x5127, 0xFF}, {0x5120, 9}}, .prg = PowerOnPrg,
     .chr = {1, 1, 2, 3, 4, 5, 6, 7}, .chr8k = 1},
    {.name = "Chr0_Wraps", .mapper = Mmc5, .writes = {{0x5101, 0}, {0x5127, 3}}, .prg = PowerOnPrg, .chr = ChrFrom(8),
     .chr8k = 2},
    // The background set leaves the windows alone.
    {.name = "ChrBackgroundSetLeavesTheWindows", .mapper = Mmc5,
     .writes = {{0x5128, 40}, {0x5129, 41}, {0x512A, 42}, {0x512B, 43}}, .prg = PowerOnPrg},
    // $5105: a 2-bit page per name table.
    {.name = "NameTablesE4", .mapper = Mmc5, .writes = {{0x5105, 0xE4}}, .prg = PowerOnPrg, .nt = {0, 1, 2, 3}},
    {.name = "NameTables00", .mapper = Mmc5, .writes = {{0x5105, 0x00}}, .prg = PowerOnPrg, .nt = {0, 0, 0, 0}},
    {.name = "NameTablesFF", .mapper = Mmc5, .writes = {{0x5105, 0xFF}}, .prg = PowerOnPrg, .nt = {3, 3, 3, 3}},
    {.name = "NameTables1B", .mapper = Mmc5, .writes = {{0x5105, 0x1B}}, .prg = PowerOnPrg, .nt = {3, 2, 1, 0}},
    {.name = "NameTables44", .mapper = Mmc5, .writes = {{0x5105, 0x44}}, .prg = PowerOnPrg, .nt = {0, 1, 0, 1}},
    {.name = "NameTables50", .mapper = Mmc5, .writes = {{0x5105, 0x50}}, .prg = PowerOnPrg, .nt = {0, 0, 1, 1}},
    // $5113 bit 2: the RAM block behind $6000.
    {.name = "RamBlock0", .mapper = Mmc5, .writes = {{0x5113, 4}, {0x5113, 0}}, .prg = PowerOnPrg},
    {.name = "RamBlock1", .mapper = Mmc5, .writes = {{0x5113, 4}, {0x5113, 4}}, .prg = {Mmc5Ram(1), 0, 1, 62, 63}},
    {.name = "RamBlockBit2Only", .mapper = Mmc5, .writes = {{0x5113, 4}, {0x5113, 3}}, .prg = PowerOnPrg},
    {.name = "RamBlockFF", .mapper = Mmc5, .writes = {{0x5113, 4}, {0x5113, 0xFF}}, .prg = {Mmc5Ram(1), 0, 1, 62, 63}},
    {.name = "RamBlockFB", .mapper = Mmc5, .writes = {{0x5113, 4}, {0x5113, 0xFB}}, .prg = PowerOnPrg},
    {.name = "UndecodedAddressesChangeNothing", .mapper = Mmc5,
     .writes = {{0x8000, 9}, {0x6117, 9}, {0x5110, 9}, {0x512C, 9}, {0x4020, 9}, {0xFFFF, 9}}, .prg = PowerOnPrg},
};

// A failing row can be run alone through its generated name, which gtest requires to be unique in
// the suite.
INSTANTIATE_TEST_SUITE_P(Mmc5, Mmc5Windows, testing::ValuesIn(WindowCases), ByName());

TEST(Mmc5, PowerOnModesAndBackgroundSet) {
    Load(Mmc5);
    // The parentheses around Bg{...} are needed: the preprocessor would otherwise split the macro
    // argument at the commas.
    EXPECT_EQ(BackgroundPages(), (Bg{0, 1, 2, 3}));
    // Compared through a mask, because the low two bits alone select the mode. Mode 3 at power-on
    // is what lets rows write page registers without setting $5100 or $5101 first.
    EXPECT_EQ(tc.MapperState.mmc5.prgMode & 3, 3);
    EXPECT_EQ(tc.MapperState.mmc5.chrMode & 3, 3);
}

// The background set ("B" set) by pattern mode.
TEST(Mmc5, BackgroundPages) {
    // A local table, since the window rows have no field for the background pages. chr8k comes
    // last with a default, so a case names it only to test wrapping.
    struct Case {
        std::vector<Write> writes;
        Bg pages;
        int chr8k = LargeChr8k;
    };
    // $512B counts 4 KB banks in mode 0 as well as in mode 1, so 2 gives pages 8-11, while $5127 =
    // 2 gives 16-23 in mode 0. In mode 2, $5129 and $512B count 2 KB banks for one half each:
    // $5129 = 3 gives 6 and 7 and leaves 2 and 3 alone. In mode 3 the byte is the page. The cases
    // that write $5128 or $512A in the larger modes show those writes being ignored.
    const Case cases[] = {
        {{{0x5101, 0}, {0x512B, 2}, {0x5128, 9}}, {8, 9, 10, 11}},
        {{{0x5101, 0}, {0x512B, 0x3B}}, {236, 237, 238, 239}},
        {{{0x5101, 1}, {0x512B, 3}, {0x5129, 9}, {0x512A, 9}}, {12, 13, 14, 15}},
        {{{0x5101, 2}, {0x5129, 3}}, {6, 7, 2, 3}},
        {{{0x5101, 2}, {0x512B, 4}, {0x5128, 9}, {0x512A, 9}}, {0, 1, 8, 9}},
        {{{0x5101, 2}, {0x5129, 0x7E}}, {252, 253, 2, 3}},
        {{{0x5128, 20}, {0x5129, 21}, {0x512A, 22}, {0x512B, 23}}, {20, 21, 22, 23}},
        {{{0x512A, 0xF3}}, {0, 1, 243, 3}},
        {{{0x512B, 0x83}}, {0, 1, 2, 3}, 16},           // 131 wraps to page 3 of 128
        {{{0x5101, 0}, {0x512B, 0x21}}, {4, 5, 6, 7}, 16},  // pages 132-135 wrap
        // The window set leaves the background set alone.
        {{{0x5120, 40}, {0x5123, 41}, {0x5127, 42}}, {0, 1, 2, 3}},
        // And nothing undecoded moves it.
        {{{0x8000, 9}, {0x6117, 9}, {0x5110, 9}, {0x512C, 9}, {0x4020, 9}, {0xFFFF, 9}}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        // Loaded again for each case, as a page or mode left by the previous one would change the
        // result.
        Load(Mmc5, LargePrg16k, c.chr8k);
        Apply(c.writes);
        // The failure message reads writes[0], so a case must have at least one write.
        EXPECT_EQ(BackgroundPages(), c.pages) << "first write $" << std::hex << c.writes[0].address;
    }
}

TEST(Mmc5, RamWriteNeedsBothKeyBits) {
    struct Case {
        int protect1, protect2;
        bool stored;
    };
    // Bit 1 of $5102 and bit 0 of $5103 must both be set; the other bits do not matter. So 3/3 and
    // 0xFE/0xFF open the RAM, while 1/2, the right values swapped, does not.
    const Case cases[] = {{2, 1, true}, {2, 0, false}, {0, 1, false}, {1, 2, false}, {3, 3, true}, {0xFE, 0xFF, true}};
    for (const Case& c : cases) {
        Load(Mmc5);
        BusWrite(tc, static_cast<uint8_t>(c.protect1), 0x5102);
        BusWrite(tc, static_cast<uint8_t>(c.protect2), 0x5103);
        BusWrite(tc, 0x77, 0x6123);
        // The window starts at $6000, so $6123 is offset 0x123 of block 0.
        EXPECT_EQ(tc.MapperState.mmc5.prgRam[0][0x123], c.stored ? 0x77 : 0) << c.protect1 << "/" << c.protect2;
        // With the key closed this reads 0 although the bus copy checked below holds 0x77, so the
        // CPU's view comes from the board's RAM block.
        EXPECT_EQ(CpuRead(tc, 0x6123), c.stored ? 0x77 : 0) << c.protect1 << "/" << c.protect2;
        EXPECT_EQ(tc.LowMemory[0x6123], 0x77);  // the bus keeps its own copy either way
    }
}

TEST(Mmc5, RamWriteGoesToTheSelectedBlock) {
    Load(Mmc5);
    // The key has to be open before the stores, or both blocks would stay 0.
    BusWrite(tc, 2, 0x5102);
    BusWrite(tc, 1, 0x5103);
    // Bit 2 selects the block, so 4 is block 1.
    BusWrite(tc, 4, 0x5113);
    BusWrite(tc, 0x5A, 0x7FFF);
    BusWrite(tc, 0x11, 0x6000);
    // $7FFF is the last byte of the 8 KB window, offset 0x1FFF. With the check of offset 0 it
    // covers both ends of the block.
    EXPECT_EQ(tc.MapperState.mmc5.prgRam[1][0x1FFF], 0x5A);
    EXPECT_EQ(tc.MapperState.mmc5.prgRam[1][0], 0x11);
    EXPECT_EQ(tc.MapperState.mmc5.prgRam[0][0x1FFF], 0);
    EXPECT_EQ(tc.MapperState.mmc5.prgRam[0][0], 0);
    // Switching back moves the window and not the data: $7FFF now reads block 0's untouched 0.
    BusWrite(tc, 0, 0x5113);
    EXPECT_EQ(CpuRead(tc, 0x7FFF), 0);
}

TEST(Mmc5, StatusReadIsTheInFrameBit) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0x40}, {120, 0x40}, {239, 0x40}, {240, 0}, {261, 0}};
    for (const auto& [scanline, expected] : cases) {
        Load(Mmc5);
        // Leaves 0xFF as the last byte written to the address, so a read that merely gave the
        // write back would fail on all the lines.
        BusWrite(tc, 0xFF, 0x5204);
        // Set by hand, because no frame is running to move the scanline.
        tc.PpuState.scanline = scanline;
        EXPECT_EQ(BusRead(tc, 0x5204), expected) << "line " << scanline;
    }
}

// The same two addresses take the factors when written and give the product when read, low byte at
// $5205 and high byte at $5206.
TEST(Mmc5, Multiplier) {
    struct Case {
        int a, b, low, high;
    };
    // 200 x 3 = 600 = 0x258, so the low byte is 0x58 and the high byte 0x02. 255 x 255 = 65025 =
    // 0xFE01 is the largest product and still fits the 16 bits.
    const Case cases[] = {{200, 3, 0x58, 0x02}, {255, 255, 0x01, 0xFE}, {0, 77, 0, 0}, {16, 16, 0x00, 0x01}};
    for (const Case& c : cases) {
        Load(Mmc5);
        BusWrite(tc, static_cast<uint8_t>(c.a), 0x5205);
        BusWrite(tc, static_cast<uint8_t>(c.b), 0x5206);
        EXPECT_EQ(BusRead(tc, 0x5205), c.low) << c.a << " x " << c.b;
        EXPECT_EQ(BusRead(tc, 0x5206), c.high) << c.a << " x " << c.b;
        // The factors are still there after both reads, so reading the product does not replace
        // them.
        EXPECT_EQ(tc.MapperState.mmc5.multiplicand, c.a);
        EXPECT_EQ(tc.MapperState.mmc5.multiplier, c.b);
    }
}

TEST(Mmc5, OtherAddressesReadBackTheLastWrite) {
    Load(Mmc5);
    // Includes $5100, a register with an effect of its own: its write reads back like that of an
    // address without one.
    const std::pair<uint32_t, int> cases[] = {{0x5C00, 0xA5}, {0x5FFF, 0x3C}, {0x5100, 0x02}, {0x5000, 0x99}, {0x5207, 7}};
    for (const auto& [address, value] : cases) {
        BusWrite(tc, static_cast<uint8_t>(value), address);
        EXPECT_EQ(BusRead(tc, address), value) << std::hex << address;
    }
}

TEST(Mmc5, ExtendedRamModeIsKeptWhole) {
    Load(Mmc5);
    BusWrite(tc, 0x01, 0x5104);
    // The masks limit each check to the low bits of the mode, leaving the rest of the stored byte
    // open.
    EXPECT_EQ(tc.MapperState.mmc5.exRamMode & 1, 1);
    BusWrite(tc, 0x02, 0x5104);
    // 2 has bit 0 clear, so a field cut down to one bit would fail here.
    EXPECT_EQ(tc.MapperState.mmc5.exRamMode & 3, 2);
}

// Register reads are traced (the writes' lines are in the table of every
// board's trace lines).
TEST(Mmc5Trace, ReadsAreTracedWhileTracing) {
    Load(Mmc5);
    {
        // Traces for the length of this block. The object needs a name: an unnamed temporary would
        // be destroyed at the end of its own statement, before the read.
        const Tracing on;
        BusRead(tc, 0x5205);
        // The traced line gives the address of the read in hex, not the value that came back.
        EXPECT_EQ(TraceText(), "\nfrom 5205\n");
    }
    BusRead(tc, 0x5204);
    // A length of 0 means two things here: this read added nothing, and the line from the block
    // above is gone.
    EXPECT_EQ(tc.TraceLog.traceLength, 0u);
}

}  // namespace
