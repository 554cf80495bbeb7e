// The background pass: scroll and split positioning, attributes, the MMC5
// pattern swap and extended tiles, the MMC2/MMC4 latches, the left clip, and
// the whole picture-line procedure. Every test runs with the wide and with
// the plain tile loop; both must write the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/render_fixture.h"
#include "tests/test_console.h"

namespace {

// control1
constexpr uint8_t HalfAt1000 = 0x10;
constexpr uint8_t Tall = 0x20;
// control2
constexpr uint8_t ShowLeft = 0x02;
constexpr uint8_t BgOn = 0x08;
constexpr uint8_t SpritesOn = 0x10;

class Background : public testing::TestWithParam<uint32_t> {
protected:
    Background() : m(32, GetParam()) {}
    test::RenderMachine m;

    void Draw(int line) {
        tc.PpuState.scanline = line;
        RenderBackgroundLine(tc);
    }
};

INSTANTIATE_TEST_SUITE_P(Loops, Background, testing::Values(0u, 1u),
                         [](const testing::TestParamInfo<uint32_t>& i) { return i.param ? "Wide" : "Plain"; });

// ---- Table and row selection -------------------------------------------
//
// A ruler: in every table, the names of tile row R are tile R, and row y of
// tile R has its low plane set only at pixel y and its high plane equal to R.
// Every table's attributes name its own number as the palette. So the first
// 8 bytes of a tile give back the table and the background row drawn.
struct Reading {
    int table;
    int lineY;
};

Reading Read(int x) {
    int code = 0;
    int fine = -1;
    for (int k = 0; k < 8; ++k) {
        const uint8_t p = test::RenderMachine::Pixel(x + k);
        code |= ((p >> 1) & 1) << (7 - k);
        if (p & 1) fine = k;
    }
    return {(test::RenderMachine::Pixel(x) >> 2) & 3, code * 8 + fine};
}

void BuildRuler(test::RenderMachine& m) {
    for (int tile = 0; tile < 30; ++tile)
        for (int y = 0; y < 8; ++y) m.TileRow(0, tile, y, static_cast<uint8_t>(0x80 >> y), static_cast<uint8_t>(tile));
    for (int t = 0; t < 4; ++t) {
        for (int row = 0; row < 30; ++row)
            for (int col = 0; col < 32; ++col) m.Name(t, row, col, static_cast<uint8_t>(row));
        for (int a = 0; a < 64; ++a) m.Attribute(t, a, static_cast<uint8_t>(0x55 * t));
    }
}

struct TableCase {
    const char* name;
    int mapper;
    uint8_t control1;
    uint8_t vScroll;
    int32_t splitLine;
    uint16_t ppuAddress;
    int line;
    int left, right, lineY;
    friend void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }
};

const TableCase TableCases[] = {
    {"NoScroll", 0, 0x00, 0, 0, 0, 10, 0, 1, 10},
    {"TableBitsSelectTable3", 0, 0x03, 0, 0, 0, 10, 3, 2, 10},
    {"VScrollCarriesIntoTableBelow", 0, 0x00, 100, 0, 0, 150, 2, 3, 10},
    {"VScroll245OnLine0IsRow229OfTableBelow", 0, 0x00, 245, 0, 0, 0, 2, 3, 229},
    {"VScroll245FromTable2GoesBackToTable0", 0, 0x02, 245, 0, 0, 0, 0, 1, 229},
    {"VScroll240OnLine0WrapsToRow0Below", 0, 0x00, 240, 0, 0, 0, 2, 3, 0},
    {"Split2400InVblankShowsTable1ThenTable0", 0, 0x00, 0, -1, 0x2400, 0, 1, 0, 0},
    {"Split2400CountsLinesFromFrameTop", 0, 0x00, 0, -1, 0x2400, 37, 1, 0, 37},
    {"SplitIgnoresVScroll", 0, 0x00, 200, -1, 0x2000, 5, 0, 1, 5},
    {"SplitOrsControlBit0IntoHorizontal", 0, 0x01, 0, -1, 0x2000, 5, 1, 0, 5},
    {"Split2020AddsEightLines", 0, 0x00, 0, 99, 0x2020, 110, 0, 1, 18},
    {"Split2020AddsEightLinesOnMmc5", 5, 0x00, 0, 99, 0x2020, 110, 0, 1, 18},
    {"Split2408ColumnAddsTwoLines", 0, 0x00, 0, 99, 0x2408, 100, 1, 0, 2},
    {"Split2408ColumnAddsNothingOnMmc5", 5, 0x00, 0, 98, 0x2408, 100, 1, 0, 1},
    {"SplitInTable1PastLine239ShowsTable3", 0, 0x00, 0, -1, 0x27A0, 20, 3, 2, 12},
    {"SplitInTable1PastLine239ShowsTable3OnMmc5", 5, 0x00, 0, -1, 0x27A0, 20, 3, 2, 12},
    {"SplitAddressAboveTablesUsesLow12Bits", 0, 0x00, 0, -1, 0x3C00, 3, 3, 2, 3},
};

