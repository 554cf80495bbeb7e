// The iNES loader: header fields, trainer, program and pattern memory, and
// the refusals of files it cannot use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cartridge/message.h"
#include "cpu/cpu.h"
#include "mappers/mapper.h"
#include "tests/harness.h"
#include "tests/test_console.h"
#include "video/ppu.h"

namespace {

// Messages shown by the loader, captured instead of printed.
struct Shown {
    int count = 0;
    std::string caption;
    std::string text;
};
// One record serves the whole suite. Capture adds to it and the expectations read it, so it has to
// be reset before a load whose message count is going to be checked.
Shown LastMessage;

// Copies both strings, so a test can compare them after the loader has returned. The running count
// is what lets Refuse notice a second message.
void Capture(const char* caption, const char* text) {
    ++LastMessage.count;
    LastMessage.caption = caption;
    LastMessage.text = text;
}

// Resets the record and installs Capture before the test body runs, then uninstalls it afterwards
// so that later suites do not write into LastMessage.
class Loader : public testing::Test {
protected:
    Loader() {
        LastMessage = Shown{};
        SetTestMessages(Capture);
    }
    ~Loader() override { SetTestMessages(nullptr); }

    // Loads and expects success without any message.
    void Load(const std::vector<uint8_t>& image) {
        // A fatal failure here returns from this helper, not from the calling test, whose
        // remaining checks still run.
        ASSERT_TRUE(test::LoadImageBytes(image));
        EXPECT_EQ(LastMessage.count, 0) << LastMessage.text;
    }
    // Loads and expects a refusal with exactly one "ERROR" message.
    void Refuse(const std::vector<uint8_t>& image, const std::string& text) {
        EXPECT_FALSE(test::LoadImageBytes(image));
        EXPECT_EQ(LastMessage.count, 1);
        EXPECT_EQ(LastMessage.caption, "ERROR");
        // An empty text means the wording is left to the caller, while the count and the caption
        // are still checked.
        if (!text.empty()) {
            EXPECT_EQ(LastMessage.text, text);
        }
    }
};

std::vector<uint8_t> Image(int prg16k, int chr8k, int mapper = 0, uint8_t flags6 = 0) {
    return test::MakeImage({prg16k, chr8k, mapper, flags6});
}

// Header bytes to patch in and the fields expected from them. The mapper number joins two upper
// nibbles: byte 7 gives the high half and byte 6 the low half, so 0x12 and 0x40 make 0x41, or 65.
// In byte 6, bit 0 is vertical mirroring, bit 1 the battery and bit 3 four-screen.
struct HeaderCase {
    uint8_t byte6, byte7;
    uint8_t filler;  // bytes 8-15
    int mapper;
    bool battery, vertical, fourScreen;
};

TEST_F(Loader, HeaderFields) {
    const HeaderCase cases[] = {
        {0x12, 0x40, 0x00, 65, true, false, false},
        {0x01, 0x00, 0x00, 0, false, true, false},
        {0x08, 0x00, 0x00, 0, false, false, true},
        {0x4B, 0x00, 0x00, 4, true, true, true},
        // The upper nibble of byte 7 counts whatever bytes 8-15 hold.
        {0x10, 0x10, 0x44, 17, false, false, false},
        {0xF0, 0xF0, 0xFF, 255, false, false, false},
        {0x00, 0x5F, 0x20, 80, false, false, false},  // bits 0-3 of byte 7 ignored
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte6 " << int(c.byte6) << " byte7 " << int(c.byte7));
        std::vector<uint8_t> image = Image(2, 1);
        // The header is patched after the image is built, so the ROM sizes stay the same in each
        // row. No row sets bit 2 of byte 6, which would announce a trainer that these images do
        // not contain.
        image[6] = c.byte6;
        image[7] = c.byte7;
        std::memset(&image[8], c.filler, 8);
        // An unsupported mapper number still loads but writes a line to stderr. That output is
        // captured and dropped, because this test is about the header fields.
        testing::internal::CaptureStderr();
        Load(image);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(tc.MapperNumber, c.mapper);
        EXPECT_EQ(tc.CartridgeImage.battery != 0, c.battery);
        EXPECT_EQ(tc.CartridgeImage.verticalMirroring != 0, c.vertical);
        EXPECT_EQ(tc.CartridgeImage.fourScreen != 0, c.fourScreen);
    }
}

TEST_F(Loader, CountsAndProgramPages) {
    // Program memory is counted in 8 KB pages and pattern memory in 1 KB pages: 3 x 16 KB gives 6
    // pages, the last being 5, and 2 x 8 KB gives 16.
    Load(Image(3, 2));
    EXPECT_EQ(tc.CartridgeImage.prg16kCount, 3);
    EXPECT_EQ(tc.CartridgeImage.prgPageCount, 6);
    EXPECT_EQ(tc.CartridgeImage.lastPrgPage, 5);
    EXPECT_EQ(tc.CartridgeImage.chrRom8kCount, 2);
    EXPECT_EQ(tc.CartridgeImage.chrPageCount, 16);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(tc.CartridgeImage.prgPages[i], tc.CartridgeImage.prgRom + i * 0x2000);
        EXPECT_EQ(tc.CartridgeImage.prgPages[i][0], i);
    }
    // The slot after the last page must be null, so the table holds no pointer beyond the image.
    EXPECT_EQ(tc.CartridgeImage.prgPages[6], nullptr);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(tc.CartridgeImage.chrPages[i][0], i);
    EXPECT_EQ(tc.CartridgeImage.chrPages[16], nullptr);
    // The video memory follows the pattern ROM.
    EXPECT_EQ(tc.PpuState.videoMemory, tc.CartridgeImage.chrBlock + 2 * 8192);
}

