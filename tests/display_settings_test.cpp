// The desktop program's picture: the window's scale and the picture's place
// in it, palettes given through the face and read from files, the notice
// font, and start-up boxes that name the file and the reason.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/overlay.h"
#include "host/picture_placement.h"
#include "host/screen.h"
#include "shell/user_files.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Square pixels give a picture 256 wide per step; otherwise the width grows by 8 / 7. Cropping
// cuts the height per step from 224 lines to 208.
PictureShape Shape(bool square, bool crop) {
    HostSettings settings;
    settings.squarePixels = square;
    settings.cropOverscan = crop;
    return ShapeOf(settings);
}

// The decorations come off the screen first, then the tighter direction decides. For the netbook,
// (1024 - 8) / 256 gives 3 and (600 - 40) / 224 gives 2, so the scale is 2. The result stays
// between 1 and 8, even when the space left is negative.
TEST(WindowScale, TheLargestWholeScaleThatFitsTheUsableScreen) {
    const struct {
        const char* what;
        int width, height, decorationWidth, decorationHeight;
        bool square, crop;
        // A request of 0 means the scale is worked out from the screen. Any other request is taken
        // even if it does not fit, as 5 on the netbook, but is still held to 8.
        int requested, scale;
    } cases[] = {
        {"1024 x 600 netbook", 1024, 600, 8, 40, true, false, 0, 2},
        {"1366 x 768 less a panel", 1366, 740, 0, 30, true, false, 0, 3},
        {"1920 x 1080 less a panel", 1920, 1050, 0, 30, true, false, 0, 4},
        {"4K, at most 8", 3840, 2160, 0, 30, true, false, 0, 8},
        {"8:7 pixels are wider", 1024, 600, 0, 0, false, false, 0, 2},
        {"8:7 limited by the width", 880, 2000, 0, 0, false, false, 0, 3},
        {"cropped lines fit more often", 1366, 768, 0, 40, true, true, 0, 3},
        {"a screen smaller than the picture", 200, 150, 8, 40, true, false, 0, 1},
        {"decorations larger than the screen", 300, 300, 400, 400, true, false, 0, 1},
        {"a scale asked for", 1024, 600, 8, 40, true, false, 5, 5},
        {"a scale asked for, at most 8", 1024, 600, 8, 40, true, false, 12, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WindowScaleFor(c.width, c.height, c.decorationWidth, c.decorationHeight, Shape(c.square, c.crop),
                                 c.requested),
                  c.scale);
    }
}

TEST(WindowScale, SizesOfAScale) {
    EXPECT_EQ(ScaledSize(Shape(true, false), 3).width, 768);
    EXPECT_EQ(ScaledSize(Shape(true, false), 3).height, 672);
    // The widening applies to the scaled width and the fraction is dropped: 585.14 becomes 585.
    // Rounding 256 * 8 / 7 to 292 before scaling would give 584.
    EXPECT_EQ(ScaledSize(Shape(false, false), 2).width, 585);  // 512 * 8 / 7
    EXPECT_EQ(ScaledSize(Shape(true, true), 2).height, 416);
}

