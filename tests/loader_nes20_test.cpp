// NES 2.0 headers: the mapper's bits 8-11 and the submapper in byte 8, ROM
// sizes with byte 9's high bits or its exponent form, RAM sizes in bytes 10
// and 11, the timing in byte 12; and the iNES 1 headers that only look alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "tests/harness.h"
#include "tests/test_console.h"
#include "video/ppu.h"

namespace {

// Outlives a single case, since the test hook is a plain function with no object to write into;
// the test empties it before each load.
std::string ShownBox;

// The first argument is ignored, so the tests pin down only the message text. Assigning to a
// string copies it, so the pointer need not outlive the call.
void Capture(const char*, const char* text) { ShownBox = text; }

// The defaults describe a 32 KB program (4 pages of 8 KB) and 8 KB of pattern ROM (8 pages of 1
// KB), so a case names only what differs. The table uses designated initializers, which must
// follow the order of declaration; reordering fields here breaks it.
struct HeaderCase {
    const char* name;
    std::vector<std::pair<int, uint8_t>> bytes;  // header bytes 4-15 set over an iNES 1 header of mapper 0
    // Set apart from the sizes the header claims, so a case can describe a file that is too short
    // for its own header.
    size_t prgBody = 0x8000, chrBody = 0x2000;   // what the file holds after the header
    bool loads = true;
    // Loaded: the fields; refused: `text` in the reason on stderr and `box` shown.
    int mapper = 0, submapper = 0, prgPages = 4, chrPages = 8;
    int32_t chrRam = 0, workRam = 0, batteryRam = 0;
    const char* text = "";  // loaded: the one notice on stderr ("" none)
    const char* box = "";
    // GoogleTest finds this through argument-dependent lookup and prints the case name instead of
    // a dump of the struct's bytes.
    friend void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }
};

// NES 2.0 marker in byte 7.
constexpr std::pair<int, uint8_t> Nes20 = {7, 0x08};

std::vector<uint8_t> ImageOf(const HeaderCase& c) {
    std::vector<uint8_t> image = {'N', 'E', 'S', 0x1A, 2, 1};
    image.resize(16, 0);
    // A pair replaces the whole byte, and a later pair for the same byte wins. A case that needs
    // mapper bits in byte 7 therefore repeats the marker: 0x48 is mapper nibble 4 plus 0x08.
    for (const auto& [at, value] : c.bytes) image[at] = value;
    // Each 8 KB page starts with its own number, which lets the test tell which page is mapped.
    // The largest program has 254 pages, so the number still fits a byte.
    for (size_t i = 0; i < c.prgBody; ++i) image.push_back(i % 0x2000 ? 0xEA : static_cast<uint8_t>(i / 0x2000));
    image.resize(image.size() + c.chrBody, 0x33);
    return image;
}

class Nes20Header : public testing::TestWithParam<HeaderCase> {
protected:
    // GoogleTest builds a new fixture for each case, so the hook is in place before the image
    // loads.
    Nes20Header() { SetTestMessages(Capture); }
    ~Nes20Header() override { SetTestMessages(nullptr); }
};