class BackgroundTables : public testing::TestWithParam<std::tuple<uint32_t, TableCase>> {};

TEST_P(BackgroundTables, PicksTablesAndRow) {
    const auto& [wide, c] = GetParam();
    test::RenderMachine m(32, wide);
    BuildRuler(m);
    tc.MapperNumber = c.mapper;
    SelectBoard(tc, tc.MapperNumber);
    tc.PpuState.control1 = c.control1;
    tc.PpuState.control2 = BgOn | ShowLeft;
    tc.PpuState.vScroll = c.vScroll;
    tc.PpuState.splitLine = c.splitLine;
    tc.PpuState.ppuAddress = c.ppuAddress;
    tc.PpuState.scanline = c.line;
    tc.PpuState.renderLine = -5;
    RenderBackgroundLine(tc);

    const Reading left = Read(0);
    EXPECT_EQ(left.table, c.left);
    EXPECT_EQ(left.lineY, c.lineY);
    const Reading right = Read(256);  // the 33rd tile, in the right margin
    EXPECT_EQ(right.table, c.right);
    EXPECT_EQ(right.lineY, c.lineY);
    EXPECT_EQ(tc.PpuState.renderLine, c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, BackgroundTables,
                         testing::Combine(testing::Values(0u, 1u), testing::ValuesIn(TableCases)),
                         [](const testing::TestParamInfo<std::tuple<uint32_t, TableCase>>& i) {
                             return std::string(std::get<1>(i.param).name) +
                                    (std::get<0>(i.param) ? "_Wide" : "_Plain");
                         });

// ---- Horizontal scroll ----------------------------------------------------

TEST_P(Background, HScroll0DrawsTileColumnsFromPixel0AndTile33InTheMargin) {
    m.Tile(0, 1, 0x80, 0x00);  // pixel 0 only, colour 1
    m.Tile(0, 2, 0xFF, 0xFF);  // colour 3
    m.Tile(0, 3, 0x00, 0xFF);  // colour 2
    m.Name(0, 0, 0, 1);
    m.Name(0, 0, 31, 2);
    m.Name(1, 0, 0, 3);
    tc.PpuState.control2 = BgOn | ShowLeft;
    Draw(0);
    EXPECT_EQ(m.Pixel(0), 1);
    for (int x = 1; x < 248; ++x) ASSERT_EQ(m.Pixel(x), 0) << x;
    for (int x = 248; x < 256; ++x) EXPECT_EQ(m.Pixel(x), 3) << x;
    for (int x = 256; x < 264; ++x) EXPECT_EQ(m.Pixel(x), 2) << x;
    for (int x = -8; x < 0; ++x) EXPECT_EQ(m.Pixel(x), 0xEE) << "left margin written at x " << x;
}

TEST_P(Background, HScroll5StartsInsideColumn0) {
    m.Tile(0, 1, 0x04, 0x00);  // only its pixel 5
    m.Tile(0, 2, 0xFF, 0xFF);
    m.Tile(0, 3, 0x00, 0xFF);
    m.Name(0, 0, 0, 1);
    m.Name(0, 0, 1, 2);
    m.Name(1, 0, 0, 3);
    tc.PpuState.hScroll = 5;
    tc.PpuState.control2 = BgOn | ShowLeft;
    Draw(0);
    EXPECT_EQ(m.Pixel(0), 1);
    EXPECT_EQ(m.Pixel(1), 0);
    EXPECT_EQ(m.Pixel(2), 0);
    for (int x = 3; x <= 10; ++x) EXPECT_EQ(m.Pixel(x), 3) << x;
    EXPECT_EQ(m.Pixel(11), 0);
    EXPECT_EQ(m.Pixel(250), 0);
    for (int x = 251; x < 256; ++x) EXPECT_EQ(m.Pixel(x), 2) << x;  // right table's column 0
}

TEST_P(Background, CoarseScrollContinuesIntoTheRightTable) {
    m.Tile(0, 1, 0x04, 0x00);
    m.Tile(0, 3, 0x00, 0xFF);
    m.Name(0, 0, 16, 1);
    m.Name(1, 0, 0, 3);
    m.Name(1, 0, 16, 1);  // the right table's column 16 is the 33rd tile
    tc.PpuState.hScroll = 0x85;  // column 16, fine 5
    tc.PpuState.control2 = BgOn | ShowLeft;
    Draw(0);
    EXPECT_EQ(m.Pixel(0), 1);
    EXPECT_EQ(m.Pixel(122), 0);
    for (int x = 123; x <= 130; ++x) EXPECT_EQ(m.Pixel(x), 2) << x;
    EXPECT_EQ(m.Pixel(256), 1);  // pixel 5 of the 33rd tile, past the visible row
}

// ---- Attributes -------------------------------------------------------------

TEST_P(Background, AttributeQuadrantsFollowColumnAndRowHalf) {
    // Tile 0 is blank, so every pixel shows its palette bits alone.
    m.Attribute(0, 0, 0xE4);  // quadrants: top-left 0, top-right 1, bottom-left 2, bottom-right 3
    m.Attribute(0, 7, 0x0C);  // columns 28-31: top-right 3
    m.Attribute(0, 9, 0x30);  // attribute row 1, columns 4-7: bottom-left 3
    m.Attribute(1, 0, 0x02);  // right table, columns 0-1 top: palette 2
    tc.PpuState.control2 = BgOn | ShowLeft;
    struct {
        int line, x, palette;
    } const cases[] = {
        {3, 0, 0},   {3, 15, 0},  {3, 16, 1},  {3, 31, 1},  {15, 16, 1}, {16, 0, 2},  {31, 16, 3},
        {3, 232, 0}, {3, 240, 3}, {3, 255, 3}, {3, 256, 2}, {48, 32, 3}, {40, 32, 0}, {48, 0, 0},
    };
    for (const auto& c : cases) {
        Draw(c.line);
        EXPECT_EQ(m.Pixel(c.x), c.palette * 4) << "line " << c.line << " x " << c.x;
    }
}

TEST_P(Background, AttributeRowFollowsEveryChangeBetweenLines) {
    // The attribute row of a line is kept for the lines after it; each of
    // these changes must show on the next line drawn.
    tc.PpuState.control2 = BgOn | ShowLeft;
    m.Attribute(0, 0, 0x01);  // columns 0-1: top 1, bottom 0
    m.Attribute(1, 0, 0x00);
    Draw(3);
    EXPECT_EQ(m.Pixel(0), 1 * 4);
    Draw(4);
    EXPECT_EQ(m.Pixel(0), 1 * 4);
    m.Attribute(0, 0, 0x03);  // the byte itself, written straight into the table
    Draw(5);
    EXPECT_EQ(m.Pixel(0), 3 * 4);
    Draw(16);  // the bottom quadrants of the same byte
    EXPECT_EQ(m.Pixel(0), 0);
    m.Attribute(2, 0, 0x02);  // another table behind the first window
    tc.NameTableWindows[0] = tc.NameTableWindows[2];
    Draw(17);
    EXPECT_EQ(m.Pixel(0), 0);
    Draw(3);
    EXPECT_EQ(m.Pixel(0), 2 * 4);
    tc.PpuState.hScroll = 8 * 31;  // column 31 of the left table, then the right one
    Draw(3);
    EXPECT_EQ(m.Pixel(8), 0);
    m.Attribute(1, 0, 0x01);
    Draw(3);
    EXPECT_EQ(m.Pixel(8), 1 * 4);
}

TEST_P(Background, PatternWindowsRepointedBetweenLinesAreFollowed) {
    // Where each tile's pattern lies is kept from line to line; a window
    // pointed at another page must show on the next line drawn.
    tc.PpuState.control2 = BgOn | ShowLeft;
    m.Name(0, 0, 0, 0x41);        // tile $41: window 1 of the $0000 half
    m.Name(0, 0, 1, 0xC2);        // tile $C2: window 3
    m.PageTile(1, 0x41, 0xFF, 0x00);
    m.PageTile(9, 0x41, 0x00, 0xFF);
    m.PageTile(3, 0xC2, 0xFF, 0xFF);
    m.PageTile(12, 0xC2, 0x00, 0x00);
    Draw(2);
    EXPECT_EQ(m.Pixel(0), 1);
    EXPECT_EQ(m.Pixel(8), 3);
    tc.ChrBankTable[1] = tc.CartridgeImage.chrPages[9];
    Draw(3);
    EXPECT_EQ(m.Pixel(0), 2);
    EXPECT_EQ(m.Pixel(8), 3);
    tc.ChrBankTable[3] = tc.CartridgeImage.chrPages[12];
    Draw(4);
    EXPECT_EQ(m.Pixel(0), 2);
    EXPECT_EQ(m.Pixel(8), 0);
    tc.PpuState.control1 = HalfAt1000;  // the other four windows
    tc.ChrBankTable[5] = tc.CartridgeImage.chrPages[1];
    Draw(5);
    EXPECT_EQ(m.Pixel(0), 1);
}

// ---- Pattern half and MMC5 ----------------------------------------------------

TEST_P(Background, Control1Bit4TakesPatternsFrom1000) {
    m.Tile(0x0000, 0x41, 0xFF, 0x00);
    m.Tile(0x1000, 0x41, 0x00, 0xFF);
    m.Name(0, 0, 0, 0x41);
    tc.PpuState.control2 = BgOn | ShowLeft;
    Draw(0);
    EXPECT_EQ(m.Pixel(0), 1);
    tc.PpuState.control1 = HalfAt1000;
    Draw(0);
    EXPECT_EQ(m.Pixel(0), 2);
}

TEST_P(Background, Mmc5With8x16SpritesDrawsFromTheBackgroundPagesAndRestoresTheWindows) {
    tc.MapperNumber = 5;
    SelectBoard(tc, tc.MapperNumber);
    for (int i = 0; i < 4; ++i) tc.MapperState.mmc5.bgBanks[i] = tc.CartridgeImage.chrPages[20 + i];
    m.PageTile(5, 0x41, 0xFF, 0x00);   // window 5 as the sprites see it
    m.PageTile(21, 0x41, 0xFF, 0xFF);  // background page 1 stands in for windows 1 and 5
    m.Name(0, 0, 0, 0x41);
    uint8_t* before[8];
    std::memcpy(before, tc.ChrBankTable, sizeof before);
    tc.PpuState.control1 = Tall | HalfAt1000;
    tc.PpuState.control2 = BgOn | ShowLeft;
    Draw(0);
    EXPECT_EQ(m.Pixel(0), 3);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tc.ChrBankTable[i], before[i]) << "window " << i;

    tc.PpuState.control1 = HalfAt1000;  // 8x8 sprites: the windows serve the background
    Draw(0);
    EXPECT_EQ(m.Pixel(0), 1);
}

