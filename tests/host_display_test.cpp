// The headless backend, installed as the program installs it: where a
// presented frame lands on the 320 x 240 screen, the pixel format it
// reports, and PNG snapshots of the screen.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/headless_host.h"
#include "host/screen.h"
#include "tests/harness.h"
#include "tests/test_console.h"
#include "video/display.h"
#include "video/line_buffer.h"
#include "video/ppu.h"

namespace {

// The screen as PNG, written the way the program writes it.
bool WritePng(const std::string& path) {
    std::vector<uint8_t> bytes;
    return EncodeScreenPng(bytes) && WriteOutputFile(tc, path, bytes);
}

// Every picture pixel distinct and never $FFFF, the mark of the unshown rows.
uint16_t Pattern(int x, int y) { return static_cast<uint16_t>((y << 8) | x); }
constexpr uint16_t UnshownMark = 0xFFFF;

class HeadlessDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        // Left-over pixels from earlier tests must not pass for a border.
        std::memset(HostScreen.pixels, 0xAB, sizeof HostScreen.pixels);
        test::UseHeadlessHost();
    }
    void TearDown() override { test::DropHost(); }

    static void FillSurface() {
        for (int y = 0; y < FrameSurfaceHeight; ++y)
            for (int x = 0; x < FrameSurfaceWidth; ++x)
                tc.FrameSurface[y][x] = y < ShownLines ? Pattern(x, y) : UnshownMark;
    }

    // The picture at (32, 8), black everywhere else; reports the first misfit.
    static void ExpectPictureInBlackBorder() {
        for (int y = 0; y < ScreenHeight; ++y) {
            for (int x = 0; x < ScreenWidth; ++x) {
                const bool inside = x >= PictureLeft && x < PictureLeft + FrameSurfaceWidth && y >= PictureTop &&
                                    y < PictureTop + ShownLines;
                const uint16_t expected = inside ? Pattern(x - PictureLeft, y - PictureTop) : 0;
                ASSERT_EQ(HostScreen.pixels[y][x], expected) << "at (" << x << ", " << y << ")";
            }
        }
    }
};

TEST_F(HeadlessDisplay, PresentedFrameSitsAtItsPlaceInABlackBorder) {
    FillSurface();
    const uint64_t before = HostScreen.presentedFrames;
    LockFrameSurface(tc);
    PresentFrame(tc);
    EXPECT_EQ(HostScreen.presentedFrames, before + 1);
    ExpectPictureInBlackBorder();
}

TEST_F(HeadlessDisplay, ConvertedRowsGoStraightOntoTheScreen) {
    // Line 8 + r shows pixel x as colour (r + x) & 31; the surface keeps its
    // mark, since the rows go to the screen, and the rows a runner converts
    // past the shown 224 never reach the border.
    for (int i = 0; i < 32; ++i) tc.LineColours[i] = static_cast<uint16_t>(0x1000 + i);
    for (int line = 0; line < LineBufferRows; ++line)
        for (int x = 0; x < LinePixels; ++x)
            tc.LineBuffer[line][LineMargin + x] = static_cast<uint8_t>((line - 8 + x) & 31);
    std::memset(tc.FrameSurface, 0xFF, sizeof tc.FrameSurface);
    const uint64_t before = HostScreen.presentedFrames;
    const int savedLine = tc.PpuState.scanline;
    LockFrameSurface(tc);
    for (int r = 0; r < FrameSurfaceHeight; ++r) {
        tc.PpuState.scanline = std::min(8 + r, LineBufferRows - 1);
        ConvertLine(tc);
        AdvanceDisplayRow(tc);
    }
    tc.PpuState.scanline = savedLine;
    for (int r = 0; r < ShownLines; ++r)
        for (int x = 0; x < FrameSurfaceWidth; ++x)
            ASSERT_EQ(HostScreen.pixels[PictureTop + r][PictureLeft + x], 0x1000 + ((r + x) & 31))
                << "row " << r << " x " << x << ", before presenting";
    PresentFrame(tc);
    EXPECT_EQ(HostScreen.presentedFrames, before + 1);
    for (int y = PictureTop + ShownLines; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) ASSERT_EQ(HostScreen.pixels[y][x], 0) << "border at " << x << ", " << y;
    for (int r = 0; r < ShownLines; ++r) ASSERT_EQ(tc.FrameSurface[r][0], 0xFFFF) << "surface row " << r;

    // Once the host is gone the rows go to the surface again.
    test::DropHost();
    LockFrameSurface(tc);
    tc.PpuState.scanline = 8;
    ConvertLine(tc);
    tc.PpuState.scanline = savedLine;
    EXPECT_EQ(tc.FrameSurface[0][1], 0x1001);
}