// With whole steps the largest multiple that fits is centred: 800 x 700 holds 768 x 672, leaving
// margins of 16 and 14. Without them, or when not even one step fits, the picture is fitted to the
// tighter side: 200 wide gives 200 * 224 / 256 = 175 high, and the odd margin (200 - 175) / 2
// rounds down to 12. An empty area gives an empty rectangle.
TEST(PicturePlace, WholeStepsCentredOrFittedWithTheAspectKept) {
    const struct {
        const char* what;
        int width, height;
        bool square, wholeSteps;
        PictureRect place;
    } cases[] = {
        {"exactly three times", 768, 672, true, true, {0, 0, 768, 672}},
        {"three times with bars", 800, 700, true, true, {16, 14, 768, 672}},
        {"filled when not whole", 800, 700, true, false, {0, 0, 800, 700}},
        {"letterboxed when not whole", 800, 800, true, false, {0, 50, 800, 700}},
        {"once with bars", 300, 300, true, true, {22, 38, 256, 224}},
        {"smaller than once: fitted", 200, 200, true, true, {0, 12, 200, 175}},
        {"8:7 four times", 1171, 896, false, true, {0, 0, 1170, 896}},
        {"8:7 fitted", 1200, 896, false, false, {15, 0, 1170, 896}},
        {"nothing to show on", 0, 0, true, true, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureRect r = PlacePicture(c.width, c.height, Shape(c.square, false), c.wholeSteps);
        EXPECT_EQ(r.x, c.place.x);
        EXPECT_EQ(r.y, c.place.y);
        EXPECT_EQ(r.width, c.place.width);
        EXPECT_EQ(r.height, c.place.height);
    }
}

// The colours a line shows with palette entries 0-31 holding colour numbers
// `first` to `first + 31`, as 5-bit components.
std::vector<int> Shown(const Console& c, int first, uint8_t mask) {
    uint8_t palette[32];
    // A line has only 32 entries, so covering all 64 colours takes two calls, with `first` 0 and
    // 32.
    for (int i = 0; i < 32; ++i) palette[i] = static_cast<uint8_t>(first + i);
    uint16_t colours[32];
    ConsoleLineColours(c, palette, mask, colours);
    std::vector<int> out;
    for (uint16_t colour : colours) {
        uint8_t rgb[3];
        HostColourRgb(c, colour, rgb);
        // Cutting to five bits lets the result be compared with Given, whatever the host format
        // does with the lower bits.
        for (uint8_t v : rgb) out.push_back(v >> 3);
    }
    return out;
}

// Colours of emphasis set `set`, number `first` on, from `rgb` (64 per set).
std::vector<int> Given(const Bytes& rgb, int set, int first) {
    std::vector<int> out;
    // Three bytes per colour and 64 colours per set: set 2 from colour 32 starts at byte 3 * (128
    // + 32) = 480.
    for (int i = 0; i < 32; ++i)
        for (int k = 0; k < 3; ++k) out.push_back(rgb[3 * (64 * set + first + i) + k] >> 3);
    return out;
}

// Every colour of every set different: set * 64 + number spread over R G B.
Bytes Palette(int colours) {
    Bytes rgb(3 * static_cast<size_t>(colours));
    for (int i = 0; i < colours; ++i) {
        // The colours stay distinct after the cut to five bits: red then holds the number modulo
        // 32, green tells the halves of a set apart, and the top three bits of blue hold the set.
        // Colour 65, for example, is 8, 190, 36.
        rgb[3 * i] = static_cast<uint8_t>(i * 8);
        rgb[3 * i + 1] = static_cast<uint8_t>(255 - i);
        rgb[3 * i + 2] = static_cast<uint8_t>((i >> 6) * 32 + (i & 7) * 4);
    }
    return rgb;
}

// Bit 0 is clear, so no grey, and bit 3 is set, so entry 0 shows its colour instead of black.
constexpr uint8_t Background = 0x1E;  // background and sprites on, no emphasis
constexpr uint8_t RedEmphasis = Background | 0x20;

TEST(Palette, SixtyFourColoursReplaceTheBuiltInOnesAndDeriveTheEmphasis) {
    ConsolePtr c = MakeConsole();
    SetConsoleHost(*c, nullptr);
    // Taken before the palette is replaced, to compare with after the built-in colours are
    // restored.
    const std::vector<int> builtIn = Shown(*c, 0, Background), builtInRed = Shown(*c, 0, RedEmphasis);
    const Bytes rgb = Palette(64);
    ASSERT_TRUE(SetConsolePalette(*c, rgb.data(), 64));
    EXPECT_EQ(Shown(*c, 0, Background), Given(rgb, 0, 0));
    EXPECT_EQ(Shown(*c, 32, Background), Given(rgb, 0, 32));
    // The emphasised colours must differ both from the plain given ones and from the built-in
    // emphasised ones. The second check would catch emphasis tables left over from the old
    // palette.
    const std::vector<int> red = Shown(*c, 0, RedEmphasis);
    EXPECT_NE(red, Given(rgb, 0, 0)) << "emphasis derived from the given colours";
    EXPECT_NE(red, builtInRed);
    // Kept when the host changes and when an image is loaded.
    SetConsoleHost(*c, nullptr);
    EXPECT_EQ(Shown(*c, 0, Background), Given(rgb, 0, 0));
    ASSERT_TRUE(LoadImageFile(*c, test::CartPath("program_probe")));
    EXPECT_EQ(Shown(*c, 0, Background), Given(rgb, 0, 0));
    // A null pointer with a count of 0 brings back the built-in palette, including its emphasis.
    ASSERT_TRUE(SetConsolePalette(*c, nullptr, 0));
    EXPECT_EQ(Shown(*c, 0, Background), builtIn);
    EXPECT_EQ(Shown(*c, 0, RedEmphasis), builtInRed);
}

// With 512 colours nothing is derived: each of the eight emphasis sets is shown as given, 64
// colours at a time.
TEST(Palette, FiveHundredTwelveColoursGiveEachEmphasisSet) {
    ConsolePtr c = MakeConsole();
    SetConsoleHost(*c, nullptr);
    const Bytes rgb = Palette(512);
    ASSERT_TRUE(SetConsolePalette(*c, rgb.data(), 512));
    for (int set = 0; set < 8; ++set) {
        SCOPED_TRACE(set);
        // The set number goes into bits 5 to 7, so set 7 gives 0xFE.
        const uint8_t mask = static_cast<uint8_t>(Background | set << 5);
        EXPECT_EQ(Shown(*c, 0, mask), Given(rgb, set, 0));
        EXPECT_EQ(Shown(*c, 32, mask), Given(rgb, set, 32));
    }
}

TEST(Palette, OtherCountsAreRefusedAndChangeNothing) {
    ConsolePtr c = MakeConsole();
    SetConsoleHost(*c, nullptr);
    const std::vector<int> before = Shown(*c, 0, Background);
    const Bytes rgb = Palette(512);
    // Being a multiple of 64 is not enough, as 128 shows. The buffer holds 512 colours, so 513 has
    // to be refused before the data is read.
    for (size_t count : {1, 63, 65, 128, 511, 513}) {
        SCOPED_TRACE(count);
        EXPECT_FALSE(SetConsolePalette(*c, rgb.data(), count));
        EXPECT_EQ(Shown(*c, 0, Background), before);
    }
}

TEST(PaletteFile, SixtyFourOrFiveHundredTwelveColoursLoadAnythingElseIsRefusedWithTheReason) {
    test::TempDir dir;
    const struct {
        const char* what;
        size_t size;
        bool loads;
    } cases[] = {
        {"64 colours", 192, true},    {"512 colours", 1536, true}, {"empty", 0, false},
        {"a byte short", 191, false}, {"a byte more", 193, false}, {"between", 1535, false},
        {"too long", 1537, false},    {"far too long", 100000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ConsolePtr console = MakeConsole();
        SetConsoleHost(*console, nullptr);
        const std::vector<int> before = Shown(*console, 0, Background);
        const fs::path path = dir / (std::to_string(c.size) + ".pal");
        // Rounded up to whole colours and then trimmed to the exact byte count: 191 bytes come
        // from 64 colours with the last byte cut off.
        const Bytes rgb = Palette(static_cast<int>((c.size + 2) / 3));
        test::WriteFile(path, Bytes(rgb.begin(), rgb.begin() + static_cast<ptrdiff_t>(c.size)));
        std::string error;
        EXPECT_EQ(LoadPaletteFile(*console, path.string(), &error), c.loads) << error;
        if (c.loads) {
            // Set 0 comes first in both layouts, so the same check serves for 192 and 1536 bytes.
            EXPECT_EQ(Shown(*console, 0, Background), Given(rgb, 0, 0));
        } else {
            EXPECT_EQ(Shown(*console, 0, Background), before);
            // rfind from position 0 tests for a prefix: the message has to begin with the path.
            EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
            // Larger files are refused before they are read.
            const std::string said = c.size <= 1536 ? std::to_string(c.size) + " bytes" : "1536 bytes";
            EXPECT_NE(error.find(said), std::string::npos) << error;
        }
    }
    ConsolePtr console = MakeConsole();
    std::string error;
    EXPECT_FALSE(LoadPaletteFile(*console, (dir / "absent.pal").string(), &error));
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    // A directory is refused too; here only the path is required in the message, not a particular
    // reason.
    EXPECT_FALSE(LoadPaletteFile(*console, dir.path().string(), &error));
    EXPECT_NE(error.find(dir.path().string()), std::string::npos) << error;
}

// The screen with `text` over it.
std::vector<uint16_t> Composed(const char* text, int raised = 0) {
    // Static storage starts as zeros, so the overlay is composed over a black screen and any other
    // pixel comes from the notice.
    static uint16_t black[ScreenHeight * ScreenWidth];
    OverlayRecord overlay{};
    SetOverlayText(overlay, text);
    SetOverlayRaised(overlay, raised);
    std::vector<uint16_t> out(ScreenWidth * ScreenHeight);
    ComposeOverlay(overlay, black, out.data());
    return out;
}

// Each character is drawn alone at the same place, so two equal pictures mean two equal glyphs.
// Each is compared with the blank and with all the earlier ones.
TEST(NoticeFont, SmallLettersAndEveryPrintableCharacterHaveTheirOwnGlyph) {
    EXPECT_NE(Composed("smwstomp-001.png"), Composed("SMWSTOMP-001.PNG"));
    const std::vector<uint16_t> blank = Composed(" ");
    std::vector<std::vector<uint16_t>> seen;
    // Stopping at '~' (126) leaves room for the last increment to 127, which still fits a signed
    // char.
    for (char ch = '!'; ch <= '~'; ++ch) {
        const char text[2] = {ch, 0};
        const std::vector<uint16_t> shown = Composed(text);
        EXPECT_NE(shown, blank) << "no glyph for " << ch;
        for (const auto& other : seen) EXPECT_NE(shown, other) << "the glyph of " << ch << " is another's";
        seen.push_back(shown);
    }
    // 0x7F lies just past the printable range and shows the same as a space.
    EXPECT_EQ(Composed("\x7f"), blank);
}

TEST(NoticeFont, ARaisedBandStaysInACroppedPicture) {
    // These letters have descenders, so they reach lower in the band than others would.
    const std::vector<uint16_t> shown = Composed("gjpqy", 8);
    // The cropped picture ends at screen row 224 (8 + 224 - 8).
    bool inside = false, below = false;
    for (int y = 0; y < ScreenHeight; ++y)
        for (int x = 0; x < ScreenWidth; ++x)
            if (shown[y * ScreenWidth + x] == 0xFFFF) (y < 224 ? inside : below) = true;
    // Without this check, a notice that drew nothing at all would pass the one below.
    EXPECT_TRUE(inside);
    EXPECT_FALSE(below);
}

// A host that shows the detail under the text.
struct Box {
    std::string caption, text, detail;
    // Counts the boxes shown since the last reset, so a second box for one failure does not go
    // unseen.
    int count = 0;
};
// The host's members are plain function pointers, which a lambda can only become if it captures
// nothing, so both write to this variable.
Box LastBox;
// showMessage stores an empty detail, so a failure reported that way would not match the details
// expected below. Each call builds the new Box from the old count before replacing it.
const HostRecord DetailHost = {
    .showMessage = [](const char* caption, const char* text) { LastBox = {caption, text, "", LastBox.count + 1}; },
    .showMessageDetail =
        [](const char* caption, const char* text, const char* detail) {
            LastBox = {caption, text, detail, LastBox.count + 1};
        },
};

// The text stays the same for all three failures and only the detail tells them apart. The first
// two give the system's reason, while the empty file can be opened and is refused for its length.
TEST(StartupBox, NamesTheFileAndTheReasonUnderTheEstablishedText) {
    test::TempDir dir;
    const std::string missing = (dir / "missing.nes").string();
    const std::string empty = (dir / "empty.nes").string();
    test::WriteFile(empty, {});
    const struct {
        std::string path, text, detail;
    } cases[] = {
        {missing, "Unknown File Format", missing + ": No such file or directory"},
        {dir.path().string(), "Unknown File Format", dir.path().string() + ": Is a directory"},
        {empty, "Unknown File Format", empty + ": too short for an iNES header (0 bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ConsolePtr console = MakeConsole();
        SetConsoleHost(*console, &DetailHost);
        // Sets the count back to 0, so that exactly one box is expected for each load.
        LastBox = {};
        // Keeps what the failed load prints out of the test output. The capture has to be ended by
        // GetCapturedStderr before the next one starts, even though its text is not used.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadImageFile(*console, c.path));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(LastBox.count, 1);
        EXPECT_EQ(LastBox.caption, "ERROR");
        EXPECT_EQ(LastBox.text, c.text);
        EXPECT_EQ(LastBox.detail, c.detail);
    }
    ConsolePtr console = MakeConsole();
    SetConsoleHost(*console, &DetailHost);
    LastBox = {};
    testing::internal::CaptureStderr();
    // The directory exists but holds no disksys.rom, so the detail names the file looked for
    // inside it rather than the directory passed in.
    EXPECT_FALSE(LoadDiskSystemFiles(*console, dir.path().string()));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(LastBox.text, "Unknown File Format");
    EXPECT_EQ(LastBox.detail, (dir / "disksys.rom").string() + ": No such file or directory");
}

}  // namespace