TEST_P(Background, Mmc5ExtendedTilesReadThePatternBlockWithTheirOwnPalette) {
    tc.MapperNumber = 5;
    SelectBoard(tc, tc.MapperNumber);
    tc.MapperState.mmc5.exRamMode = 1;
    for (auto& w : tc.ChrBankTable) w = tc.CartridgeImage.chrPages[31];  // the windows must not matter
    uint8_t* chr = tc.CartridgeImage.chrBlock;
    const int fineY = 3;
    const int row = 2;
    // e = $41: 4 KB bank 1, palette 1; tile 2 of that bank.
    chr[((0x01 << 8) | 0x02) * 16 + fineY] = 0xFF;
    m.Name(0, row, 0, 0x02);
    tc.LowMemory[0x5C00 + row * 32 + 0] = 0x41;
    // e = $FF names bank 63 of a 32 KB block: it folds to tile 16144 mod 2048.
    chr[1808 * 16 + fineY + 8] = 0xFF;
    m.Name(0, row, 5, 0x10);
    tc.LowMemory[0x5C00 + row * 32 + 5] = 0xFF;
    // The right table's column 0 takes the extended byte of column 0 too.
    m.Name(1, row, 0, 0x02);
    m.Attribute(0, 0, 0xFF);  // attribute bytes play no part
    tc.PpuState.control2 = BgOn | ShowLeft;
    Draw(row * 8 + fineY);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(m.Pixel(x), 4 + 1) << x;
    EXPECT_EQ(m.Pixel(8), 0);
    for (int x = 40; x < 48; ++x) EXPECT_EQ(m.Pixel(x), 12 + 2) << x;
    for (int x = 256; x < 264; ++x) EXPECT_EQ(m.Pixel(x), 4 + 1) << x;
}