TEST_P(Nes20Header, GivesItsFieldsOrIsRefused) {
    const HeaderCase& c = GetParam();
    ShownBox.clear();
    testing::internal::CaptureStderr();
    const bool loaded = test::LoadImageBytes(ImageOf(c));
    // Ends the capture as well as reading it, so it has to come before the first ASSERT that could
    // leave the test.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_EQ(loaded, c.loads) << err;
    // A refused image is judged by its messages alone; the expected fields hold only defaults
    // then.
    if (!c.loads) {
        EXPECT_NE(err.find(c.text), std::string::npos) << err;
        EXPECT_EQ(ShownBox, c.box);
        return;
    }
    const CartridgeImageRecord& cart = tc.CartridgeImage;
    // The number is put together from three nibbles: the high ones of bytes 6 and 7, then the low
    // one of byte 8. 0xF0, 0xF8 and 0xFF give 4095, and the high nibble of byte 8 gives submapper
    // 15.
    EXPECT_EQ(tc.MapperNumber, c.mapper);
    EXPECT_EQ(cart.submapper, c.submapper);
    EXPECT_EQ(cart.prgPageCount, c.prgPages);
    // Pattern RAM counts as pages too when there is no pattern ROM: 32 KB of it gives 32.
    EXPECT_EQ(cart.chrPageCount, c.chrPages);
    // A nibble n stands for 64 << n bytes, and both nibbles of byte 11 are added: 0x88 is 16 KB +
    // 16 KB = 0x8000. The 256 bytes of 0x02 are raised to 0x2000.
    EXPECT_EQ(cart.chrRamBytes, c.chrRam);
    EXPECT_EQ(cart.workRamBytes, c.workRam);
    // Byte 10 keeps the two kinds apart: 0x97 is 64 << 7 = 0x2000 of work RAM and 64 << 9 = 0x8000
    // with a battery.
    EXPECT_EQ(cart.batteryRamBytes, c.batteryRam);
    // Reads the page number ImageOf stored at the start of the page; with 6 pages it must be 5.
    EXPECT_EQ(tc.PrgBankTable[4][0] % c.prgPages, (c.prgPages - 1) % c.prgPages) << "the last program page at $E000";
    // All eight windows need memory behind them even when the image has only two pattern pages.
    for (int w = 0; w < 8; ++w) EXPECT_NE(tc.ChrBankTable[w], nullptr);
    for (int slot = 0; slot < 4; ++slot) EXPECT_NE(tc.NameTableWindows[slot], nullptr);
    if (*c.text) {
        EXPECT_NE(err.find(c.text), std::string::npos) << err;
        // One newline means one notice, so a second warning fails the case even if the expected
        // text is there.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    } else {
        EXPECT_EQ(err, "");
    }
    // A notice about an image that still loads goes to stderr only.
    EXPECT_EQ(ShownBox, "");
}

constexpr const char* PrgBox = "Unsupported program ROM size (1 to 127 banks of 16 KB are supported)";
constexpr const char* ChrBox = "Unsupported pattern ROM size (at most 64 banks of 8 KB are supported)";

