// Host colours: the 5-6-5 and 5-5-5 conversions, the grey and emphasis sets,
// the per-line colour choice and the row conversion into the frame surface.
#include <gtest/gtest.h>

#include "tests/render_fixture.h"
#include "tests/test_console.h"

namespace {

// The red mask tells the two layouts apart: five bits from bit 10 for 5-5-5, or from bit 11 for
// 5-6-5. The tests store one in DisplayRedMask and then call BuildColourTables, which fills the
// tables they read.
constexpr uint32_t Mask555 = 0x7C00;
constexpr uint32_t Mask565 = 0xF800;

struct ColourCase {
    uint32_t redMask;
    int colour;
    uint16_t expected;
};

// Each component keeps its top five bits. For $DB2B00 these are 27, 5 and 0, so 5-6-5 gives 27 <<
// 11 | 5 << 6 = 0xD940 and 5-5-5 gives 27 << 10 | 5 << 5 = 0x6CA0.
TEST(DisplayColour, NormalColoursInBothFormats) {
    const ColourCase cases[] = {
        {Mask565, 0x30, 0xFFDF},  // white: green's lowest bit stays 0
        {Mask555, 0x30, 0x7FFF},
        {Mask565, 0x00, 0x7BCF},  // $7F7F7F: R = G = B = 15 in both
        {Mask555, 0x00, 0x3DEF},
        {Mask565, 0x16, 0xD940},  // $DB2B00: 27, 5, 0
        {Mask555, 0x16, 0x6CA0},
        {Mask565, 0x02, 0x0016},  // $0000B7: blue 22
        {Mask555, 0x0D, 0x0000},
        {0x0000, 0x30, 0xFFDF},  // any mask but $7C00 means 5-6-5
    };
    for (const ColourCase& c : cases) {
        tc.DisplayRedMask = c.redMask;
        BuildColourTables(tc);
        EXPECT_EQ(tc.NormalColours[c.colour], c.expected) << std::hex << "mask " << c.redMask << " colour " << c.colour;
    }
}

// Grey depends only on the palette row, the colour number's upper two bits: 0x00 to 0x0F share
// level 16 and 0x30 to 0x3F share level 31.
TEST(DisplayColour, GreyLevelsByPaletteRow) {
    tc.DisplayRedMask = Mask565;
    BuildColourTables(tc);
    const uint16_t levels565[4] = {0x8410, 0xB596, 0xE71C, 0xFFDF};  // 16, 22, 28, 31
    for (int i = 0; i < 64; ++i) EXPECT_EQ(tc.GreyColours[i], levels565[i >> 4]) << i;
    tc.DisplayRedMask = Mask555;
    BuildColourTables(tc);
    EXPECT_EQ(tc.GreyColours[0x0F], 16 << 10 | 16 << 5 | 16);
    EXPECT_EQ(tc.GreyColours[0x30], 0x7FFF);
}

// The set number is a bit mask: 1 raises blue, 2 green, 4 red. A raised component v becomes (17v +
// 93) / 20 and any other 17v / 20, both rounded down, so 31 is a fixed point of the raising
// formula.
TEST(DisplayColour, EmphasisRaisesItsComponentsAndDimsTheOthers) {
    tc.DisplayRedMask = Mask565;
    BuildColourTables(tc);
    // White (31 each): emphasised stays 31, the others fall to 17 x 31 / 20 = 26.
    EXPECT_EQ(tc.EmphasisColours[1][0x20], 26 << 11 | 26 << 6 | 31);  // blue
    EXPECT_EQ(tc.EmphasisColours[2][0x20], 26 << 11 | 31 << 6 | 26);  // green
    EXPECT_EQ(tc.EmphasisColours[4][0x20], 31 << 11 | 26 << 6 | 26);  // red
    EXPECT_EQ(tc.EmphasisColours[7][0x20], 0xFFDF);
    // $0000B7: blue 22 rises to (17 x 22 + 93) / 20 = 23; black rises to 4.
    EXPECT_EQ(tc.EmphasisColours[1][0x02], 23);
    // Set 3 raises blue and green together, so green goes from 0 to 93 / 20 = 4 while red stays 0.
    EXPECT_EQ(tc.EmphasisColours[3][0x02], 4 << 6 | 23);
    // $DB2B00 (27, 5, 0) under blue: 22, 4, 4.
    EXPECT_EQ(tc.EmphasisColours[1][0x16], 22 << 11 | 4 << 6 | 4);
}

class LineColourTest : public testing::Test {
protected:
    // m is already constructed when this body runs, so the palette bytes can be written here. The
    // line colours are not built yet; each test does that after choosing control2.
    LineColourTest() {
        tc.DisplayRedMask = Mask565;
        BuildColourTables(tc);
        for (int i = 0; i < 32; ++i) m.Palette(i, static_cast<uint8_t>(i + 0x10));
        for (int i = 0; i < 32; i += 4) m.Palette(i, 0x21);  // the shared backdrop
    }
    test::RenderMachine m;
};

// Bit 0 of control2 selects grey and overrides emphasis; otherwise bits 5 to 7 are the emphasis
// set number, as in 0x48 >> 5 = 2. Bit 3 is on in every case, so entry 0 is not blacked out.
TEST_F(LineColourTest, PicksTheSetFromControl2) {
    struct {
        uint8_t control2;
        const uint16_t* set;
    } const cases[] = {
        {0x08, tc.NormalColours},       {0x09, tc.GreyColours},         {0x28, tc.EmphasisColours[1]},
        {0x48, tc.EmphasisColours[2]},  {0xE8, tc.EmphasisColours[7]},  {0x29, tc.GreyColours},  // monochrome wins
        {0xE9, tc.GreyColours},
    };
    for (const auto& c : cases) {
        tc.PpuState.control2 = c.control2;
        BuildLineColours(tc);
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ(tc.LineColours[i], c.set[tc.PpuState.videoMemory[0x3F00 + i]]) << std::hex << int(c.control2) << " " << i;
    }
}

TEST_F(LineColourTest, BackgroundOffBlacksOutEntry0Only) {
    tc.PpuState.control2 = 0x10;
    BuildLineColours(tc);
    EXPECT_EQ(tc.LineColours[0], 0);
    // Shows that the backdrop colour is not black itself, without which the check on entry 0 would
    // prove nothing.
    EXPECT_NE(tc.NormalColours[0x21], 0);
    for (int i = 4; i < 32; i += 4) EXPECT_EQ(tc.LineColours[i], tc.NormalColours[0x21]) << i;
    EXPECT_EQ(tc.LineColours[17], tc.NormalColours[17 + 0x10]);
    tc.PpuState.control2 = 0x01;  // grey, background off: still black
    BuildLineColours(tc);
    EXPECT_EQ(tc.LineColours[0], 0);
}

TEST_F(LineColourTest, PaletteBytesBeyond63UseTheirLowSixBits) {
    // A restored snapshot can hold any byte in the palette area.
    m.Palette(1, 0xF0);
    tc.PpuState.control2 = 0x08;
    BuildLineColours(tc);
    EXPECT_EQ(tc.LineColours[1], tc.NormalColours[0x30]);
}

// Each step changes one input and refreshes, so an input that RefreshLineColours failed to notice
// would leave an old colour behind.
TEST_F(LineColourTest, RefreshFollowsEveryPaletteMaskAndFormatChange) {
    tc.PpuState.control2 = 0x08;
    RefreshLineColours(tc);
    EXPECT_EQ(tc.LineColours[1], tc.NormalColours[0x11]);
    m.Palette(1, 0x2A);  // straight into the palette bytes
    RefreshLineColours(tc);
    EXPECT_EQ(tc.LineColours[1], tc.NormalColours[0x2A]);
    // The last of the 32 bytes, to show that the check for changes reaches the end of the palette.
    m.Palette(31, 0x05);
    RefreshLineColours(tc);
    EXPECT_EQ(tc.LineColours[31], tc.NormalColours[0x05]);
    tc.PpuState.control2 = 0x09;  // grey
    RefreshLineColours(tc);
    EXPECT_EQ(tc.LineColours[1], tc.GreyColours[0x2A]);
    tc.PpuState.control2 = 0x00;  // background off: black backdrop
    RefreshLineColours(tc);
    EXPECT_EQ(tc.LineColours[0], 0);
    tc.PpuState.control2 = 0x08;
    RefreshLineColours(tc);
    EXPECT_EQ(tc.LineColours[0], tc.NormalColours[0x21]);
    tc.DisplayRedMask = Mask555;  // new colour tables, same palette and mask
    BuildColourTables(tc);
    RefreshLineColours(tc);
    EXPECT_EQ(tc.LineColours[1], tc.NormalColours[0x2A]);
    EXPECT_EQ(tc.LineColours[0x20 - 1], tc.NormalColours[0x05]);
    // tc outlives this test, so the tables go back to 5-6-5.
    tc.DisplayRedMask = Mask565;
    BuildColourTables(tc);
}

TEST_F(LineColourTest, ConvertLineLooksUpBits0To4IntoTheDisplayRow) {
    for (int i = 0; i < 32; ++i) tc.LineColours[i] = static_cast<uint16_t>(0x1000 + i);
    tc.PpuState.scanline = 50;
    uint8_t* row = m.Row();
    for (int x = 0; x < 256; ++x) row[x] = static_cast<uint8_t>(x);
    // Bits above the low five must not reach the lookup: 0x81 & 31 = 1, and 0x7F & 31 = 31.
    row[0] = 0x81;  // priority mark on background colour 1
    row[255] = 0x7F;
    LockFrameSurface(tc);
    AdvanceDisplayRow(tc);
    AdvanceDisplayRow(tc);
    std::memset(tc.FrameSurface, 0, sizeof tc.FrameSurface);
    ConvertLine(tc);
    EXPECT_EQ(tc.FrameSurface[2][0], 0x1001);
    for (int x = 1; x < 255; ++x) ASSERT_EQ(tc.FrameSurface[2][x], 0x1000 + (x & 31)) << x;
    EXPECT_EQ(tc.FrameSurface[2][255], 0x1000 + 31);
    EXPECT_EQ(tc.FrameSurface[1][5], 0) << "other rows untouched";
    EXPECT_EQ(tc.FrameSurface[3][5], 0);
    // Locking again returns the display row to 0.
    LockFrameSurface(tc);
    ConvertLine(tc);
    EXPECT_EQ(tc.FrameSurface[0][5], 0x1005);
}

TEST_F(LineColourTest, EveryConversionAgreesOnEveryPixelByte) {
    // Colours whose low and high bytes both differ from entry to entry.
    for (int i = 0; i < 32; ++i) tc.LineColours[i] = static_cast<uint16_t>(0x8421 + i * 0x0B3D);
    tc.PpuState.scanline = 20;
    uint8_t* row = m.Row();
    for (int x = 0; x < 256; ++x) row[x] = static_cast<uint8_t>(x * 7 + 3);  // every byte value once
    const int saved = tc.LineConversion;
    // Only the ways this processor can run.
    for (int way = ConversionPlain; way <= BestLineConversion(); ++way) {
        tc.LineConversion = way;
        // Cleared for each way, so pixels left by the previous conversion cannot pass for new
        // ones.
        std::memset(tc.FrameSurface, 0, sizeof tc.FrameSurface);
        LockFrameSurface(tc);
        ConvertLine(tc);
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(tc.FrameSurface[0][x], tc.LineColours[row[x] & 31]) << "way " << way << " x " << x;
    }
    tc.LineConversion = saved;
}

TEST_F(LineColourTest, DisplayRowStopsAtTheSurfaceEnd) {
    tc.PpuState.scanline = 0;
    LockFrameSurface(tc);
    // Five steps more than the surface has rows, so ConvertLine is called with no row left to
    // write.
    for (int i = 0; i < FrameSurfaceHeight + 5; ++i) AdvanceDisplayRow(tc);
    ConvertLine(tc);  // nothing to write past row 239
    SUCCEED();
}

const uint16_t* presented;
int presentedPitch;
int presentCount;
// The hook is a plain function with no context argument, so what it receives is kept in the
// variables above.
void CapturePresent(const uint16_t* picture, int pitch) {
    presented = picture;
    presentedPitch = pitch;
    ++presentCount;
}

TEST(DisplayPresent, HandsTheSurfaceToTheHookWhenOneIsSet) {
    presentCount = 0;
    SetTestPresent(nullptr);
    PresentFrame(tc);
    EXPECT_EQ(presentCount, 0);
    SetTestPresent(CapturePresent);
    PresentFrame(tc);
    SetTestPresent(nullptr);
    EXPECT_EQ(presentCount, 1);
    // The hook gets the surface itself, not a copy, and the pitch counts pixels rather than bytes.
    EXPECT_EQ(presented, &tc.FrameSurface[0][0]);
    EXPECT_EQ(presentedPitch, FrameSurfaceWidth);
}

}  // namespace