class BackgroundPatternRam : public testing::TestWithParam<uint32_t> {
protected:
    BackgroundPatternRam() : m(0, GetParam()) {}
    test::RenderMachine m;
};

INSTANTIATE_TEST_SUITE_P(Loops, BackgroundPatternRam, testing::Values(0u, 1u),
                         [](const testing::TestParamInfo<uint32_t>& i) { return i.param ? "Wide" : "Plain"; });

TEST_P(BackgroundPatternRam, Mmc5ExtendedTilesStayInsideThe8KbOfPatternRam) {
    tc.MapperNumber = 5;
    SelectBoard(tc, tc.MapperNumber);
    tc.MapperState.mmc5.exRamMode = 1;
    // Bank 2 does not exist in 8 KB: it wraps onto bank 0, tile 7.
    tc.PpuState.videoMemory[0x07 * 16] = 0x80;
    m.Name(0, 0, 0, 0x07);
    tc.LowMemory[0x5C00] = 0x02;
    tc.PpuState.control2 = BgOn | ShowLeft;
    tc.PpuState.scanline = 0;
    RenderBackgroundLine(tc);
    EXPECT_EQ(m.Pixel(0), 1);
    EXPECT_EQ(m.Pixel(1), 0);
}

// ---- MMC2 / MMC4 latches ---------------------------------------------------------