// When a nibble of byte 9 is 15, the size byte holds an exponent in its upper six bits and a
// multiplier m in the lower two, for 2^exponent * (2m + 1) bytes: 14 << 2 | 1 is 16 KB * 3 = 48
// KB, or 6 pages. Any other nibble extends the bank count: 0x01 over a zero byte 4 is 256 banks of
// 16 KB, the 4096 KB in the refusal.
const HeaderCase HeaderCases[] = {
    {.name = "PlainSizes", .bytes = {Nes20}},
    {.name = "LargestProgram", .bytes = {Nes20, {4, 127}}, .prgBody = 127 * 0x4000, .prgPages = 254},
    {.name = "ProgramHighBitsBeyondTheLimit", .bytes = {Nes20, {4, 0}, {9, 0x01}}, .loads = false,
     .text = "unsupported size: 4096 KB of program ROM (at most 2032 KB)", .box = PrgBox},
    {.name = "PatternHighBitsBeyondTheLimit", .bytes = {Nes20, {5, 0}, {9, 0x10}}, .loads = false,
     .text = "unsupported size: 2048 KB of pattern ROM (at most 512 KB)", .box = ChrBox},
    {.name = "LargestPattern", .bytes = {Nes20, {5, 64}}, .chrBody = 64 * 0x2000, .chrPages = 512},
    {.name = "ExponentProgram", .bytes = {Nes20, {4, 15 << 2}, {9, 0x0F}}},
    {.name = "ExponentProgramTimesThree", .bytes = {Nes20, {4, 14 << 2 | 1}, {9, 0x0F}}, .prgBody = 0xC000,
     .prgPages = 6},
    {.name = "ExponentPatternTimesThree", .bytes = {Nes20, {5, 12 << 2 | 1}, {9, 0xF0}}, .chrBody = 0x3000,
     .chrPages = 12},
    {.name = "ExponentBothTimesFive", .bytes = {Nes20, {4, 13 << 2 | 2}, {5, 10 << 2 | 2}, {9, 0xFF}},
     .prgBody = 5 * 0x2000, .chrBody = 5 * 0x400, .prgPages = 5, .chrPages = 5},
    {.name = "ExponentHuge", .bytes = {Nes20, {4, 0xFF}, {9, 0x0F}}, .loads = false,
     .text = "more than a terabyte of program ROM", .box = PrgBox},
    {.name = "ExponentNoWholeProgramPage", .bytes = {Nes20, {4, 10 << 2}, {9, 0x0F}}, .loads = false,
     .text = "1 KB of program ROM is no whole number of 8 KB pages", .box = PrgBox},
    {.name = "ExponentNoWholePatternPage", .bytes = {Nes20, {5, 9 << 2 | 1}, {9, 0xF0}}, .loads = false,
     .text = "1536 bytes of pattern ROM is no whole number of 1 KB pages", .box = ChrBox},
    {.name = "KnownSubmapper", .bytes = {Nes20, {6, 0x70}, {7, 0x48}, {8, 0x10}}, .mapper = 71, .submapper = 1},
    {.name = "UnknownSubmapper", .bytes = {Nes20, {6, 0x20}, {8, 0x30}}, .mapper = 2, .submapper = 3,
     .text = "submapper 3 of mapper 2 is not known"},
    {.name = "MapperAbove255", .bytes = {Nes20, {8, 0x01}}, .mapper = 256,
     .text = "mapper 256 is not supported"},
    {.name = "Mapper4095", .bytes = {Nes20, {6, 0xF0}, {7, 0xF8}, {8, 0xFF}}, .mapper = 4095, .submapper = 15,
     .text = "mapper 4095 is not supported"},
    {.name = "WorkAndBatteryRam", .bytes = {Nes20, {10, 0x97}}, .workRam = 0x2000, .batteryRam = 0x8000},
    {.name = "PatternRam32kOnUnrom512", .bytes = {Nes20, {5, 0}, {6, 0xE0}, {7, 0x18}, {11, 0x09}}, .chrBody = 0,
     .mapper = 30, .chrPages = 32, .chrRam = 0x8000},
    {.name = "PatternRam8kOnUnrom512", .bytes = {Nes20, {5, 0}, {6, 0xE0}, {7, 0x18}, {11, 0x07}}, .chrBody = 0,
     .mapper = 30, .chrRam = 0x2000},
    {.name = "PatternRamAndBatteryPatternRamTogether", .bytes = {Nes20, {5, 0}, {11, 0x88}}, .chrBody = 0,
     .chrPages = 32, .chrRam = 0x8000},
    {.name = "PatternRamBelow8kIs8k", .bytes = {Nes20, {5, 0}, {11, 0x02}}, .chrBody = 0, .chrRam = 0x2000},
    {.name = "GtromAlwaysHas32k", .bytes = {Nes20, {5, 0}, {6, 0xF0}, {7, 0x68}, {11, 0x08}}, .chrBody = 0,
     .mapper = 111, .chrPages = 32, .chrRam = 0x8000},
    // Pattern ROM of fewer than eight pages on boards that name tables or
    // background pages point into.
    {.name = "TwoPagePatternRomOnMmc5", .bytes = {Nes20, {5, 11 << 2}, {6, 0x50}, {9, 0xF0}}, .chrBody = 0x800,
     .mapper = 5, .chrPages = 2},
    {.name = "TwoPagePatternRomOnFourScreenUnrom512",
     .bytes = {Nes20, {5, 11 << 2}, {6, 0xE9}, {7, 0x18}, {9, 0xF0}}, .chrBody = 0x800, .mapper = 30,
     .chrPages = 2},
    {.name = "PatternRomOnGtrom", .bytes = {Nes20, {5, 1}, {6, 0xF0}, {7, 0x68}}, .mapper = 111},
    {.name = "PatternRamIgnoredBesidePatternRom", .bytes = {Nes20, {11, 0x09}}},
    {.name = "PatternRamBeyondTheLimit", .bytes = {Nes20, {5, 0}, {11, 0x0E}}, .chrBody = 0, .loads = false,
     .text = "unsupported size: 1024 KB of pattern RAM (at most 512 KB)",
     .box = "Unsupported pattern RAM size (at most 512 KB is supported)"},
    {.name = "PalTiming", .bytes = {Nes20, {12, 0x01}}, .text = "PAL timing"},
    {.name = "DendyTiming", .bytes = {Nes20, {12, 0x03}}, .text = "PAL timing"},
    {.name = "MultiRegionRunsQuietly", .bytes = {Nes20, {12, 0x02}}},
    {.name = "PromisesMoreProgramThanTheFile", .bytes = {Nes20, {4, 3}}, .prgBody = 0x8000,
     .loads = false, .text = "the file ends before the 48 KB of program ROM its header promises",
     .box = "Could not load file"},
    {.name = "PromisesMorePatternThanTheFile", .bytes = {Nes20, {5, 2}}, .loads = false,
     .text = "the file ends before the 16 KB of pattern ROM its header promises", .box = "Could not load file"},
    // iNES 1: bytes 8-15 count for nothing unless byte 7 bits 2-3 are 2.
    {.name = "Ines1JunkInBytes8To15", .bytes = {{8, 0xFF}, {9, 0xFF}, {10, 0xFF}, {11, 0xFF}, {12, 0xFF},
                                                 {13, 0xFF}, {14, 0xFF}, {15, 0xFF}}},
    {.name = "Ines1Byte7Bits23Three", .bytes = {{7, 0x2C}, {8, 0x01}, {9, 0x0F}, {12, 0x01}}, .mapper = 32},
    {.name = "Ines1Byte7Bits23One", .bytes = {{7, 0x04}, {8, 0x31}, {11, 0x09}}, .prgPages = 4},
    {.name = "Ines1TextInBytes7To15", .bytes = {{6, 0x10}, {7, 'D'}, {8, 'i'}, {9, 's'}, {10, 'k'}, {11, 'D'},
                                                 {12, 'u'}, {13, 'd'}, {14, 'e'}, {15, '!'}},
     .mapper = 65},
};

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Loader, Nes20Header, testing::ValuesIn(HeaderCases),
                         [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

// Pattern RAM larger than 8 KB comes in front of the video memory, which
// keeps its name tables.
TEST(Nes20PatternRam, LiesInFrontOfTheVideoMemory) {
    test::ImageSpec shape{2, 0, 0, 0};
    shape.nes20 = true;
    // 64 << 9 is 0x8000 bytes, hence the offset and the 32 pages checked below.
    shape.byte11 = 0x09;
    ASSERT_TRUE(test::LoadImageBytes(test::MakeImage(shape)));
    EXPECT_EQ(tc.PpuState.videoMemory, tc.CartridgeImage.chrBlock + 0x8000);
    for (int p = 0; p < 32; ++p) EXPECT_EQ(tc.CartridgeImage.chrPages[p], tc.CartridgeImage.chrBlock + p * 0x400);
    // The entry after the last page stays null, so the list does not run on into the video memory
    // that follows in the same block.
    EXPECT_EQ(tc.CartridgeImage.chrPages[32], nullptr);
    EXPECT_EQ(tc.NameTableWindows[0], tc.PpuState.videoMemory + 0x2000);
}

}  // namespace
