// Sprites of one line over a background row: which sprites a line holds,
// pattern rows, flips, the front and behind routines with their one wide /
// plain difference, the left clip and the sprite-0 probe.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/harness.h"
#include "tests/render_fixture.h"
#include "tests/test_console.h"

namespace {

// control1
constexpr uint8_t SpritesAt1000 = 0x08;
constexpr uint8_t Tall = 0x20;
// control2
constexpr uint8_t ShowLeft = 0x02;
constexpr uint8_t SpritesOn = 0x10;
// sprite attributes
constexpr uint8_t BehindBg = 0x20;
constexpr uint8_t FlipH = 0x40;
constexpr uint8_t FlipV = 0x80;

// Tiles of the $0000 half: 1 solid colour 1, 2 solid colour 2, 3 solid colour
// 3, 4 colour 3 on its left half only.
class Sprites : public testing::TestWithParam<uint32_t> {
protected:
    // With no pattern ROM pages, the tiles below land in pattern RAM at the start of the video
    // memory. The test parameter ends up in tc.MmxAvailable, which picks the wide or the plain
    // loops.
    Sprites() : m(0, GetParam()) {
        m.Tile(0, 1, 0xFF, 0x00);
        m.Tile(0, 2, 0x00, 0xFF);
        m.Tile(0, 3, 0xFF, 0xFF);
        m.Tile(0, 4, 0xF0, 0xF0);
        // Control1 stays 0 from the fixture, so a test starts with 8x8 sprites taken from the
        // $0000 half. ShowLeft keeps the left clip from touching pixels 0 to 7, where several
        // tests look.
        tc.PpuState.control2 = ShowLeft | SpritesOn;
    }
    bool Wide() const { return GetParam() != 0; }
    // Draws the sprites of `line` over a background row filled with `bg`.
    void DrawOver(int line, uint8_t bg) {
        tc.PpuState.scanline = line;
        // Fills the margins as well as the 256 visible pixels, replacing the fixture's stale 0xEE
        // bytes, so whatever differs from `bg` afterwards was written by the sprite pass.
        std::memset(tc.LineBuffer[line], bg, LineBufferWidth);
        RenderSpriteLine(tc);
    }
    test::RenderMachine m;
};

// Runs each Sprites test once with plain and once with wide loops, so an expectation that does not
// ask for Wide() has to hold for both.
INSTANTIATE_TEST_SUITE_P(Loops, Sprites, testing::Values(0u, 1u),
                         [](const testing::TestParamInfo<uint32_t>& i) { return i.param ? "Wide" : "Plain"; });

TEST_P(Sprites, ElevenOnOneLineAreAllDrawn) {
    for (int i = 0; i < 11; ++i) m.Sprite(i, 9, 1, static_cast<uint8_t>(i & 3), static_cast<uint8_t>(i * 20));
    DrawOver(10, 0);
    for (int i = 0; i < 11; ++i)
        for (int x = i * 20; x < i * 20 + 8; ++x) ASSERT_EQ(m.Pixel(x), 16 + (i & 3) * 4 + 1) << "sprite " << i;
    EXPECT_EQ(m.Pixel(8), 0);
    // Bit 5 of the status must stay clear even with eleven sprites on the line.
    EXPECT_EQ(tc.PpuState.status & 0x20, 0);
}

TEST_P(Sprites, LineListsFollowEveryChangeOfSpriteMemoryAndHeight) {
    // Which sprites a line holds is kept from line to line; every change
    // below, through $2004 or the $4014 copy, must show on the next line drawn.
    const auto oamData = [](uint8_t address, uint8_t value) {
        // The sprite memory address has to go to $2003 before the value goes to $2004.
        // PpuRegisterWrite takes the value first and the register last.
        PpuRegisterWrite(tc, address, 0x2003);
        PpuRegisterWrite(tc, value, 0x2004);
    };
    // Copies the present sprite memory to page 3 of low memory and alters one byte there before
    // the transfer, so the 256-byte copy changes just that byte.
    const auto spriteDma = [](uint8_t address, uint8_t value) {
        std::memcpy(tc.LowMemory + 0x300, tc.PpuState.spriteRam, 256);
        tc.LowMemory[0x300 + address] = value;
        SpriteDma(tc, 0x03);
    };
    m.Sprite(0, 9, 2, 0, 0);  // tile 2: colour 2
    DrawOver(10, 0);
    EXPECT_EQ(m.Pixel(0), 16 + 2);
    oamData(0, 20);  // Y
    DrawOver(10, 0);
    EXPECT_EQ(m.Pixel(0), 0);
    DrawOver(21, 0);
    EXPECT_EQ(m.Pixel(0), 16 + 2);
    DrawOver(30, 0);
    EXPECT_EQ(m.Pixel(0), 0);
    tc.PpuState.control1 = Tall;  // tiles 2 over 3, lines 21-36
    DrawOver(30, 0);
    EXPECT_EQ(m.Pixel(0), 16 + 3);
    spriteDma(2, BehindBg);  // now behind an opaque background
    DrawOver(30, 1);
    EXPECT_EQ(m.Pixel(0), 1);
    oamData(2, 0);
    DrawOver(30, 1);
    EXPECT_EQ(m.Pixel(0), 16 + 3);
    spriteDma(0, 0);  // Y = 0: drawn from line 1 only when tall
    DrawOver(1, 0);
    EXPECT_EQ(m.Pixel(0), 16 + 2);
    tc.PpuState.control1 = 0;
    DrawOver(1, 0);
    EXPECT_EQ(m.Pixel(0), 0);
    m.Sprite(5, 0, 2, 0, 40);  // another entry on the line
    m.Sprite(0, 0, 2, 0, 0);
    tc.PpuState.control1 = Tall;
    DrawOver(1, 0);
    EXPECT_EQ(m.Pixel(0), 16 + 2);
    EXPECT_EQ(m.Pixel(40), 16 + 2);
}

struct CoverCase {
    bool tall;
    uint8_t y;
    int line;
    bool drawn;
};

TEST_P(Sprites, LinesASpriteCovers) {
    const CoverCase cases[] = {
        {false, 0, 1, false},  {false, 0, 8, false},   {true, 0, 1, true},     {true, 0, 16, true},
        {true, 0, 17, false},  {false, 10, 10, false}, {false, 10, 11, true},  {false, 10, 18, true},
        {false, 10, 19, false}, {true, 10, 26, true},  {true, 10, 27, false},  {false, 238, 239, true},
        {false, 255, 0, false},
    };
    // Tile 1 is already solid from the fixture, so with tile 0 filled too a tall sprite is opaque
    // in all 16 rows and a zero pixel can only mean that it was not drawn.
    m.Tile(0, 0, 0xFF, 0x00);  // the upper tile of the pair 0/1
    for (const CoverCase& c : cases) {
        tc.PpuState.control1 = c.tall ? Tall : 0;
        m.Sprite(5, c.y, 0, 0, 50);
        DrawOver(c.line, 0);
        EXPECT_EQ(m.Pixel(50) != 0, c.drawn) << (c.tall ? "8x16" : "8x8") << " y " << int(c.y) << " line " << c.line;
    }
}

TEST_P(Sprites, Sprite0AtY0IsNotDrawnIn8x8ButStillProbes) {
    m.Sprite(0, 0, 1, 0, 30);
    DrawOver(4, 1);
    EXPECT_EQ(m.Pixel(30), 1) << "drawn";
    EXPECT_TRUE(QuerySpriteZero(tc));
}

// ---- Priority ----------------------------------------------------------------

struct SpriteSpec {
    int index;
    uint8_t tile;
    uint8_t attributes;
};

// The two expected bytes differ only where a behind sprite meets an opaque background below a
// front sprite of higher index.
struct PriorityCase {
    const char* name;
    uint8_t bg;
    std::vector<SpriteSpec> sprites;  // all at X = 40 on line 10
    uint8_t wide;                     // expected byte at pixel 40
    uint8_t plain;
    friend void PrintTo(const PriorityCase& c, std::ostream* os) { *os << c.name; }
};

// Trace of the case where the forms part: sprite 2 is behind, sprite 5 in front, background 1. The
// wide form marks the pixel as 0x80 | 1 and the front sprite then skips it, so the background
// stays. The plain form sets no mark, and sprite 5 writes 16 + 4 + 2 = 22. If the front sprite has
// the lower index instead, no mark is made and both forms give 22.
const PriorityCase PriorityCases[] = {
    {"LowerFrontIndexWins", 0, {{3, 1, 0}, {7, 2, 1}}, 16 + 1, 16 + 1},
    {"LowerFrontIndexWinsOverOpaqueBg", 2, {{7, 2, 1}, {3, 1, 0}}, 16 + 1, 16 + 1},
    {"FrontCoversBehindOnTransparentBg", 0, {{2, 1, BehindBg}, {5, 2, 1}}, 16 + 4 + 2, 16 + 4 + 2},
    {"BehindWithFrontAboveKeepsOpaqueBgInWideForm", 1, {{2, 1, BehindBg}, {5, 2, 1}}, 0x80 | 1, 16 + 4 + 2},
    {"BehindWithoutFrontAboveLeavesNoMark", 1, {{5, 1, BehindBg}, {2, 2, 1}}, 16 + 4 + 2, 16 + 4 + 2},
    {"BehindAloneLeavesOpaqueBg", 3, {{2, 1, BehindBg}}, 3, 3},
    {"LowerBehindIndexWins", 0, {{6, 2, BehindBg | 1}, {2, 1, BehindBg}}, 16 + 1, 16 + 1},
    {"BehindFillsPaletteOnlyBg", 4, {{2, 1, BehindBg | 2}}, 16 + 8 + 1, 16 + 8 + 1},
    {"TransparentSpriteOverOpaqueBgIsNoMark", 1, {{2, 0, BehindBg}, {5, 2, 0}}, 16 + 2, 16 + 2},
    {"MarkedPixelStaysMarkedUnderASecondBehindSprite", 1, {{2, 1, BehindBg}, {3, 1, BehindBg}, {5, 2, 0}}, 0x81, 16 + 2},
};

class SpritePriority : public testing::TestWithParam<std::tuple<uint32_t, PriorityCase>> {};

// Tile 0 is left blank here for the transparent case. The sprites are entered in the order of the
// case, which is not always index order, so the result has to depend on the index and not on the
// order of writing.
TEST_P(SpritePriority, ResolvesThePixel) {
    const auto& [wide, c] = GetParam();
    test::RenderMachine m(0, wide);
    m.Tile(0, 1, 0xFF, 0x00);
    m.Tile(0, 2, 0x00, 0xFF);
    tc.PpuState.control2 = ShowLeft | SpritesOn;
    for (const SpriteSpec& s : c.sprites) m.Sprite(s.index, 9, s.tile, s.attributes, 40);
    tc.PpuState.scanline = 10;
    std::memset(tc.LineBuffer[10], c.bg, LineBufferWidth);
    RenderSpriteLine(tc);
    for (int x = 40; x < 48; ++x) EXPECT_EQ(m.Pixel(x), wide ? c.wide : c.plain) << "x " << x;
    // The pixels on either side must keep the background, which pins the sprites to pixels 40 to
    // 47.
    EXPECT_EQ(m.Pixel(39), c.bg);
    EXPECT_EQ(m.Pixel(48), c.bg);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpritePriority,
                         testing::Combine(testing::Values(0u, 1u), testing::ValuesIn(PriorityCases)),
                         [](const testing::TestParamInfo<std::tuple<uint32_t, PriorityCase>>& i) {
                             return std::string(std::get<1>(i.param).name) +
                                    (std::get<0>(i.param) ? "_Wide" : "_Plain");
                         });

// A behind sprite also writes its transparent pixels over a colour 0 background, as the bare
// palette entry 16 + 4 = 20 at pixels 44 to 47. Their low two bits are still 0, so the front
// sprite may replace those at 46 and 47 despite its higher index.
TEST_P(Sprites, BehindSpriteLeavesBackdropEntriesAFrontSpriteDrawsOver) {
    m.Sprite(2, 9, 4, BehindBg | 1, 40);  // opaque left half, transparent right half
    m.Sprite(9, 9, 2, 0, 46);             // front, higher index, over the right half
    DrawOver(10, 0);
    for (int x = 40; x < 44; ++x) EXPECT_EQ(m.Pixel(x), 16 + 4 + 3) << x;
    EXPECT_EQ(m.Pixel(44), 16 + 4);
    EXPECT_EQ(m.Pixel(45), 16 + 4);
    for (int x = 46; x < 54; ++x) EXPECT_EQ(m.Pixel(x), 16 + 2) << x;
}

// Unlike a behind sprite, a front sprite writes nothing where it is transparent: pixel 44 keeps
// background 5 rather than becoming 16.
TEST_P(Sprites, FrontSpriteTransparentPixelsLeaveTheRow) {
    m.Sprite(1, 9, 4, 0, 40);
    DrawOver(10, 5);
    EXPECT_EQ(m.Pixel(43), 16 + 3);
    EXPECT_EQ(m.Pixel(44), 5);
}

// ---- Pattern rows and flips ----------------------------------------------------

// The pattern bytes a sprite row came from, read back from its 8 pixels over
// a zero background.
std::pair<uint8_t, uint8_t> Planes(int x) {
    // Bits 0 and 1 of a sprite pixel are its low and high plane bits; the 16 and the palette lie
    // above them and drop out. The leftmost pixel goes to bit 7, so 17 at `x` alone gives the pair
    // 0x80, 0x00.
    int low = 0;
    int high = 0;
    for (int k = 0; k < 8; ++k) {
        const uint8_t p = test::RenderMachine::Pixel(x + k);
        low |= (p & 1) << (7 - k);
        high |= ((p >> 1) & 1) << (7 - k);
    }
    return {static_cast<uint8_t>(low), static_cast<uint8_t>(high)};
}

TEST_P(Sprites, HorizontalFlipMirrorsBothPlanes) {
    m.Tile(0, 5, 0xC0, 0x01);
    m.Sprite(1, 9, 5, 0, 40);
    m.Sprite(2, 9, 5, FlipH, 80);
    DrawOver(10, 0);
    EXPECT_EQ(Planes(40), std::make_pair(uint8_t{0xC0}, uint8_t{0x01}));
    EXPECT_EQ(Planes(80), std::make_pair(uint8_t{0x03}, uint8_t{0x80}));
}

TEST_P(Sprites, EightByEightRowsVerticalFlipAndPatternHalf) {
    for (int r = 0; r < 8; ++r) {
        m.TileRow(0x0000, 6, r, static_cast<uint8_t>(0x10 + r), 0);
        m.TileRow(0x1000, 6, r, static_cast<uint8_t>(0x20 + r), 0);
    }
    m.Sprite(1, 9, 6, 0, 40);
    m.Sprite(2, 9, 6, FlipV, 80);
    DrawOver(12, 0);
    EXPECT_EQ(Planes(40).first, 0x12);
    EXPECT_EQ(Planes(80).first, 0x15);
    tc.PpuState.control1 = SpritesAt1000;
    DrawOver(12, 0);
    EXPECT_EQ(Planes(40).first, 0x22);
    EXPECT_EQ(Planes(80).first, 0x25);
}

TEST_P(Sprites, EightBySixteenTile35UsesTiles34And35Of1000) {
    for (int r = 0; r < 8; ++r) {
        m.TileRow(0x1000, 0x34, r, static_cast<uint8_t>(0x10 + r), 0x00);
        m.TileRow(0x1000, 0x35, r, static_cast<uint8_t>(0x20 + r), 0x01);
        m.TileRow(0x0000, 0x34, r, 0xFF, 0xFF);  // decoys in the other half
        m.TileRow(0x0000, 0x35, r, 0xFF, 0xFF);
    }
    tc.PpuState.control1 = Tall;  // bit 3 plays no part in 8x16
    struct {
        int line;
        bool flip;
        uint8_t low, high;
    } const cases[] = {
        {1, false, 0x10, 0}, {8, false, 0x17, 0}, {9, false, 0x20, 1},  {16, false, 0x27, 1},
        {1, true, 0x27, 1},  {8, true, 0x20, 1},  {9, true, 0x17, 0},   {16, true, 0x10, 0},
    };
    for (const auto& c : cases) {
        m.Sprite(1, 0, 0x35, c.flip ? FlipV : 0, 40);
        DrawOver(c.line, 0);
        EXPECT_EQ(Planes(40), std::make_pair(c.low, c.high)) << "line " << c.line << (c.flip ? " flipped" : "");
    }
}

// The eight pixels run from 255 to 262, so seven of them fall in the right margin of the line
// buffer. They must neither be cut off nor wrap to the left edge.
TEST_P(Sprites, SpriteAtX255SpillsIntoTheMarginOnly) {
    m.Sprite(1, 9, 1, 0, 255);
    DrawOver(10, 0);
    EXPECT_EQ(m.Pixel(254), 0);
    EXPECT_EQ(m.Pixel(255), 17);
    EXPECT_EQ(m.Pixel(262), 17);
}

// ---- Left clip -------------------------------------------------------------

TEST_P(Sprites, LeftClipHidesSpritesInPixels0To7) {
    m.Sprite(1, 9, 1, 0, 0);
    m.Sprite(2, 9, 2, 0, 4);
    // Without ShowLeft the first eight pixels come out as 0, background 7 included. The sprite at
    // X = 4 is cut and not dropped: its pixels 8 to 11 remain.
    tc.PpuState.control2 = SpritesOn;
    DrawOver(10, 7);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(m.Pixel(x), 0) << x;
    for (int x = 8; x < 12; ++x) EXPECT_EQ(m.Pixel(x), 16 + 2) << x;
    EXPECT_EQ(m.Pixel(12), 7);
}

// ---- Sprite-0 probe -----------------------------------------------------------

struct ProbeCase {
    const char* name;
    uint8_t y, tile, attributes, x;
    int line;
    int bgFrom, bgTo;  // pixels [from, to) of background value bgValue, else 0
    // For the probe a nonzero byte is enough: value 4 counts as a hit, although the priority rules
    // treat its colour bits of 0 as transparent.
    uint8_t bgValue;
    bool hit;
    friend void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }
};