struct LatchCase {
    const char* name;
    int mapper;
    uint8_t control1;
    int firstWindow;  // the half the tiles move
    friend void PrintTo(const LatchCase& c, std::ostream* os) { *os << c.name; }
};

class BackgroundLatch : public testing::TestWithParam<std::tuple<uint32_t, LatchCase>> {};

TEST_P(BackgroundLatch, TilesFdAndFeSwitchTheHalfForTheFollowingTiles) {
    const auto& [wide, c] = GetParam();
    test::RenderMachine m(32, wide);
    tc.MapperNumber = c.mapper;
    SelectBoard(tc, c.mapper);
    const int half = c.firstWindow;
    // 4 KB banks 1, 2, 3 hold tile 1 in colours 1, 2, 3; tiles $FD/$FE stay blank.
    for (int bank = 1; bank <= 3; ++bank) m.PageTile(bank * 4, 1, bank & 1 ? 0xFF : 0, bank & 2 ? 0xFF : 0);
    MapChr(tc, half, 4, 1);
    tc.MapperState.latches.chrFd0 = tc.MapperState.latches.chrFd1 = 2;
    tc.MapperState.latches.chrFe0 = tc.MapperState.latches.chrFe1 = 3;
    const uint8_t names[] = {1, 0xFE, 1, 0xFD, 1};
    for (int col = 0; col < 5; ++col) m.Name(0, 0, col, names[col]);
    tc.PpuState.control1 = c.control1;
    tc.PpuState.control2 = BgOn | ShowLeft;
    tc.PpuState.scanline = 0;
    RenderBackgroundLine(tc);
    const bool latched = c.mapper == 9 || c.mapper == 10;
    EXPECT_EQ(m.Pixel(0), 1);
    EXPECT_EQ(m.Pixel(8), 0);
    EXPECT_EQ(m.Pixel(16), latched ? 3 : 1);
    EXPECT_EQ(m.Pixel(24), 0);
    EXPECT_EQ(m.Pixel(32), latched ? 2 : 1);
    EXPECT_EQ(tc.ChrBankTable[half], tc.CartridgeImage.chrPages[latched ? 8 : 4]);
    const int other = 4 - half;
    EXPECT_EQ(tc.ChrBankTable[other], tc.CartridgeImage.chrPages[other]) << "the other half moved";
}

const LatchCase LatchCases[] = {
    {"Mmc2", 9, HalfAt1000, 4},
    {"Mmc4BackgroundAt0000", 10, 0x00, 0},
    {"Mmc4BackgroundAt1000", 10, HalfAt1000, 4},
    {"NoLatchOnMapper0", 0, HalfAt1000, 4},
};

INSTANTIATE_TEST_SUITE_P(Cases, BackgroundLatch,
                         testing::Combine(testing::Values(0u, 1u), testing::ValuesIn(LatchCases)),
                         [](const testing::TestParamInfo<std::tuple<uint32_t, LatchCase>>& i) {
                             return std::string(std::get<1>(i.param).name) +
                                    (std::get<0>(i.param) ? "_Wide" : "_Plain");
                         });