TEST_F(Loader, LastProgramPageCarriesZeroFetchSlack) {
    Load(Image(1, 1));
    // A 16 KB image has pages 0 and 1, so this points just past the ROM. Two zero bytes there
    // cover the operands of a three-byte instruction whose opcode is the last byte of the page.
    const uint8_t* end = tc.CartridgeImage.prgPages[1] + 0x2000;
    EXPECT_EQ(end[0], 0);
    EXPECT_EQ(end[1], 0);
}

TEST_F(Loader, TrainerLandsAt7000) {
    // Flag 0x04 announces the 512-byte trainer, which fills $7000-$71FF. The bytes on either side
    // are checked below to catch a copy that is too long or misplaced.
    Load(Image(2, 1, 0, 0x04));
    for (uint32_t a = 0x7000; a < 0x7200; ++a) ASSERT_EQ(CpuRead(tc, a), 0xEE) << std::hex << a;
    EXPECT_EQ(CpuRead(tc, 0x6FFF), 0);
    EXPECT_EQ(CpuRead(tc, 0x7200), 0);
    // The program ROM is read after the trainer, not from it.
    EXPECT_EQ(test::PrgWindowPage(1), 0);
    // The 32 KB image has pages 0-3, so the window at $E000 shows page 3.
    EXPECT_EQ(test::PrgWindowPage(4), 3);
}

TEST_F(Loader, SixteenKilobyteImageAppearsTwice) {
    Load(Image(1, 1));
    // Contents are compared rather than pointers, so the test holds whether the second half shares
    // the first half's memory or is a copy of it.
    EXPECT_EQ(std::memcmp(tc.PrgBankTable[1], tc.PrgBankTable[3], 0x2000), 0);
    EXPECT_EQ(std::memcmp(tc.PrgBankTable[2], tc.PrgBankTable[4], 0x2000), 0);
    EXPECT_EQ(test::PrgWindowPage(1), 0);
    EXPECT_EQ(test::PrgWindowPage(2), 1);
    EXPECT_EQ(CpuRead(tc, 0x8000), CpuRead(tc, 0xC000));
}

TEST_F(Loader, PatternRamWhenNoPatternRom) {
    // With no pattern ROM, the eight 1 KB pages point into the picture unit's own memory, and
    // chrBlock is the same address as videoMemory.
    Load(Image(2, 0));
    EXPECT_EQ(tc.CartridgeImage.chrPageCount, 8);
    EXPECT_EQ(tc.CartridgeImage.chrBlock, tc.PpuState.videoMemory);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(tc.CartridgeImage.chrPages[i], tc.PpuState.videoMemory + i * 0x400);
        EXPECT_EQ(tc.ChrBankTable[i], tc.CartridgeImage.chrPages[i]);
    }
    EXPECT_EQ(tc.CartridgeImage.chrPages[8], nullptr);
    for (int i = 0; i < 0x4000; ++i) ASSERT_EQ(tc.PpuState.videoMemory[i], 0) << i;
}