// Tile 7 has only its row 7 set.
const ProbeCase ProbeCases[] = {
    {"OpaqueOverOpaque", 9, 1, 0, 40, 10, 0, 256, 1, true},
    {"OverPaletteBitsOnlyBackground", 9, 1, 0, 40, 10, 0, 256, 4, true},
    {"OverZeroBackground", 9, 1, 0, 40, 10, 0, 0, 1, false},
    {"BlankRowOverOpaque", 9, 0, 0, 40, 10, 0, 256, 1, false},
    {"BackgroundOnlyUnderLastPixel", 9, 1, 0, 40, 10, 47, 48, 1, true},
    {"BackgroundJustPastTheSprite", 9, 1, 0, 40, 10, 48, 256, 1, false},
    {"BackgroundJustBeforeTheSprite", 9, 1, 0, 40, 10, 0, 40, 1, false},
    {"OtherRowOnly", 9, 7, 0, 40, 10, 0, 256, 1, false},
    {"OtherRowVerticallyFlipped", 9, 7, FlipV, 40, 10, 0, 256, 1, true},
    {"HorizontalFlipNoMatter", 9, 4, FlipH, 40, 10, 40, 41, 1, true},
    {"BehindNoMatter", 9, 1, BehindBg, 40, 10, 0, 256, 1, true},
    {"NotOnTheLine", 9, 1, 0, 40, 18 + 1, 0, 256, 1, false},
    {"Y0In8x8StillProbes", 0, 1, 0, 40, 1, 0, 256, 1, true},
};

