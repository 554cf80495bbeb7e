// The banking operations every board is written in and the power-on layout
// of each mapper.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cartridge/cartridge.h"
#include "cpu/bus.h"
#include "mappers/mapper.h"
#include "tests/board_fixture.h"
#include "tests/test_console.h"
#include "video/ppu.h"

namespace {

using namespace board;

TEST(Banking, ThirtyTwoKilobyteBankWrapsPageByPage) {
    // The arguments are the mapper, the 16 KB program banks and the 8 KB pattern banks.
    Load(0, 3, 1);  // 48 KB: six pages
    // Bank 1 of four pages starts at page 4 and runs to 7. Each page is reduced modulo six on its
    // own, giving 4, 5, 0, 1. Reducing just the first page would leave the last two windows beyond
    // the image.
    MapPrg(tc, 1, 4, 1);
    EXPECT_EQ(ProgramPages(), (Prg{PrgRam, 4, 5, 0, 1}));
}

TEST(Banking, ProgramBankNumbersWrapModuloPageCount) {
    Load(0, 8, 1);  // 16 pages
    // The bank is counted in units of pageCount pages, so the first page shown is bank * pageCount
    // modulo 16. Bank 9 of two pages is page 18, which wraps to 2, and bank 5 of four pages is
    // page 20, which wraps to 4.
    struct Case {
        int window, pageCount, bank;
        Prg expected;
    };
    const Case cases[] = {
        {1, 1, 255, {PrgRam, 15, 1, 14, 15}},
        {3, 2, 9, {PrgRam, 0, 1, 2, 3}},
        {1, 2, 8, {PrgRam, 0, 1, 14, 15}},
        {1, 4, 5, {PrgRam, 4, 5, 6, 7}},
        {2, 1, 16, {PrgRam, 0, 0, 14, 15}},
    };
    for (const Case& c : cases) {
        // These two calls restore pages 0, 1, 14, 15 before each row, so the windows that the
        // tested call must leave alone have known contents.
        MapPrg(tc, 1, 2, 0);
        MapPrg(tc, 3, 2, 7);
        MapPrg(tc, c.window, c.pageCount, c.bank);
        EXPECT_EQ(ProgramPages(), c.expected) << "MapPrg(" << c.window << ", " << c.pageCount << ", " << c.bank << ")";
    }
    // MapPrgPage takes a page number directly: 33 modulo 16 is 1.
    MapPrgPage(tc, 4, 33);
    EXPECT_EQ(ProgramPages()[4], 1);
    // Window 0 normally shows program RAM, but it can be given a ROM page as well.
    MapPrgPage(tc, 0, 2);
    EXPECT_EQ(ProgramPages()[0], 2);
}

TEST(Banking, NegativeProgramPagesCountFromTheEnd) {
    // A power-of-two page count and one that is not wrap the same way.
    struct Case {
        int banks16k;
        int page;
        int expected;
    };
    // In C++ the remainder of a negative number is negative or zero: -7 % 6 is -1, which needs 6
    // added to become page 5. A bit mask would do for 16 pages but not for 6, hence both sizes.
    for (const Case c : {Case{8, -1, 15}, Case{8, -2, 14}, Case{3, -1, 5}, Case{3, -7, 5}}) {
        Load(0, c.banks16k, 1);
        MapPrgPage(tc, 4, c.page);
        EXPECT_EQ(ProgramPages()[4], c.expected) << c.banks16k * 2 << " pages, page " << c.page;
    }
}

TEST(Banking, PatternBankNumbersWrapModuloPageCount) {
    Load(0, 2, 2);  // 16 pattern pages
    // The calls build on one another, each changing a few windows of the previous layout. Bank 3
    // of eight pages is page 24, which wraps to 8.
    MapChr(tc, 0, 8, 3);
    EXPECT_EQ(PatternPages(), ChrFrom(8));
    MapChr(tc, 4, 4, 3);
    EXPECT_EQ(PatternPages(), ChrHalves(8, 12));
    // Bank 7 of two pages is page 14, so windows 2 and 3 take 14 and 15 and their neighbours keep
    // their pages.
    MapChr(tc, 2, 2, 7);
    EXPECT_EQ(PatternPages(), (Chr{8, 9, 14, 15, 12, 13, 14, 15}));
    MapChrPage(tc, 5, 255);
    EXPECT_EQ(PatternPages(), (Chr{8, 9, 14, 15, 12, 15, 14, 15}));
}

TEST(Banking, PatternRamWrapsOntoItsEightPages) {
    Load(0, 2, 0);
    // Bank 1 would start at page 8, but pattern RAM has pages 0-7, so it lands on page 0 again.
    // Pointers are compared to prove that the windows show the picture unit's memory itself.
    MapChr(tc, 0, 8, 1);
    for (int w = 0; w < 8; ++w) EXPECT_EQ(tc.ChrBankTable[w], tc.PpuState.videoMemory + 0x400 * w) << w;
}

TEST(Banking, SetMirroringArrangements) {
    Load(0, 2, 1);
    const struct {
        Arrangement arrangement;
        Nt pages;
    } cases[] = {
        {Vertical, VerticalNt},   {Horizontal, HorizontalNt}, {OneScreenLower, LowerNt},
        {OneScreenUpper, UpperNt}, {FourScreen, FourScreenNt},
    };
    for (const auto& c : cases) {
        SetMirroring(tc, c.arrangement);
        EXPECT_EQ(NameTablePages(), c.pages) << c.arrangement;
    }
    // Starting again from a known arrangement shows that SetNameTable replaces slot 1 and leaves
    // the other three at 0, 0 and 1. The replacement is a pattern ROM page, so a name table need
    // not lie in video memory.
    SetMirroring(tc, Vertical);
    SetNameTable(tc, 1, tc.CartridgeImage.chrPages[3]);
    EXPECT_EQ(NameTablePages(), (Nt{0, RomNt(3), 0, 1}));
}

TEST(Banking, PrgPageOfReportsTheShownPage) {
    Load(0, 4, 1);
    // Pages 4 and 5 belong to 16 KB bank 2, so the odd number shows that the report is in 8 KB
    // pages.
    MapPrgPage(tc, 2, 5);
    EXPECT_EQ(PrgPageOf(tc, 2), 5);
    // Memory that is not a program ROM page is reported as -1, which cannot be confused with page
    // 0.
    EXPECT_EQ(PrgPageOf(tc, 0), -1);  // program RAM
}

// ---------------------------------------------------------------------------
// The power-on layout, and the board registers every load clears.

class PowerOn : public testing::TestWithParam<WindowCase> {};

TEST_P(PowerOn, Layout) {
    const WindowCase& c = GetParam();
    // Leftovers of a previous board must not survive the load.
    std::memset(&tc.MapperState, 0x5A, sizeof tc.MapperState);
    // ExpectWindows does the load, so the fill has to come before it and the register checks after
    // it. The fill byte is nonzero, so a field that was not cleared shows up below.
    ExpectWindows(c);
    EXPECT_EQ(tc.MapperState.lineIrqEnabled, 0);
    EXPECT_EQ(tc.MapperState.lineIrqCounter, 0);
    EXPECT_EQ(tc.MapperState.vrc.irqEnabled, 0);
    EXPECT_EQ(tc.MapperState.jaleco.irqEnabled, 0);
    EXPECT_EQ(tc.MapperState.vrc.prgSwap, 0);
    EXPECT_EQ(tc.MapperState.mmc3.chrInvert, 0);
    // This field starts at 20 rather than zero, so clearing the board state is not enough: the
    // value has to be set afterwards, and in each row, whichever mapper it loads.
    EXPECT_EQ(tc.MapperState.vrc.vblankIrqLines, 20);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tc.MapperState.vrc.chr[i], 0);
}