TEST_F(Loader, ExtraBytesAfterPatternRomAreIgnored) {
    std::vector<uint8_t> image = Image(2, 1);
    // Video memory directly follows the pattern ROM in the same block, so reading to the end of
    // the file instead of the announced 8 KB would spill these 0x77 bytes into it.
    image.insert(image.end(), 5000, 0x77);
    Load(image);
    EXPECT_EQ(tc.CartridgeImage.chrPageCount, 8);
    EXPECT_EQ(test::ChrWindowPage(7), 7);
    // Nothing of the surplus reaches the video memory.
    for (int i = 0; i < 0x4000; ++i) ASSERT_EQ(tc.PpuState.videoMemory[i], 0) << i;
}

TEST_F(Loader, LargestCountsLoad) {
    // These are the upper limits: CountsOutsideThePageTablesAreRefused shows 128 and 65 being
    // turned away.
    Load(Image(127, 64));
    EXPECT_EQ(tc.CartridgeImage.prgPageCount, 254);
    EXPECT_EQ(tc.CartridgeImage.chrPageCount, 512);
    EXPECT_EQ(test::PrgWindowPage(4), 253);
    // Page numbers above 255 need two bytes, so the mark is read low byte first: 0xFF | 0x01 << 8
    // is 511.
    EXPECT_EQ(tc.CartridgeImage.chrPages[511][0] | tc.CartridgeImage.chrPages[511][1] << 8, 511);
}

TEST_F(Loader, StartsFromClearedMemoryAndRegisters) {
    // The first load provides a running console to dirty. The second must then undo changes in CPU
    // memory, program RAM, picture registers, sprite memory and board state.
    Load(Image(2, 1));
    tc.LowMemory[0x0123] = 0x55;
    tc.LowMemory[0x6000] = 0x66;
    tc.PpuState.control1 = 0x80;
    tc.PpuState.spriteRam[5] = 9;
    tc.MapperState.lineIrqEnabled = 1;
    Load(Image(2, 1));
    EXPECT_EQ(tc.LowMemory[0x0123], 0);
    EXPECT_EQ(tc.LowMemory[0x6000], 0);
    EXPECT_EQ(tc.PpuState.control1, 0);
    EXPECT_EQ(tc.PpuState.spriteRam[5], 0);
    EXPECT_EQ(tc.MapperState.lineIrqEnabled, 0);
    EXPECT_EQ(tc.PrgBankTable[0], tc.LowMemory + 0x6000);
}

struct TruncationCase {
    const char* name;
    int prg16k, chr8k;
    uint8_t flags6;
    int cut;  // bytes removed from the end
};

TEST_F(Loader, TruncatedRomIsRefused) {
    const TruncationCase cases[] = {
        {"middle of the last program bank", 2, 0, 0, 100},
        {"one byte short of the program ROM", 2, 0, 0, 1},
        {"program ROM missing entirely", 2, 0, 0, 2 * 16384},
        {"one byte short of the pattern ROM", 2, 1, 0, 1},
        {"last pattern bank missing", 2, 3, 0, 8192},
        {"trainer announced, program ROM short", 1, 0, 0x04, 1},
    };
    for (const TruncationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Refuse expects a count of exactly one, so the previous row's message has to be forgotten
        // first.
        LastMessage = Shown{};
        std::vector<uint8_t> image = Image(c.prg16k, c.chr8k, 0, c.flags6);
        // The header keeps its full counts while the data shrinks. Cutting 2 * 16384 bytes leaves
        // the 16-byte header alone, and cutting 8192 from three pattern banks leaves two whole
        // ones, which must still be refused.
        image.resize(image.size() - c.cut);
        Refuse(image, "Could not load file");
    }
}