class SpriteProbe : public testing::TestWithParam<std::tuple<uint32_t, ProbeCase>> {};

TEST_P(SpriteProbe, ReportsSpriteZeroOverBackground) {
    const auto& [wide, c] = GetParam();
    test::RenderMachine m(0, wide);
    m.Tile(0, 1, 0xFF, 0x00);
    m.TileRow(0, 7, 7, 0x01, 0x00);
    // Only the leftmost pixel is set. Flipped, it would be drawn at 47, yet the case with
    // background at pixel 40 alone expects a hit, so horizontal flip must not change the probe's
    // answer.
    m.Tile(0, 4, 0x80, 0x00);
    m.Sprite(0, c.y, c.tile, c.attributes, c.x);
    tc.PpuState.control2 = ShowLeft | SpritesOn;
    tc.PpuState.scanline = c.line;
    tc.PpuState.renderLine = -1;
    std::memset(tc.LineBuffer[c.line], 0, LineBufferWidth);
    for (int x = c.bgFrom; x < c.bgTo; ++x) tc.LineBuffer[c.line][LineMargin + x] = c.bgValue;
    // Starts from the opposite of the expected answer, so a probe that leaves the flag alone
    // fails. The -1 in renderLine does the same for the line number checked at the end.
    tc.spriteZeroOnLine = !c.hit;
    SpriteZeroProbe(tc);
    EXPECT_EQ(QuerySpriteZero(tc), c.hit);
    EXPECT_EQ(tc.PpuState.renderLine, c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpriteProbe, testing::Combine(testing::Values(0u, 1u), testing::ValuesIn(ProbeCases)),
                         [](const testing::TestParamInfo<std::tuple<uint32_t, ProbeCase>>& i) {
                             return std::string(std::get<1>(i.param).name) +
                                    (std::get<0>(i.param) ? "_Wide" : "_Plain");
                         });

// Both sprites leave nonzero bytes at pixel 40, while the background is 0. A probe that took
// sprite pixels for background would report a hit here.
TEST_P(Sprites, ProbeSeesOnlyTheBackgroundNotOtherSprites) {
    m.Sprite(0, 9, 1, 0, 40);
    m.Sprite(1, 9, 2, 0, 40);
    DrawOver(10, 0);
    EXPECT_FALSE(QuerySpriteZero(tc));
    EXPECT_EQ(m.Pixel(40), 17);
}

TEST_P(Sprites, QueryAfterSpritesAreDisabledReturnsTheLastProbe) {
    m.Sprite(0, 9, 1, 0, 40);
    DrawOver(10, 1);
    ASSERT_TRUE(QuerySpriteZero(tc));
    // Sprites off: the line draws no sprites and so runs no probe.
    tc.PpuState.control2 = ShowLeft;
    tc.PpuState.scanline = 30;
    DrawPictureLine(tc);
    tc.PpuState.scanline = 31;
    EXPECT_TRUE(QuerySpriteZero(tc));
    EXPECT_EQ(tc.PpuState.renderLine, 31);
    tc.PpuState.control2 = ShowLeft | SpritesOn;
    DrawOver(31, 1);
    EXPECT_FALSE(QuerySpriteZero(tc));
}

// ---- Compositing against a pixel-by-pixel account ------------------------------

// The routines' rules stated one pixel at a time.
void ReferenceLine(uint8_t* row, const uint8_t* ram, int line, bool wide) {
    struct Drawn {
        int index;
        // True if a front sprite of higher index is on the line. The scan runs from 63 down, so
        // `front` already holds those when a behind sprite is met.
        bool frontAbove;
    };
    std::vector<Drawn> front;
    std::vector<Drawn> behind;
    for (int i = 63; i >= 0; --i) {
        const int y = ram[i * 4];
        // States the 8x8 rule only: lines y + 1 to y + 8, and nothing at Y = 0. The caller must
        // therefore leave control1 at 0.
        if (!(y < line && line < y + 9) || y == 0) continue;
        if (ram[i * 4 + 2] & BehindBg)
            behind.push_back({i, !front.empty()});
        else
            front.push_back({i, false});
    }
    auto pixels = [&](int i, int k) {
        const uint8_t* e = ram + i * 4;
        const int r = (e[2] & FlipV) ? 7 - (line - e[0] - 1) : line - e[0] - 1;
        // A window of ChrBankTable holds 64 tiles of 16 bytes: tile 0x41 is found in window 1 at
        // offset 16. The high plane lies 8 bytes after the low one.
        const uint8_t* p = tc.ChrBankTable[e[1] >> 6] + (e[1] & 0x3F) * 16 + r;
        const int bit = (e[2] & FlipH) ? k : 7 - k;
        return static_cast<uint8_t>(16 + (e[2] & 3) * 4 + ((p[0] >> bit) & 1) + ((p[8] >> bit) & 1) * 2);
    };
    // Goes through the behind sprites from the lowest index up. Each fills pixels whose colour
    // bits are still 0, so the lowest index with an opaque pixel wins, and a transparent pixel
    // leaves only a palette entry that a later sprite may replace.
    for (auto it = behind.rbegin(); it != behind.rend(); ++it)
        for (int k = 0; k < 8; ++k) {
            uint8_t& b = row[ram[it->index * 4 + 3] + k];
            const uint8_t s = pixels(it->index, k);
            if ((b & 3) == 0)
                b = s;
            else if (wide && it->frontAbove && (s & 3) && static_cast<int8_t>(b) < 16)
                b |= 0x80;
        }
    // Front sprites are drawn in scan order, from high index to low, so the lowest index is
    // written last and stays on top. A marked pixel is passed over and keeps its mark in the
    // finished row.
    for (const Drawn& d : front)
        for (int k = 0; k < 8; ++k) {
            uint8_t& b = row[ram[d.index * 4 + 3] + k];
            const uint8_t s = pixels(d.index, k);
            if ((s & 3) && !(wide && (b & 0x80))) b = s;
        }
}

TEST_P(Sprites, RandomLinesMatchThePixelRules) {
    std::mt19937 rng(1234);
    for (int t = 0; t < 256; ++t) m.Tile(0, t, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()));
    for (int round = 0; round < 200; ++round) {
        uint8_t* ram = tc.PpuState.spriteRam;
        for (int i = 0; i < 256; ++i) ram[i] = static_cast<uint8_t>(rng());
        for (int i = 0; i < 64; ++i) ram[i * 4] = static_cast<uint8_t>(rng() % 12);  // crowd lines 1-19
        // The loops above write sprite memory directly, so this call is needed before drawing;
        // otherwise the line lists kept from the round before could still be used.
        SpriteMemoryWritten(tc);
        const int line = 1 + static_cast<int>(rng() % 18);
        tc.PpuState.scanline = line;
        uint8_t* row = tc.LineBuffer[line];
        // Background values stay within 0 to 15, so no byte starts out looking like a sprite pixel
        // or carrying the 0x80 mark.
        for (int i = 0; i < LineBufferWidth; ++i) row[i] = static_cast<uint8_t>(rng() % 16);
        uint8_t expected[LineBufferWidth];
        std::memcpy(expected, row, sizeof expected);
        // Works on a copy taken before the draw. The comparison covers the whole buffer, margins
        // included, so a stray write beside the picture fails too.
        ReferenceLine(expected + LineMargin, ram, line, Wide());
        RenderSpriteLine(tc);
        for (int i = 0; i < LineBufferWidth; ++i)
            ASSERT_EQ(row[i], expected[i]) << "round " << round << " byte " << i;
    }
}