TEST_P(Background, Mmc2LatchStateFollowsTheLastTile) {
    tc.MapperNumber = 9;
    SelectBoard(tc, tc.MapperNumber);
    m.Name(0, 0, 3, 0xFE);
    tc.PpuState.control2 = BgOn | ShowLeft;
    Draw(0);
    EXPECT_EQ(tc.MapperState.latches.latch1, 1);
    m.Name(0, 0, 9, 0xFD);
    Draw(0);
    EXPECT_EQ(tc.MapperState.latches.latch1, 0);
}

// ---- Left clip -------------------------------------------------------------------

TEST_P(Background, LeftClipClearsPixels0To7Only) {
    m.Tile(0, 1, 0xFF, 0xFF);
    for (int col = 0; col < 32; ++col) m.Name(0, 0, col, 1);
    tc.PpuState.control2 = BgOn;
    Draw(0);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(m.Pixel(x), 0) << x;
    for (int x = 8; x < 256; ++x) ASSERT_EQ(m.Pixel(x), 3) << x;
    tc.PpuState.control2 = BgOn | ShowLeft;
    Draw(0);
    EXPECT_EQ(m.Pixel(0), 3);
}

// ---- Rows kept from frame to frame ---------------------------------------------
//
// A line whose tables, windows and pattern memory are as they were is copied
// from the row kept for it; the copy must be the bytes the tiles give, and
// every change to what the row is drawn from must show on the next draw.

// Distinct tiles, names and attributes in both tables of the top pair.
void BuildVariedRows(test::RenderMachine& m) {
    for (int tile = 0; tile < 64; ++tile)
        for (int y = 0; y < 8; ++y)
            m.TileRow(0, tile, y, static_cast<uint8_t>(tile * 37 + y * 11), static_cast<uint8_t>(tile * 13 + y * 29 + 5));
    for (int t = 0; t < 2; ++t) {
        for (int row = 0; row < 30; ++row)
            for (int col = 0; col < 32; ++col) m.Name(t, row, col, static_cast<uint8_t>((row * 7 + col * 3 + t * 17) & 63));
        for (int a = 0; a < 64; ++a) m.Attribute(t, a, static_cast<uint8_t>(a * 29 + t * 101));
    }
}

// The 272 bytes of the line, margins included.
std::vector<uint8_t> WholeRow() {
    const uint8_t* row = tc.LineBuffer[tc.PpuState.scanline];
    return {row, row + LineBufferWidth};
}

struct KeptCase {
    const char* name;
    uint8_t hScroll;
    uint8_t control1;  // table bits
    uint8_t vScroll;
    int line;
    friend void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }
};

const KeptCase KeptCases[] = {
    {"NoScroll", 0x00, 0x00, 0, 0},
    {"Fine5", 0x05, 0x00, 0, 17},
    {"Column16Fine3", 0x83, 0x00, 0, 100},
    {"LastColumnFine7", 0xFF, 0x00, 0, 239},
    {"RightTableFirst", 0x2A, 0x01, 0, 64},
    {"VerticalScroll", 0x10, 0x00, 77, 200},
};

class KeptRows : public testing::TestWithParam<std::tuple<uint32_t, KeptCase>> {};

TEST_P(KeptRows, CopiesAreTheBytesTheTilesDraw) {
    const KeptCase& k = std::get<1>(GetParam());
    test::RenderMachine m(32, std::get<0>(GetParam()));
    BuildVariedRows(m);
    tc.PpuState.control1 = k.control1;
    tc.PpuState.control2 = BgOn | ShowLeft;
    tc.PpuState.hScroll = k.hScroll;
    tc.PpuState.vScroll = k.vScroll;
    tc.PpuState.scanline = k.line;
    // Drawn from the tiles, then with the row kept, then copied from it.
    RenderBackgroundLine(tc);
    const std::vector<uint8_t> drawn = WholeRow();
    for (int pass = 1; pass < 4; ++pass) {
        std::memset(tc.LineBuffer[k.line], 0xEE, LineBufferWidth);
        RenderBackgroundLine(tc);
        ASSERT_EQ(WholeRow(), drawn) << "pass " << pass;
    }
    // Another scroll of the same row is copied from the same kept row.
    tc.PpuState.hScroll = static_cast<uint8_t>(k.hScroll + 0x4B);
    RenderBackgroundLine(tc);
    const std::vector<uint8_t> copied = WholeRow();
    // A change elsewhere in the tables: the same row, drawn from its tiles.
    m.Name(0, ((k.line + k.vScroll) / 8 + 15) % 30, 31, 0);
    PatternMemoryWritten(tc);
    RenderBackgroundLine(tc);
    EXPECT_EQ(WholeRow(), copied);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptRows, testing::Combine(testing::Values(0u, 1u), testing::ValuesIn(KeptCases)),
                         [](const testing::TestParamInfo<std::tuple<uint32_t, KeptCase>>& i) {
                             return std::string(std::get<1>(i.param).name) + (std::get<0>(i.param) ? "_Wide" : "_Plain");
                         });