TEST_F(Loader, UnknownFormats) {
    std::vector<uint8_t> badMagic = Image(2, 1);
    badMagic[3] = 0x1B;
    std::vector<uint8_t> lowerCase = Image(2, 1);
    lowerCase[0] = 'n';
    // Two rows have one wrong signature byte in an otherwise complete image. The others are
    // shorter than a 16-byte header, including one with a correct signature and an empty file.
    const std::vector<uint8_t> cases[] = {
        badMagic, lowerCase, {'N', 'E', 'S', 0x1A, 2, 1, 0, 0}, {'N', 'E', 'S'}, {},
    };
    for (const std::vector<uint8_t>& image : cases) {
        SCOPED_TRACE(testing::Message() << "image of " << image.size() << " bytes");
        LastMessage = Shown{};
        Refuse(image, "Unknown File Format");
    }
}

TEST_F(Loader, MissingFileIsUnknownFormat) {
    test::TempDir dir;
    EXPECT_FALSE(test::LoadImageFile((dir / "absent.nes").string()));
    EXPECT_EQ(LastMessage.count, 1);
    EXPECT_EQ(LastMessage.caption, "ERROR");
    EXPECT_EQ(LastMessage.text, "Unknown File Format");
}

TEST_F(Loader, DirectoryIsUnknownFormat) {
    test::TempDir dir;
    // Some platforms let a directory be opened and fail only when it is read, so this can take a
    // different path from the absent file yet must end in the same message.
    EXPECT_FALSE(test::LoadImageFile(dir.path().string()));
    EXPECT_EQ(LastMessage.text, "Unknown File Format");
}

TEST_F(Loader, CountsOutsideThePageTablesAreRefused) {
    struct Case {
        int prg16k, chr8k;
    };
    // The accepted ranges are 1-127 program banks and 0-64 pattern banks. The row {0, 1} asks for
    // less data than the 16 KB present, so a length check alone would not refuse it.
    const Case cases[] = {{0, 1}, {128, 0}, {255, 0}, {2, 65}, {2, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "prg " << c.prg16k << " chr " << c.chr8k);
        LastMessage = Shown{};
        // Header only: the refusal must come before anything is read.
        std::vector<uint8_t> image = Image(1, 0);
        image[4] = static_cast<uint8_t>(c.prg16k);
        image[5] = static_cast<uint8_t>(c.chr8k);
        // The empty text skips the exact comparison. The checks below rule out the two other
        // refusals and ask for one word of the message.
        Refuse(image, "");
        EXPECT_NE(LastMessage.text, "Could not load file");
        EXPECT_NE(LastMessage.text, "Unknown File Format");
        EXPECT_NE(LastMessage.text.find("supported"), std::string::npos) << LastMessage.text;
    }
}

TEST_F(Loader, UnsupportedMapperLoadsWithDefaultLayoutAndOneLineOnStderr) {
    testing::internal::CaptureStderr();
    // Load also requires that the message hook stays silent, so the notice has to arrive on stderr
    // alone.
    Load(Image(4, 2, 200, 0x01));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tc.MapperNumber, 200);
    EXPECT_NE(err.find("200"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(test::PrgWindowPage(1), 0);
    EXPECT_EQ(test::PrgWindowPage(2), 1);
    // Four 16 KB banks make eight pages, so the upper windows show the last two, 6 and 7.
    EXPECT_EQ(test::PrgWindowPage(3), 6);
    EXPECT_EQ(test::PrgWindowPage(4), 7);
    for (int w = 0; w < 8; ++w) EXPECT_EQ(test::ChrWindowPage(w), w);
    // Its writes are ignored.
    BusWrite(tc, 0x05, 0x8000);
    EXPECT_EQ(test::PrgWindowPage(1), 0);
}

TEST_F(Loader, SupportedMapperPrintsNothing) {
    // Mapper 79 belongs here although its board ignores writes: having no registers is not the
    // same as being unsupported.
    for (int mapper : {0, 1, 2, 4, 79}) {
        testing::internal::CaptureStderr();
        Load(Image(2, 1, mapper));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "mapper " << mapper;
    }
}

TEST_F(Loader, NezImagesAreReadLikeNes) {
    test::TempDir dir;
    // This goes through a real file because the extension exists only in a path. Mapper 2 differs
    // from the default 0, which shows that the header was read.
    test::WriteFile(dir / "game.nez", Image(2, 1, 2));
    ASSERT_TRUE(test::LoadImageFile((dir / "game.nez").string()));
    EXPECT_EQ(tc.MapperNumber, 2);
}

}  // namespace
