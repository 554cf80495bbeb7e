// State snapshots: the file's exact layout and header bytes, what a load
// restores and what it keeps, the slot from the digit keys, and the refusal
// of files that are the wrong size or point outside the loaded image.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "cpu/input.h"
#include "mappers/mapper.h"
#include "mappers/mapper_state.h"
#include "save/save_paths.h"
#include "save/snapshot.h"
#include "tests/harness.h"
#include "tests/test_console.h"
#include "video/ppu.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Copies the bytes out, so the result stays as it was when the live object changes later. A struct
// comes with the addresses its pointers hold.
Bytes Memory(const void* at, size_t size) {
    const auto* p = static_cast<const uint8_t*>(at);
    return Bytes(p, p + size);
}

// Low byte first, as the snapshot stores its 16-bit values: the bytes 0x23, 0xC1 give 0xC123. The
// caller must keep at + 1 inside the buffer.
int Get16(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8; }

// Everything a load may change or must keep, as raw bytes.
struct MachineImage {
    // Take fills these by position, so a member added or moved here needs the same change in its
    // initializer. The last three hold pointer tables as raw addresses: equal bytes mean that each
    // window points at the same place in memory.
    Bytes cpu, ppu, mapper, low, video, sprites, prgWindows, chrWindows, nameTables;
    static MachineImage Take() {
        // Whole structs are taken besides the separate blocks, so a comparison also sees fields
        // that a snapshot does not hold, such as the cycle count or the scroll toggle.
        return {Memory(&tc.CpuState, sizeof tc.CpuState),
                Memory(&tc.PpuState, sizeof tc.PpuState),
                Memory(&tc.MapperState, sizeof tc.MapperState),
                Memory(tc.LowMemory, sizeof tc.LowMemory),
                Memory(tc.PpuState.videoMemory, 0x4000),
                Memory(tc.PpuState.spriteRam, 256),
                Memory(tc.PrgBankTable, sizeof tc.PrgBankTable),
                Memory(tc.ChrBankTable, sizeof tc.ChrBankTable),
                Memory(tc.NameTableWindows, sizeof tc.NameTableWindows)};
    }
    bool operator==(const MachineImage&) const = default;
};

class Snapshot : public testing::Test {
protected:
    // The console tc is shared by the tests, and a held digit key picks the slot. A key left down
    // would send a test's file to game.st3, say, where the test looks for game.sta.
    Snapshot() { std::memset(tc.InputState.keys, 0, sizeof tc.InputState.keys); }
    ~Snapshot() override {
        std::memset(tc.InputState.keys, 0, sizeof tc.InputState.keys);
        tc.ImagePaths.batteryPath.clear();
    }

    // Mapper 0: 4 program pages; 8 KB pattern ROM and the video memory make
    // a pattern block of 24 KB.
    void Load(int mapper = 0, int prg16k = 2, int chr8k = 1) {
        const fs::path image = dir / "game.nes";
        test::ImageSpec shape;
        shape.mapper = mapper;
        shape.prg16k = prg16k;
        shape.chr8k = chr8k;
        test::WriteFile(image, test::MakeImage(shape));
        tc.ImagePaths.batteryPath = PathWithExtension(image.string(), "sav");
        ASSERT_TRUE(test::LoadImageFile(image.string()));
    }