// Each change to what line 3 is drawn from, made once its row is kept; pixel
// 0 (tile 1 at column 0 of table 0) must show it.
struct ChangeCase {
    const char* name;
    void (*change)(test::RenderMachine& m);
    uint8_t pixel0;
    friend void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }
};

const ChangeCase ChangeCases[] = {
    {"PatternWrittenThrough2007", [](test::RenderMachine&) { VramWrite(tc, 0xFF, 0x0018 + 3); }, 3},  // tile 1 row 3, high plane
    {"NameChanged", [](test::RenderMachine& m) { m.Name(0, 0, 0, 2); }, 3},
    {"AttributeChanged", [](test::RenderMachine& m) { m.Attribute(0, 0, 0x01); }, 1 | 4},
    {"WindowRepointed", [](test::RenderMachine&) { tc.ChrBankTable[0] = tc.PpuState.videoMemory + 0x400; }, 0},
    {"TablesRepointed",
     [](test::RenderMachine&) { tc.NameTableWindows[0] = tc.NameTableWindows[1] = tc.PpuState.videoMemory + 0x2800; },
     0},
    {"MemoryReplaced",
     [](test::RenderMachine& m) {
         m.Tile(0, 1, 0xFF, 0xFF);
         PictureMemoryReplaced(tc);
     },
     3},
    // A board that shows a name-table page as patterns: writes to the name
    // table change the tiles.
    {"NameTablePageShownAsPatterns",
     [](test::RenderMachine&) {
         tc.ChrBankTable[0] = tc.NameTableWindows[2];  // tile 1 blank there
         for (int pass = 0; pass < 3; ++pass) RenderBackgroundLine(tc);
         VramWrite(tc, 0xFF, 0x2800 + 0x10 + 3);  // tile 1, row 3: both planes
         VramWrite(tc, 0xFF, 0x2800 + 0x18 + 3);
     },
     3},
    {"NameTableWriteReachingPatterns",
     [](test::RenderMachine&) {
         // Table 3 shows the pattern page of window 0.
         tc.NameTableWindows[3] = tc.ChrBankTable[0];
         VramWrite(tc, 0xFF, 0x2C00 + 0x18 + 3);  // tile 1 row 3, high plane
     },
     3},
};

class KeptRowChanges : public testing::TestWithParam<std::tuple<uint32_t, ChangeCase>> {};

TEST_P(KeptRowChanges, ShowOnTheNextDraw) {
    const ChangeCase& k = std::get<1>(GetParam());
    test::RenderMachine m(0, std::get<0>(GetParam()));  // pattern RAM
    m.Tile(0, 1, 0xFF, 0x00);                           // colour 1
    m.Tile(0, 2, 0xFF, 0xFF);                           // colour 3
    m.Name(0, 0, 0, 1);
    tc.PpuState.control2 = BgOn | ShowLeft;
    tc.PpuState.scanline = 3;
    for (int pass = 0; pass < 3; ++pass) RenderBackgroundLine(tc);
    ASSERT_EQ(m.Pixel(0), 1);
    k.change(m);
    RenderBackgroundLine(tc);
    EXPECT_EQ(m.Pixel(0), k.pixel0);
    // And a row drawn again from the changed sources is kept as it now is.
    for (int pass = 0; pass < 3; ++pass) RenderBackgroundLine(tc);
    EXPECT_EQ(m.Pixel(0), k.pixel0);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptRowChanges,
                         testing::Combine(testing::Values(0u, 1u), testing::ValuesIn(ChangeCases)),
                         [](const testing::TestParamInfo<std::tuple<uint32_t, ChangeCase>>& i) {
                             return std::string(std::get<1>(i.param).name) + (std::get<0>(i.param) ? "_Wide" : "_Plain");
                         });