// A whole-machine state brings its own sprite memory: the lines drawn after
// it is loaded show the sprites it holds, not those drawn before it.
TEST(SpriteState, ALoadedStateDrawsItsOwnSprites) {
    ConsolePtr console = MakeConsole();
    Console& c = *console;
    const std::vector<uint8_t> image = test::ReadFile(test::CartPath("picture_sprite"));
    ASSERT_TRUE(LoadImageMemory(c, image.data(), image.size()));
    for (int f = 0; f < 4; ++f) RunConsoleFrame(c);
    std::vector<uint8_t> state(ConsoleStateSize(c));
    ASSERT_TRUE(SaveConsoleState(c, state.data(), state.size(), 1));
    // Returns a copy, so that a picture can be compared after later frames have run. The pitch
    // counts 16-bit pixels, not bytes.
    const auto picture = [&c] {
        int pitch = 0;
        const uint16_t* p = ConsolePicture(c, &pitch);
        return std::vector<uint16_t>(p, p + 224 * pitch);
    };
    // This is the first frame after the save, and the frame run after the load must repeat it
    // exactly.
    RunConsoleFrame(c);
    const std::vector<uint16_t> before = picture();
    PpuRegisterWrite(c, 0, 0x2003);
    PpuRegisterWrite(c, 120, 0x2004);  // sprite 0 from line 51 down to 121
    RunConsoleFrame(c);
    // Makes sure that moving sprite 0 shows in the picture; without a visible change the final
    // comparison could pass even with stale sprites.
    ASSERT_NE(picture(), before);
    ASSERT_TRUE(LoadConsoleState(c, state.data(), state.size(), 1));
    RunConsoleFrame(c);
    EXPECT_EQ(picture(), before);
}

}  // namespace