TEST_F(HeadlessDisplay, PresentHookFollowsThePitch) {
    // Rows 300 pixels apart: the 44 pixels between rows must not show.
    constexpr int Pitch = 300;
    std::vector<uint16_t> picture(static_cast<size_t>(Pitch) * ShownLines, UnshownMark);
    for (int y = 0; y < ShownLines; ++y)
        for (int x = 0; x < FrameSurfaceWidth; ++x) picture[y * Pitch + x] = Pattern(x, y);
    HeadlessHost.present(picture.data(), Pitch);
    ExpectPictureInBlackBorder();
}

TEST_F(HeadlessDisplay, ClearDisplayBlacksThePicture) {
    FillSurface();
    LockFrameSurface(tc);
    PresentFrame(tc);
    ASSERT_NE(HeadlessHost.clearDisplay, nullptr);
    HeadlessHost.clearDisplay();
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x) ASSERT_EQ(HostScreen.pixels[y][x], 0) << "at (" << x << ", " << y << ")";
}

TEST_F(HeadlessDisplay, ClosedHostNoLongerTakesFrames) {
    test::DropHost();
    test::DropHost();
    FillSurface();
    const uint64_t before = HostScreen.presentedFrames;
    LockFrameSurface(tc);
    PresentFrame(tc);
    EXPECT_EQ(HostScreen.presentedFrames, before);
    EXPECT_EQ(HostScreen.pixels[PictureTop][PictureLeft + 1], 0);
}

struct ReportedFormat {
    PixelFormat format;
    uint32_t redMask;
    uint16_t white;  // colour $30 ($FFFFFF) in the colour tables
};

// The colour tables follow the reported mask, so the screen and the picture
// agree on the layout; opening the headless backend reports 5-6-5 whatever
// was reported before.
TEST(HeadlessDisplayFormat, ColourTablesFollowTheReportedFormat) {
    const ReportedFormat cases[] = {
        {PixelFormat::Rgb565, 0xF800, 0xFFDF},
        {PixelFormat::Rgb555, 0x7C00, 0x7FFF},
    };
    for (const ReportedFormat& c : cases) {
        SetScreenFormat(c.format);
        EXPECT_EQ(HostScreen.format, c.format);
        SetConsoleHost(tc, &HeadlessHost);
        EXPECT_EQ(tc.DisplayRedMask, c.redMask);
        EXPECT_EQ(tc.NormalColours[0x30], c.white) << std::hex << c.redMask;
        SetConsoleHost(tc, nullptr);
    }
    ASSERT_EQ(HostScreen.format, PixelFormat::Rgb555);
    test::UseHeadlessHost();
    EXPECT_EQ(HostScreen.format, PixelFormat::Rgb565);  // the default
    EXPECT_EQ(tc.DisplayRedMask, 0xF800u);
    test::DropHost();
}

// --- PNG snapshots ---------------------------------------------------------

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb&) const = default;
};