// ---- The whole picture line --------------------------------------------------------

class PictureLine : public Background {
protected:
    PictureLine() {
        tc.DisplayRedMask = 0x7C00;
        BuildColourTables(tc);
        LockFrameSurface(tc);
        m.Tile(0, 1, 0xFF, 0x00);
        m.Tile(0, 2, 0x00, 0xFF);
        for (int row = 0; row < 30; ++row)
            for (int col = 0; col < 32; ++col) m.Name(0, row, col, 1);
        m.Sprite(1, 9, 2, 0x00, 100);  // front sprite on lines 10-17, colour 2
        for (int i = 0; i < 32; ++i) m.Palette(i, static_cast<uint8_t>(i));
    }
    static void DrawLine(int line) {
        tc.PpuState.scanline = line;
        DrawPictureLine(tc);
    }
};

INSTANTIATE_TEST_SUITE_P(Loops, PictureLine, testing::Values(0u, 1u),
                         [](const testing::TestParamInfo<uint32_t>& i) { return i.param ? "Wide" : "Plain"; });

TEST_P(PictureLine, BackgroundOffLeavesTheRowZeroBeforeSprites) {
    tc.PpuState.control2 = ShowLeft;
    DrawLine(10);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(m.Pixel(x), 0) << x;
    EXPECT_EQ(tc.PpuState.renderLine, 10);

    tc.PpuState.control2 = ShowLeft | SpritesOn;
    DrawLine(10);
    EXPECT_EQ(m.Pixel(99), 0);
    EXPECT_EQ(m.Pixel(100), 16 + 2);
}

TEST_P(PictureLine, SKeyHidesSpritesOnlyWhileTheBackgroundIsOn) {
    tc.InputState.keys[ScanCode::S] = 0x80;
    tc.PpuState.control2 = ShowLeft | BgOn | SpritesOn;
    DrawLine(10);
    EXPECT_EQ(m.Pixel(100), 1);
    tc.PpuState.control2 = ShowLeft | SpritesOn;
    DrawLine(10);
    EXPECT_EQ(m.Pixel(100), 16 + 2);
    tc.InputState.keys[ScanCode::S] = 0;
    tc.PpuState.control2 = ShowLeft | BgOn | SpritesOn;
    DrawLine(10);
    EXPECT_EQ(m.Pixel(100), 16 + 2);
}

TEST_P(PictureLine, ConvertsIntoSuccessiveSurfaceRows) {
    tc.PpuState.control2 = ShowLeft | BgOn | SpritesOn;
    DrawLine(9);
    DrawLine(10);
    EXPECT_EQ(tc.FrameSurface[0][100], tc.NormalColours[1]);
    EXPECT_EQ(tc.FrameSurface[1][100], tc.NormalColours[16 + 2]);
    EXPECT_EQ(tc.FrameSurface[1][99], tc.NormalColours[1]);
}

TEST_P(PictureLine, DumpsCpuAndPpuRegistersWhileTracing) {
    tc.TraceLog.traceLength = 0;
    tc.CpuState.a = 0x12;
    tc.CpuState.x = 0x34;
    tc.CpuState.y = 0x56;
    tc.CpuState.s = 0x1FD;
    tc.CpuState.p = 0x24;
    tc.PpuState.ppuAddress = 0x2345;
    tc.PpuState.hScroll = 0x05;
    tc.PpuState.vScroll = 0xF0;
    tc.PpuState.control1 = 0x90;
    tc.PpuState.control2 = 0x1E;
    DrawLine(0x10);
    EXPECT_EQ(tc.TraceLog.traceLength, 0u) << "nothing is dumped while tracing is off";

    SetTraceActive(tc, true);
    DrawLine(0x10);
    SetTraceActive(tc, false);
    const std::string text(tc.TraceLog.buffer.get(), tc.TraceLog.traceLength);
    EXPECT_EQ(text,
              "\n    AC:12  X:34  Y:56  SP:FD  FLAG: soRbdIzc"
              "\n    SCANLINE: 0010"
              "\n    PPU ADDRESS: 2345"
              "\n    H SCROLL: 05"
              "\n    V SCROLL: F0"
              "\n    PPU_CONTROL1: +--+----"
              "\n    PPU_CONTROL2: ---++++-");
    tc.TraceLog.traceLength = 0;
}

}  // namespace