    // A state that differs from power-on in every saved field.
    static void SetDistinctState() {
        // The expected header bytes and the checks after a load spell these values out again, so a
        // change here needs one there. Each register gets a value of its own, which makes two
        // swapped fields visible.
        tc.CpuState.pc = 0xC123;
        tc.CpuState.a = 0x11;
        tc.CpuState.x = 0x22;
        tc.CpuState.y = 0x33;
        // The file has one byte for S, here 0xF7, so the 0x100 has to come back from the load
        // itself.
        tc.CpuState.s = 0x1F7;
        tc.CpuState.p = 0xA5;
        tc.PpuState.control1 = 0x90;
        tc.PpuState.control2 = 0x1E;
        tc.PpuState.status = 0xC0;
        tc.PpuState.spriteAddress = 0x44;
        tc.PpuState.ppuAddress = 0x2345;
        tc.PpuState.hScroll = 0x12;
        tc.PpuState.vScroll = 0x34;
        // The fill patterns differ in factor and offset: the five blocks start with 1, 2, 3, 4 and
        // 5, so a block that lands in another's place fails the comparison.
        for (int i = 0; i < 0x800; ++i) tc.LowMemory[i] = static_cast<uint8_t>(i * 3 + 1);
        for (int i = 0; i < 0x400; ++i) tc.LowMemory[0x5C00 + i] = static_cast<uint8_t>(i * 5 + 2);
        for (int i = 0; i < 0x2000; ++i) tc.LowMemory[0x6000 + i] = static_cast<uint8_t>(i * 7 + 3);
        for (int i = 0; i < 0x4000; ++i) tc.PpuState.videoMemory[i] = static_cast<uint8_t>(i * 11 + 4);
        for (int i = 0; i < 256; ++i) tc.PpuState.spriteRam[i] = static_cast<uint8_t>(i * 13 + 5);
        // Window 1 gets page 3 and window 4 gets page 0. The reversed order cannot be mistaken for
        // a plain mapping from page 0 upwards. Window 0, at $6000, stays as it is.
        for (int w = 0; w < 4; ++w) MapPrgPage(tc, 1 + w, 3 - w);
        for (int w = 0; w < 8; ++w) MapChrPage(tc, w, 7 - w);
        SetNameTable(tc, 0, NameTablePagePointer(tc, FourthPage));
        SetNameTable(tc, 1, NameTablePagePointer(tc, ThirdPage));
        SetNameTable(tc, 2, tc.CartridgeImage.chrPages[5]);  // a pattern ROM page, as mapper 19 allows
        SetNameTable(tc, 3, NameTablePagePointer(tc, LowerPage));
        for (int i = 0; i < 4; ++i) tc.MapperState.mmc5.bgBanks[i] = tc.CartridgeImage.chrPages[4 + i];
    }

    // Overwrites every saved field and the fields a load keeps.
    static void Scramble() {
        tc.CpuState.pc = 0x8000;
        tc.CpuState.a = tc.CpuState.x = tc.CpuState.y = 0;
        tc.CpuState.s = 0x1AA;
        tc.CpuState.p = 0;
        tc.PpuState.control1 = tc.PpuState.control2 = tc.PpuState.status = tc.PpuState.spriteAddress = 0;
        tc.PpuState.ppuAddress = 0;
        tc.PpuState.hScroll = tc.PpuState.vScroll = 0;
        // This fills 0x800 to 0x5BFF too, which a load leaves alone; finding 0x99 there afterwards
        // proves it.
        std::memset(tc.LowMemory, 0x99, 0x8000);
        std::memset(tc.PpuState.videoMemory, 0x99, 0x4000);
        std::memset(tc.PpuState.spriteRam, 0x99, 256);
        MapPrg(tc, 1, 4, 0);
        MapChr(tc, 0, 8, 0);
        SetMirroring(tc, Horizontal);
        for (int i = 0; i < 4; ++i) tc.MapperState.mmc5.bgBanks[i] = tc.CartridgeImage.chrPages[0];
    }

    fs::path Sta() const { return dir / "game.sta"; }
    test::TempDir dir;
};

