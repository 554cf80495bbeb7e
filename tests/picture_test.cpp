// Whole pictures: assembled cartridges draw through the picture unit, the
// generic frame runner renders and converts them, and selected pixels of the
// presented 320 x 240 screen are compared. A failing case leaves a PNG of
// the screen for a person to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "console/console.h"
#include "console/host.h"
#include "cpu/wide_loops.h"
#include "host/headless_host.h"
#include "host/screen.h"
#include "tests/harness.h"
#include "tests/test_console.h"
#include "video/display.h"
#include "video/frame.h"

namespace {

struct Probe {
    int x;       // picture pixel 0-255
    int line;    // picture line 8-231 (screen row = line)
    int colour;  // colour number 0-63
};

struct PictureCase {
    const char* cart;
    bool grey;  // the colours are the grey set's
    std::vector<Probe> probes;
    friend void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.cart; }
};

const PictureCase Cases[] = {
    {"picture_backdrop", false, {{0, 8, 0x21}, {255, 231, 0x21}, {128, 120, 0x21}}},
    {"picture_tiles",
     false,
     {
         {0, 16, 0x16}, {7, 23, 0x16},    // column 0: tile 1, palette 1
         {8, 16, 0x27}, {15, 20, 0x27},   // column 1: tile 2, palette 1
         {16, 16, 0x21}, {23, 23, 0x21},  // column 2: tile 3, palette 0
         {24, 16, 0x0F}, {31, 23, 0x0F},  // column 3: tile 0, the backdrop
         {40, 16, 0x01}, {0, 40, 0x01},   // tile 1 on palette 0 elsewhere
     }},
    {"picture_scroll", false, {{0, 50, 0x2A}, {3, 50, 0x2A}, {4, 50, 0x16}, {7, 50, 0x16}, {8, 50, 0x2A}}},
    {"picture_sprite",
     false,
     {
         {100, 51, 0x30}, {107, 58, 0x30},  // the sprite's first and last pixels
         {100, 50, 0x0F}, {108, 51, 0x0F}, {100, 59, 0x0F},
         {0, 81, 0x0F}, {7, 85, 0x0F},  // the clipped sprite at X 0
     }},
    {"picture_grey", true, {{0, 8, 0x16}, {200, 200, 0x16}}},
};

class Picture : public testing::TestWithParam<PictureCase> {
protected:
    void SetUp() override {
        test::UseHeadlessHost();
        BuildColourTables(tc);
    }
    void TearDown() override { test::DropHost(); }
};

TEST_P(Picture, PresentedPixels) {
    const PictureCase& c = GetParam();
    test::LoadCart(c.cart);
    const FrameRunner runner = FrameRunnerFor(tc.MapperNumber);
    for (int frame = 0; frame < 6; ++frame) runner(tc);

    bool ok = true;
    for (const Probe& p : c.probes) {
        const uint16_t expected = c.grey ? tc.GreyColours[p.colour] : tc.NormalColours[p.colour];
        const uint16_t actual = HostScreen.pixels[p.line][PictureLeft + p.x];
        EXPECT_EQ(actual, expected) << c.cart << " pixel " << p.x << " of line " << p.line;
        ok = ok && actual == expected;
    }
    // The borders stay black.
    for (const auto& [x, y] : {std::pair{0, 0}, {31, 120}, {288, 120}, {319, 239}, {160, 7}, {160, 232}}) {
        EXPECT_EQ(HostScreen.pixels[y][x], 0) << c.cart << " border at " << x << "," << y;
        ok = ok && HostScreen.pixels[y][x] == 0;
    }
    if (!ok) {
        const std::string png = testing::TempDir() + c.cart + ".png";
        std::vector<uint8_t> bytes;
        if (EncodeScreenPng(bytes)) test::WriteFile(png, bytes);
        ADD_FAILURE() << "the screen is in " << png;
    }
    ReleaseCartridgeMemory(tc);
}

INSTANTIATE_TEST_SUITE_P(Carts, Picture, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.cart); });

// The same frames through the plain loops give the same screen.
TEST(PictureLoops, PlainAndWideLoopsPresentTheSameScreen) {
    test::UseHeadlessHost();
    BuildColourTables(tc);
    std::vector<uint16_t> screens[2];
    for (uint32_t wide : {0u, 1u}) {
        tc.MmxAvailable = wide;
        test::LoadCart("picture_sprite");
        for (int frame = 0; frame < 6; ++frame) RunGenericFrame(tc);
        screens[wide].assign(PresentedScreen(), PresentedScreen() + ScreenWidth * ScreenHeight);
        ReleaseCartridgeMemory(tc);
    }
    tc.MmxAvailable = DetectMmx();
    test::DropHost();
    EXPECT_EQ(screens[0], screens[1]);
}


// Rows of background kept from frame to frame give way to the pattern
// memory a loaded state or snapshot brings back: the cartridge changes a
// tile once A is pressed and never again, so after a load only the loaded
// pattern memory can show the earlier picture.
TEST(PictureKeptRows, AStateOrSnapshotBringsBackItsPatterns) {
    test::TempDir dir;
    const std::filesystem::path image = dir / "pattern_ram.nes";
    test::WriteFile(image, test::ReadFile(test::CartPath("picture_pattern_ram")));
    ConsolePtr c = MakeConsole();
    ASSERT_TRUE(LoadImageFile(*c, image.string()));
    SetPictureLinesKept(*c, true);
    const auto picture = [&] {
        std::vector<uint8_t> rgb(PictureWidth * PictureLines * 3);
        ConsolePictureRgb(*c, rgb.data());
        return rgb;
    };
    RunConsoleFrames(*c, 10);
    const std::vector<uint8_t> before = picture();
    std::vector<uint8_t> state(ConsoleStateSize(*c));
    ASSERT_TRUE(SaveConsoleState(*c, state.data(), state.size(), 0));
    ASSERT_TRUE(SaveSnapshotFile(*c));

    const auto pressA = [&] {
        SetConsoleButtons(*c, 0x01, 0);
        RunConsoleFrames(*c, 3);
        SetConsoleButtons(*c, 0, 0);
        RunConsoleFrames(*c, 5);
    };
    pressA();
    ASSERT_NE(picture(), before) << "the tile never changed";
    ASSERT_TRUE(LoadConsoleState(*c, state.data(), state.size(), 0));
    RunConsoleFrames(*c, 3);
    EXPECT_EQ(picture(), before) << "after the state";

    pressA();
    ASSERT_NE(picture(), before);
    ASSERT_TRUE(LoadSnapshotFile(*c));
    RunConsoleFrames(*c, 3);
    EXPECT_EQ(picture(), before) << "after the snapshot";
}

}  // namespace