struct DecodedPng {
    bool ok = false;
    uint32_t width = 0, height = 0, format = 0;
    std::vector<uint8_t> rgb;
    Rgb At(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

DecodedPng ReadPng(const std::filesystem::path& path) {
    DecodedPng out;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
    out.width = image.width;
    out.height = image.height;
    out.format = image.format;  // as stored in the file
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    out.ok = png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
    return out;
}

struct PixelCase {
    int x, y;
    uint16_t pixel;
    Rgb expected;
};

struct FormatCase {
    PixelFormat format;
    std::vector<PixelCase> pixels;
    friend void PrintTo(const FormatCase& c, std::ostream* os) {
        *os << (c.format == PixelFormat::Rgb555 ? "5-5-5" : "5-6-5");
    }
};

// 5-bit levels widen as (c << 3) | (c >> 2), 6-bit ones as (c << 2) | (c >> 4):
// full scale stays 255, level 15 gives 123, 6-bit level 30 gives 121.
const FormatCase FormatCases[] = {
    {PixelFormat::Rgb565,
     {
         {PictureLeft, PictureTop, 0xFFFF, {255, 255, 255}},
         {PictureLeft + 1, PictureTop, 0xF800, {255, 0, 0}},
         {PictureLeft + 2, PictureTop, 0x07E0, {0, 255, 0}},
         {319, 239, 0x001F, {0, 0, 255}},
         {100, 100, 0xFFDF, {255, 251, 255}},  // colour $30 on 5-6-5
         {287, 231, (15 << 11) | (30 << 5) | 15, {123, 121, 123}},
     }},
    {PixelFormat::Rgb555,
     {
         {PictureLeft, PictureTop, 0x7FFF, {255, 255, 255}},
         {PictureLeft + 1, PictureTop, 0x7C00, {255, 0, 0}},
         {PictureLeft + 2, PictureTop, 0x03E0, {0, 255, 0}},
         {319, 239, 0x001F, {0, 0, 255}},
         {287, 231, (15 << 10) | (15 << 5) | 15, {123, 123, 123}},
     }},
};

class PngSnapshot : public ::testing::TestWithParam<FormatCase> {
protected:
    void TearDown() override { test::DropHost(); }
};

TEST_P(PngSnapshot, RoundTripKeepsSizeAndColours) {
    const FormatCase& c = GetParam();
    // The screen is black after opening; the format is the case's.
    test::UseHeadlessHost();
    SetScreenFormat(c.format);
    for (const PixelCase& p : c.pixels) HostScreen.pixels[p.y][p.x] = p.pixel;

    test::TempDir dir;
    const auto path = dir / "screen.png";
    ASSERT_TRUE(WritePng(path.string()));

    const DecodedPng png = ReadPng(path);
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.width, 320u);
    EXPECT_EQ(png.height, 240u);
    EXPECT_EQ(png.format, static_cast<uint32_t>(PNG_FORMAT_RGB));  // 8-bit RGB, no alpha
    EXPECT_EQ(png.At(0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(png.At(PictureLeft + 3, PictureTop), (Rgb{0, 0, 0}));
    for (const PixelCase& p : c.pixels)
        EXPECT_EQ(png.At(p.x, p.y), p.expected) << "at (" << p.x << ", " << p.y << ")";
}

INSTANTIATE_TEST_SUITE_P(Formats, PngSnapshot, ::testing::ValuesIn(FormatCases));

TEST(PngSnapshotFailure, UnwritablePathsFailCleanly) {
    test::UseHeadlessHost();
    test::TempDir dir;
    const auto missingDir = dir / "no-such-dir" / "screen.png";
    EXPECT_FALSE(WritePng(missingDir.string()));
    EXPECT_FALSE(std::filesystem::exists(missingDir));
    // A directory cannot be opened for writing.
    EXPECT_FALSE(WritePng(dir.path().string()));
    // Opens, but every write fails: the error surfaces while encoding or on close.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_FALSE(WritePng("/dev/full"));
    }
    test::DropHost();
}

}  // namespace