TEST_F(Snapshot, FileHoldsTheHeaderAndBlocksInLayoutOrder) {
    Load();
    SetDistinctState();
    ASSERT_TRUE(SaveSnapshot(tc));
    const Bytes file = test::ReadFile(Sta());
    // 256 bytes of header, then 2048 of console RAM, 1024 from $5C00, 8192 from $6000, 16384 of
    // video memory and 256 of sprite memory.
    ASSERT_EQ(file.size(), 28160u);

    const Bytes header(file.begin(), file.begin() + 64);
    // Pattern windows start at offset 32, background pages at 48 and name tables at 56, each entry
    // two bytes with the low byte first. An entry counts 1 KB pages of the pattern block, where
    // ROM takes 0 to 7 and video memory 8 to 23. The fourth name-table page is page 11 of the
    // video memory and so becomes 19. Background pages are written for this mapper 0 image as
    // well.
    const Bytes expected = {
        0x23, 0xC1, 0x11, 0x22, 0x33, 0xF7, 0xA5, 0x00,  // PC, A, X, Y, S, P, reserved
        0x90, 0x1E, 0xC0, 0x44, 0x45, 0x23, 0x12, 0x34,  // $2000, $2001, $2002, $2003, address, scroll
        0x00, 0x03, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00,  // reserved, pages at $8000-$E000
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  //
        7, 0, 6, 0, 5, 0, 4, 0, 3, 0, 2, 0, 1, 0, 0, 0,  // pattern windows, 1 KB units
        4, 0, 5, 0, 6, 0, 7, 0,                          // MMC5 background pages
        8 + 11, 0, 8 + 10, 0, 5, 0, 8 + 8, 0,            // name tables: video memory starts at 8 KB
    };
    EXPECT_EQ(header, expected);
    EXPECT_EQ(Bytes(file.begin() + 64, file.begin() + 256), Bytes(192, 0)) << "reserved tail of the header";

    // Each block starts where the one before it ends: 256 + 2048 is 2304, and 2304 + 1024 is 3328.
    // The contents come from live memory, which the test leaves alone after the save.
    const struct {
        size_t at;
        Bytes content;
        const char* what;
    } blocks[] = {
        {256, Memory(tc.LowMemory, 0x800), "console RAM"},
        {2304, Memory(tc.LowMemory + 0x5C00, 0x400), "$5C00-$5FFF"},
        {3328, Memory(tc.LowMemory + 0x6000, 0x2000), "$6000-$7FFF"},
        {11520, Memory(tc.PpuState.videoMemory, 0x4000), "video memory"},
        {27904, Memory(tc.PpuState.spriteRam, 256), "sprite memory"},
    };
    for (const auto& b : blocks)
        EXPECT_EQ(Bytes(file.begin() + static_cast<ptrdiff_t>(b.at),
                        file.begin() + static_cast<ptrdiff_t>(b.at + b.content.size())),
                  b.content)
            << b.what;
}