constexpr Prg Bank0 = {PrgRam, 0, 1, 2, 3};
// A 2 KB ROM bank fills windows 0 and 1, and the other six show pattern RAM at their own
// positions.
constexpr Chr M77Chr = {0, 1, ChrRam(2), ChrRam(3), ChrRam(4), ChrRam(5), ChrRam(6), ChrRam(7)};

// Fields left out of a row take the defaults of WindowCase, and those given must follow its
// declaration order. Expected pages depend on the image size: VRC3 asks for pages 16 and 17, which
// a 64 KB image of eight pages turns into 0 and 1. MMC2 fixes its last three pages, 61-63 of 64
// but 13-15 of 16. The four-screen flag gives the lower single page on the boards tested with it,
// while mapper 77 has four name tables without the flag.
const WindowCase PowerOnCases[] = {
    // The default layout.
    {.name = "M0", .mapper = 0, .writes = {}, .prg = {PrgRam, 0, 1, 6, 7}, .prg16k = 4, .chr8k = 1},
    {.name = "M0_16KbTwice", .mapper = 0, .writes = {}, .prg = {PrgRam, 0, 1, 0, 1}, .nt = VerticalNt, .prg16k = 1, .chr8k = 1,
     .flags6 = VerticalFlag},
    {.name = "M0_FourScreenFlag", .mapper = 0, .writes = {}, .prg = Bank0, .nt = LowerNt, .prg16k = 2, .chr8k = 1,
     .flags6 = FourScreenFlag},
    {.name = "M0_FourScreenOverVertical", .mapper = 0, .writes = {}, .prg = Bank0, .nt = LowerNt, .prg16k = 2, .chr8k = 1,
     .flags6 = FourScreenFlag | VerticalFlag},
    {.name = "M0_Large", .mapper = 0, .writes = {}},
    {.name = "Unrom_PatternRam", .mapper = 2, .writes = {}, .prg = {PrgRam, 0, 1, 14, 15}, .nt = VerticalNt, .prg16k = 8,
     .chr8k = 0, .flags6 = VerticalFlag},
    {.name = "Cnrom", .mapper = 3, .writes = {}, .prg = Bank0, .prg16k = 2, .chr8k = 4},
    {.name = "Mmc3", .mapper = 4, .writes = {}},
    {.name = "Mmc3_FourScreenFlag", .mapper = 4, .writes = {}, .nt = LowerNt, .flags6 = FourScreenFlag},
    {.name = "ColorDreams", .mapper = 11, .writes = {}, .prg = {PrgRam, 0, 1, 6, 7}, .nt = VerticalNt, .prg16k = 4, .chr8k = 2,
     .flags6 = VerticalFlag},
    {.name = "M70_FourScreenFlag", .mapper = 70, .writes = {}, .prg = {PrgRam, 0, 1, 6, 7}, .nt = LowerNt, .prg16k = 4,
     .chr8k = 2, .flags6 = FourScreenFlag},
    {.name = "M79", .mapper = 79, .writes = {}, .prg = {PrgRam, 0, 1, 6, 7}, .prg16k = 4, .chr8k = 1},
    {.name = "Unknown200", .mapper = 200, .writes = {}, .prg = {PrgRam, 0, 1, 6, 7}, .nt = VerticalNt, .prg16k = 4, .chr8k = 1,
     .flags6 = VerticalFlag},
    {.name = "Vrc4", .mapper = 25, .writes = {}},
    // MMC1: the last 16 KB of the first 256 KB from 16 banks on.
    {.name = "Mmc1_128Kb", .mapper = 1, .writes = {}, .prg = {PrgRam, 0, 1, 14, 15}, .prg16k = 8, .chr8k = 1},
    {.name = "Mmc1_256Kb", .mapper = 1, .writes = {}, .prg = {PrgRam, 0, 1, 30, 31}, .prg16k = 16, .chr8k = 1},
    {.name = "Mmc1_512Kb", .mapper = 1, .writes = {}, .prg = {PrgRam, 0, 1, 30, 31}, .nt = VerticalNt, .chr8k = 0,
     .flags6 = VerticalFlag},
    {.name = "Mmc1_16Kb", .mapper = 1, .writes = {}, .prg = {PrgRam, 0, 1, 0, 1}, .prg16k = 1, .chr8k = 1},
    {.name = "Mmc5", .mapper = 5, .writes = {}, .prg = {Mmc5Ram(0), 0, 1, 62, 63}},
    // 32 KB bank 0.
    {.name = "Ffe4", .mapper = 6, .writes = {}, .prg = Bank0},
    {.name = "Ffe4_16Kb", .mapper = 6, .writes = {}, .prg = {PrgRam, 0, 1, 0, 1}, .prg16k = 1, .chr8k = 1},
    {.name = "Ffe3", .mapper = 8, .writes = {}, .prg = Bank0},
    {.name = "M15", .mapper = 15, .writes = {}, .prg = Bank0, .nt = VerticalNt, .chr8k = 0, .flags6 = VerticalFlag},
    {.name = "M34", .mapper = 34, .writes = {}, .prg = Bank0},
    {.name = "Gnrom", .mapper = 66, .writes = {}, .prg = Bank0},
    {.name = "Jf13", .mapper = 86, .writes = {}, .prg = Bank0},
    {.name = "Aorom", .mapper = 7, .writes = {}, .prg = Bank0, .nt = LowerNt, .chr8k = 0, .flags6 = VerticalFlag},
    {.name = "M77", .mapper = 77, .writes = {}, .prg = Bank0, .chr = M77Chr, .nt = FourScreenNt, .prg16k = 4, .chr8k = 1},
    // MMC2 and MMC4.
    {.name = "Mmc2", .mapper = 9, .writes = {}, .prg = {PrgRam, 0, 61, 62, 63}},
    {.name = "Mmc2_128Kb", .mapper = 9, .writes = {}, .prg = {PrgRam, 0, 13, 14, 15}, .prg16k = 8, .chr8k = 2},
    {.name = "Mmc4", .mapper = 10, .writes = {}, .prg = {PrgRam, 61, 61, 62, 63}, .nt = VerticalNt, .flags6 = VerticalFlag},
    {.name = "Mmc4_128Kb", .mapper = 10, .writes = {}, .prg = {PrgRam, 13, 13, 14, 15}, .prg16k = 8, .chr8k = 2},
    {.name = "Namco", .mapper = 19, .writes = {}},
    // VRC3: pages 16 and 17; on a smaller image they wrap.
    {.name = "Vrc3", .mapper = 73, .writes = {}, .prg = {PrgRam, 16, 17, 62, 63}},
    {.name = "Vrc3_256Kb", .mapper = 73, .writes = {}, .prg = {PrgRam, 16, 17, 30, 31}, .prg16k = 16, .chr8k = 0},
    {.name = "Vrc3_64Kb", .mapper = 73, .writes = {}, .prg = {PrgRam, 0, 1, 6, 7}, .prg16k = 4, .chr8k = 0},
};