TEST_F(Snapshot, LoadRestoresTheSavedStateAndKeepsTheRest) {
    Load();
    SetDistinctState();
    ASSERT_TRUE(SaveSnapshot(tc));
    const MachineImage saved = MachineImage::Take();

    Scramble();
    // Not in a snapshot: these keep the values they have at the load.
    tc.CpuState.cycles = 77;
    tc.CpuState.budget = 114;
    tc.CpuState.pendingIrq = 2;
    tc.PpuState.scrollToggle = 1;
    tc.PpuState.addressToggle = 1;
    tc.PpuState.readBuffer = 0x5E;
    tc.PpuState.splitLine = 9;
    tc.MapperState.lineIrqCounter = 42;
    tc.MapperState.mmc3.bank[2] = 6;
    tc.ControllerPort.readIndex = 3;
    // The file has no entry for the $6000 window of a mapper 0 image, so this pointer must come
    // through the load untouched.
    uint8_t* const window6000 = tc.PrgBankTable[0];
    ASSERT_TRUE(LoadSnapshot(tc));

    EXPECT_EQ(tc.CpuState.pc, 0xC123u);
    EXPECT_EQ(tc.CpuState.a, 0x11u);
    EXPECT_EQ(tc.CpuState.x, 0x22u);
    EXPECT_EQ(tc.CpuState.y, 0x33u);
    EXPECT_EQ(tc.CpuState.s, 0x1F7u);
    EXPECT_EQ(tc.CpuState.p, 0xA5u);
    EXPECT_EQ(tc.PpuState.control1, 0x90);
    EXPECT_EQ(tc.PpuState.control2, 0x1E);
    EXPECT_EQ(tc.PpuState.status, 0xC0);
    EXPECT_EQ(tc.PpuState.spriteAddress, 0x44);
    EXPECT_EQ(tc.PpuState.ppuAddress, 0x2345);
    EXPECT_EQ(tc.PpuState.hScroll, 0x12);
    EXPECT_EQ(tc.PpuState.vScroll, 0x34);
    const MachineImage now = MachineImage::Take();
    // The four ranges cover 0 to 0x7FFF without a gap: 0x800 + 0x5400 is 0x5C00. In the unsaved
    // one the load must leave the 0x99 from Scramble.
    const struct {
        size_t from, size;
        bool restored;
    } lowRanges[] = {{0, 0x800, true}, {0x800, 0x5400, false}, {0x5C00, 0x400, true}, {0x6000, 0x2000, true}};
    for (const auto& r : lowRanges) {
        const Bytes got(now.low.begin() + r.from, now.low.begin() + r.from + r.size);
        EXPECT_EQ(got, r.restored ? Bytes(saved.low.begin() + r.from, saved.low.begin() + r.from + r.size)
                                  : Bytes(r.size, 0x99))
            << "LowMemory from " << r.from;
    }
    EXPECT_EQ(now.video, saved.video);
    EXPECT_EQ(now.sprites, saved.sprites);
    EXPECT_EQ(now.prgWindows, saved.prgWindows);
    EXPECT_EQ(now.chrWindows, saved.chrWindows);
    EXPECT_EQ(now.nameTables, saved.nameTables);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tc.MapperState.mmc5.bgBanks[i], tc.CartridgeImage.chrPages[4 + i]);
    for (int w = 1; w < 5; ++w) EXPECT_EQ(test::PrgWindowPage(w), 4 - w) << "window " << w;

    EXPECT_EQ(tc.PrgBankTable[0], window6000);
    EXPECT_EQ(tc.CpuState.cycles, 77);
    EXPECT_EQ(tc.CpuState.budget, 114);
    EXPECT_EQ(tc.CpuState.pendingIrq, 2u);
    EXPECT_EQ(tc.PpuState.scrollToggle, 1);
    EXPECT_EQ(tc.PpuState.addressToggle, 1u);
    EXPECT_EQ(tc.PpuState.readBuffer, 0x5E);
    EXPECT_EQ(tc.PpuState.splitLine, 9);
    EXPECT_EQ(tc.MapperState.lineIrqCounter, 42);
    EXPECT_EQ(tc.MapperState.mmc3.bank[2], 6);
    EXPECT_EQ(tc.ControllerPort.readIndex, 3);
}

// The file holds 0xF0 alone. A load that stored this byte as it is would leave S at 0x0F0, outside
// the stack page.
TEST_F(Snapshot, StackPointerKeepsItsPage) {
    Load();
    tc.CpuState.s = 0x1F0;
    ASSERT_TRUE(SaveSnapshot(tc));
    tc.CpuState.s = 0x100;
    ASSERT_TRUE(LoadSnapshot(tc));
    EXPECT_EQ(tc.CpuState.s, 0x1F0u);
}

TEST_F(Snapshot, Mmc5KeepsBothRamBlocksAndTheSelect) {
    Load(5);
    SetDistinctState();
    for (int i = 0; i < 0x2000; ++i) {
        tc.MapperState.mmc5.prgRam[0][i] = static_cast<uint8_t>(i * 17 + 6);
        tc.MapperState.mmc5.prgRam[1][i] = static_cast<uint8_t>(i * 19 + 7);
    }
    // Select and window are set together, since the file stores the select byte alone and a load
    // has to derive the $6000 window from it.
    tc.MapperState.mmc5.ramSelect = 1;
    tc.PrgBankTable[0] = tc.MapperState.mmc5.prgRam[1];
    const Bytes block0 = Memory(tc.MapperState.mmc5.prgRam[0], 0x2000), block1 = Memory(tc.MapperState.mmc5.prgRam[1], 0x2000);
    ASSERT_TRUE(SaveSnapshot(tc));
    const Bytes file = test::ReadFile(Sta());
    // The 28160 bytes of a mapper 0 file, then two RAM blocks of 8192 and the select byte: 28160 +
    // 16384 + 1.
    ASSERT_EQ(file.size(), 44545u);
    EXPECT_EQ(Bytes(file.begin() + 28160, file.begin() + 36352), block0);
    EXPECT_EQ(Bytes(file.begin() + 36352, file.begin() + 44544), block1);
    EXPECT_EQ(file[44544], 1);

    // Both blocks are cleared and block 0 is put in the window, so what the checks below find has
    // to come from the file.
    std::memset(tc.MapperState.mmc5.prgRam, 0, sizeof tc.MapperState.mmc5.prgRam);
    tc.MapperState.mmc5.ramSelect = 0;
    tc.PrgBankTable[0] = tc.MapperState.mmc5.prgRam[0];
    Scramble();
    ASSERT_TRUE(LoadSnapshot(tc));
    EXPECT_EQ(Memory(tc.MapperState.mmc5.prgRam[0], 0x2000), block0);
    EXPECT_EQ(Memory(tc.MapperState.mmc5.prgRam[1], 0x2000), block1);
    EXPECT_EQ(tc.MapperState.mmc5.ramSelect, 1);
    EXPECT_EQ(tc.PrgBankTable[0], tc.MapperState.mmc5.prgRam[1]);
    // A read through the CPU bus must give 7, the first byte of block 1; block 0 would give 6.
    EXPECT_EQ(CpuRead(tc, 0x6000), block1[0]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tc.MapperState.mmc5.bgBanks[i], tc.CartridgeImage.chrPages[4 + i]);
}

TEST_F(Snapshot, HeldDigitPicksTheSlotForSaveAndLoad) {
    Load();
    // 0x80 marks a key as held. With 3 and 7 both down the higher digit wins, and no file is
    // written for the lower one.
    tc.InputState.keys[ScanCode::Digit1 + 2] = 0x80;  // 3
    tc.InputState.keys[ScanCode::Digit1 + 6] = 0x80;  // 7
    tc.CpuState.a = 0x37;
    ASSERT_TRUE(SaveSnapshot(tc));
    EXPECT_TRUE(fs::exists(dir / "game.st7"));
    EXPECT_FALSE(fs::exists(dir / "game.st3"));
    EXPECT_FALSE(fs::exists(Sta()));

    std::memset(tc.InputState.keys, 0, sizeof tc.InputState.keys);
    tc.CpuState.a = 0x01;
    ASSERT_TRUE(SaveSnapshot(tc));
    EXPECT_EQ(fs::file_size(Sta()), 28160u);

    tc.InputState.keys[ScanCode::Digit1 + 6] = 0x80;
    ASSERT_TRUE(LoadSnapshot(tc));
    EXPECT_EQ(tc.CpuState.a, 0x37u);
    std::memset(tc.InputState.keys, 0, sizeof tc.InputState.keys);
    ASSERT_TRUE(LoadSnapshot(tc));
    EXPECT_EQ(tc.CpuState.a, 0x01u);
    tc.InputState.keys[ScanCode::Digit1 + 4] = 0x80;  // slot 5 was never written
    EXPECT_FALSE(LoadSnapshot(tc));
    EXPECT_EQ(tc.CpuState.a, 0x01u);
}

TEST_F(Snapshot, SavingAgainReplacesTheSlot) {
    Load();
    for (uint8_t a : {0x10, 0x20, 0x30}) {
        tc.CpuState.a = a;
        ASSERT_TRUE(SaveSnapshot(tc));
    }
    EXPECT_EQ(test::ReadFile(Sta())[2], 0x30);
    // The default-made iterator is the end of the listing. A temporary file left behind by a save
    // would raise the count to 3.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
        << "the image and game.sta, no leftovers";
}