// The name generator labels each test by its row, so names must be unique and limited to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, PowerOn, testing::ValuesIn(PowerOnCases), ByName());

TEST(Banking, BoardSetUpsAtPowerOn) {
    // Eight banks of 16 KB give the bankCount of 8 expected below, so that field counts 16 KB
    // banks, not 8 KB pages.
    Load(1, 8, 1);
    EXPECT_EQ(tc.MapperState.mmc1.prgMode, 3);
    EXPECT_EQ(tc.MapperState.mmc1.prgMask, 0x1F);
    EXPECT_EQ(tc.MapperState.mmc1.bankCount, 8);
    EXPECT_EQ(tc.MapperState.mmc1.block, 0);

    // Each further load replaces the board, so the three groups are independent and can be
    // reordered.
    Load(5);
    EXPECT_EQ(tc.MapperState.mmc5.prgMode, 3);
    EXPECT_EQ(tc.MapperState.mmc5.chrMode, 3);
    EXPECT_EQ(tc.MapperState.mmc5.exRamMode, 0);
    EXPECT_EQ(tc.MapperState.mmc5.ramSelect, 0);
    // The background banks are stored as pointers, and they must already refer to the first four
    // pattern pages before a register is written.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tc.MapperState.mmc5.bgBanks[i], tc.CartridgeImage.chrPages[i]);

    Load(19);
    // The flag is kept as bit 7, so the expected value is 0x80 and not 1.
    EXPECT_EQ(tc.MapperState.namco.autoIncrement, 0x80);
    EXPECT_EQ(tc.MapperState.namco.ramAddress, 0);
    EXPECT_EQ(tc.MapperState.namco.irqEnabled, 0);
}

TEST(Banking, ConsoleResetMovesOnlyMmc1Windows) {
    Load(2);
    // BusWrite takes the value first and the address second. Writing 3 selects 16 KB bank 3, which
    // is pages 6 and 7.
    BusWrite(tc, 3, 0x8000);
    MapperConsoleReset(tc);
    // A reset that restored the power-on layout would show pages 0 and 1 here, so the selected
    // bank has to survive it.
    EXPECT_EQ(ProgramPages(), (Prg{PrgRam, 6, 7, 62, 63}));
}

}  // namespace