TEST_F(Snapshot, PatternRamImageRoundTrip) {
    Load(0, 1, 0);  // the pattern block is the video memory alone: 16 pages
    SetDistinctState();
    tc.ChrBankTable[3] = tc.PpuState.videoMemory + 0x3C00;
    ASSERT_TRUE(SaveSnapshot(tc));
    const Bytes file = test::ReadFile(Sta());
    // Window 3 has its entry at 32 + 2 * 3, and 0x3C00 / 0x400 is page 15. With no ROM pages in
    // front, video memory starts at page 0, so the fourth name-table page is 11 here and 19 in an
    // image with 8 KB of pattern ROM.
    EXPECT_EQ(Get16(file, 32 + 2 * 3), 15);
    EXPECT_EQ(Get16(file, 56), 11) << "the fourth name-table page";
    Scramble();
    ASSERT_TRUE(LoadSnapshot(tc));
    EXPECT_EQ(tc.ChrBankTable[3], tc.PpuState.videoMemory + 0x3C00);
    EXPECT_EQ(tc.NameTableWindows[0], NameTablePagePointer(tc, FourthPage));
}

// Files that are not a snapshot of the loaded image: refused with one line on
// stderr, the machine exactly as it was.
class RefusedSnapshot : public Snapshot {
protected:
    void ExpectRefused(const Bytes& file, const std::string& why) {
        SCOPED_TRACE(why);
        test::WriteFile(Sta(), file);
        // Needed before the image is taken: right after Valid the machine still equals the file,
        // and a load that copied part of it before refusing would go unseen.
        Scramble();
        const MachineImage before = MachineImage::Take();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadSnapshot(tc));
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(MachineImage::Take() == before) << "the machine changed";
        EXPECT_NE(errors.find(Sta().string()), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
    void ExpectLoaded(const Bytes& file, const std::string& why) {
        SCOPED_TRACE(why);
        test::WriteFile(Sta(), file);
        Scramble();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(LoadSnapshot(tc));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
    // A valid snapshot of the loaded image.
    Bytes Valid() {
        // Load must have run first, as the state takes pages from the loaded image. The save is
        // checked with EXPECT because a fatal assertion cannot stand in a function that returns a
        // value.
        SetDistinctState();
        EXPECT_TRUE(SaveSnapshot(tc));
        return test::ReadFile(Sta());
    }
    // The file comes by value, so the caller's valid bytes stay good for the next case. The at
    // call throws for an offset past the end instead of writing there.
    static Bytes With(Bytes file, size_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) file.at(at++) = b;
        return file;
    }
};

TEST_F(RefusedSnapshot, WrongSizes) {
    Load();
    const Bytes valid = Valid();
    Bytes shorter(valid.begin(), valid.end() - 1);
    Bytes longer = valid;
    longer.push_back(0);
    Bytes mmc5Sized = valid;
    // The first 28160 bytes are still valid and the added ones are zeros, which makes the select
    // byte 0. The size alone is left as a reason to refuse the file.
    mmc5Sized.resize(44545);
    ExpectRefused({}, "empty");
    ExpectRefused(Bytes(valid.begin(), valid.begin() + 256), "header only");
    ExpectRefused(shorter, "one byte short");
    ExpectRefused(longer, "one byte long");
    ExpectRefused(mmc5Sized, "a mapper-5 snapshot on a mapper-0 image");
    ExpectLoaded(valid, "the file itself");
}

TEST_F(RefusedSnapshot, Mmc5SnapshotMustHaveTheMmc5Size) {
    Load(5);
    const Bytes valid = Valid();
    ExpectRefused(Bytes(valid.begin(), valid.begin() + 28160), "a mapper-0 snapshot on a mapper-5 image");
    ExpectRefused(Bytes(valid.begin(), valid.end() - 1), "without the select byte");
    ExpectRefused(With(valid, 44544, {2}), "select 2");
    ExpectRefused(With(valid, 44544, {0xFF}), "select $FF");
    ExpectLoaded(With(valid, 44544, {0}), "select 0");
    EXPECT_EQ(tc.PrgBankTable[0], tc.MapperState.mmc5.prgRam[0]);
}

TEST_F(RefusedSnapshot, WindowsOutsideTheBlocks) {
    Load();  // 4 program pages, 24 pattern-block pages
    const Bytes valid = Valid();
    // Program pages go up to 3 and pattern-block pages up to 23, so each limit is tried on both
    // sides. The bytes 0x00, 0x01 make 256, where the low byte alone would pass as page 0. The
    // bytes 0, 0x80 make 0x8000, which is negative in a signed 16-bit number and would slip under
    // a check of the upper limit alone.
    const struct {
        size_t at;
        std::initializer_list<uint8_t> bytes;
        bool fits;
        const char* what;
    } cases[] = {
        {17, {4}, false, "$8000 on page 4 of 4"},
        {20, {0xFF}, false, "$E000 on page 255"},
        {17, {3}, true, "$8000 on the last page"},
        {32, {24, 0}, false, "pattern window 0 at 24 KB"},
        {46, {0x00, 0x01}, false, "pattern window 7 at 256 KB"},
        {32, {23, 0}, true, "pattern window 0 on the last 1 KB"},
        {48, {0xFF, 0xFF}, false, "background page 0 at 64 MB"},
        {54, {24, 0}, false, "background page 3 past the block"},
        {56, {24, 0}, false, "name table $2000 past the block"},
        {62, {0, 0x80}, false, "name table $2C00 far past the block"},
        {62, {23, 0}, true, "name table $2C00 on the last 1 KB"},
        // Reserved bytes are ignored.
        {7, {0xFF}, true, "reserved byte 7"},
        {16, {0xFF}, true, "reserved byte 16"},
        {21, {0xFF, 0xFF, 0xFF, 0xFF}, true, "reserved bytes 21-24"},
        {64, {0xFF, 0xFF}, true, "reserved bytes 64-65"},
    };
    for (const auto& c : cases) {
        const Bytes file = With(valid, c.at, c.bytes);
        if (c.fits)
            ExpectLoaded(file, c.what);
        else
            ExpectRefused(file, c.what);
    }
    // A fitting file rebuilds its windows inside the blocks.
    ExpectLoaded(With(With(valid, 17, {3}), 32, {23, 0}), "last pages");
    EXPECT_EQ(tc.PrgBankTable[1], tc.CartridgeImage.prgRom + 3 * 0x2000);
    // Page 23 less the 8 ROM pages is page 15 of the video memory, at 15 * 0x400 = 0x3C00.
    EXPECT_EQ(tc.ChrBankTable[0], tc.PpuState.videoMemory + 0x3C00);
}

TEST_F(RefusedSnapshot, SnapshotOfALargerImage) {
    Load(4, 8, 4);  // 16 program pages, 48 pattern-block pages
    SetDistinctState();
    MapPrgPage(tc, 1, 15);
    MapChrPage(tc, 0, 31);
    ASSERT_TRUE(SaveSnapshot(tc));
    const Bytes big = test::ReadFile(Sta());
    Load(4, 2, 1);  // the same board, a smaller image
    // Both images use mapper 4, and the file size does not depend on the image size, so the page
    // numbers must give the file away: program page 15 and pattern page 31 against limits of 4 and
    // 24 pages.
    ExpectRefused(big, "pages beyond the smaller image");
}

TEST_F(Snapshot, MissingFileChangesNothingSilently) {
    Load();
    Scramble();
    const MachineImage before = MachineImage::Take();
    testing::internal::CaptureStderr();
    // Nothing was saved in this test's directory. Unlike a refused file, an absent one gives false
    // without a line on stderr.
    EXPECT_FALSE(LoadSnapshot(tc));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(MachineImage::Take() == before);
}

}  // namespace
