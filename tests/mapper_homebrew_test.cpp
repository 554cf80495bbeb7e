// Action 53 (28), UNROM 512 (30) and GTROM (111): the pages and name tables
// their writes leave, the pattern RAM larger than 8 KB, the flash chip's
// command sequences, the battery file that holds the flashed program ROM,
// and the registers a loaded state may hold.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "cartridge/image_paths.h"
#include "console/console.h"
#include "cpu/bus.h"
#include "mappers/board.h"
#include "save/battery.h"
#include "save/machine_state.h"
#include "save/save_paths.h"
#include "save/snapshot.h"
#include "tests/board_fixture.h"
#include "tests/harness.h"
#include "tests/test_console.h"
#include "video/ppu.h"

namespace {

using namespace board;

// A 32 KB bank is four 8 KB pages in a row, behind the program RAM entry that leads the list: bank
// 5 gives pages 20, 21, 22 and 23. Bank 15 ends at page 63, the last page of a 512 KB program.
constexpr Prg Prg32k(int b) { return {PrgRam, 4 * b, 4 * b + 1, 4 * b + 2, 4 * b + 3}; }
// The two halves are chosen separately, each as a 16 KB bank number that is doubled to its first 8
// KB page. Prg16k(5, 31) expects pages 10, 11, 62 and 63.
constexpr Prg Prg16k(int low, int high) { return {PrgRam, 2 * low, 2 * low + 1, 2 * high, 2 * high + 1}; }
// Four name tables taken from consecutive pattern pages, so page 24 stands for pages 24 to 27. The
// caller gives the first page, not a bank number.
constexpr Nt NtFrom(int page) { return {RomNt(page), RomNt(page + 1), RomNt(page + 2), RomNt(page + 3)}; }

// Action 53: register r selected at $5000, then written at $8000.
std::vector<Write> A53(std::initializer_list<std::pair<int, int>> registers) {
    // The pairs keep their order, since a later row entry may depend on an earlier one. {{0x80,
    // 0x02}, {0x81, 0x05}} becomes four writes: $80 to $5000, $02 to $8000, $81 to $5000, $05 to
    // $8000.
    std::vector<Write> writes;
    for (const auto& [r, v] : registers) {
        // The select must come before its value, because a write at $8000 goes to whichever
        // register was selected last.
        writes.push_back({0x5000, static_cast<uint8_t>(r)});
        writes.push_back({0x8000, static_cast<uint8_t>(v)});
    }
    return writes;
}

class HomebrewWindows : public testing::TestWithParam<WindowCase> {};

// For Action 53 the mode's bits 4-5 set how many inner bits count, and bits 2-3 how the 16 KB
// halves are formed. Mode $3F, outer $0F and inner $05 fix the high half at 2 * 15 + 1 = 31, while
// the low half takes the inner bank inside the 256 KB game: 16 + 5 = 21. With mode $0F and outer 2
// the game is 32 KB, so just one bit of inner $0F is left and both halves show bank 5.
TEST_P(HomebrewWindows, ShowThePagesTheWritesSelect) { ExpectWindows(GetParam()); }

// Pattern RAM: 32 KB on all three boards (32 pages).
const WindowCase WindowCases[] = {
    // 28: Action 53. Power-on: the outer bank all ones, 32 KB mode, one-screen lower.
    {.name = "A53_PowerOnLast32k", .mapper = 28, .writes = {}, .prg = Prg32k(15), .nt = LowerNt, .chr8k = 0},
    {.name = "A53_Outer32k", .mapper = 28, .writes = A53({{0x80, 0x02}, {0x81, 0x05}}), .prg = Prg32k(5),
     .nt = VerticalNt, .chr8k = 0},
    {.name = "A53_32kModeOn64kGame", .mapper = 28, .writes = A53({{0x80, 0x13}, {0x81, 0x06}, {0x01, 0x01}}),
     .prg = Prg32k(7), .nt = HorizontalNt, .chr8k = 0},
    {.name = "A53_FixedHighOn256kGame", .mapper = 28, .writes = A53({{0x80, 0x3F}, {0x81, 0x0F}, {0x01, 0x05}}),
     .prg = Prg16k(21, 31), .nt = HorizontalNt, .chr8k = 0},
    {.name = "A53_FixedLowOn128kGame", .mapper = 28, .writes = A53({{0x80, 0x2A}, {0x81, 0x04}, {0x01, 0x03}}),
     .prg = Prg16k(8, 11), .nt = VerticalNt, .chr8k = 0},
    {.name = "A53_InnerBitsBeyondTheGameIgnored", .mapper = 28,
     .writes = A53({{0x80, 0x0F}, {0x81, 0x02}, {0x01, 0x0F}}), .prg = Prg16k(5, 5), .nt = HorizontalNt,
     .chr8k = 0},
    {.name = "A53_PatternBank", .mapper = 28, .writes = A53({{0x00, 0x03}}), .prg = Prg32k(15), .chr = ChrFrom(24),
     .nt = LowerNt, .chr8k = 0},
    {.name = "A53_OneScreenPageFromPatternWrite", .mapper = 28, .writes = A53({{0x00, 0x12}}), .prg = Prg32k(15),
     .chr = ChrFrom(16), .nt = UpperNt, .chr8k = 0},
    {.name = "A53_OneScreenPageFromInnerWrite", .mapper = 28, .writes = A53({{0x01, 0x10}}), .prg = Prg32k(15),
     .nt = UpperNt, .chr8k = 0},
    {.name = "A53_Bit4LeavesOtherMirroring", .mapper = 28, .writes = A53({{0x80, 0x02}, {0x00, 0x10}}),
     .prg = Prg32k(15), .nt = VerticalNt, .chr8k = 0},
    {.name = "A53_SelectIsValueAnd81", .mapper = 28, .writes = {{0x5FFF, 0xFF}, {0xC000, 0x00}}, .prg = Prg32k(0),
     .nt = LowerNt, .chr8k = 0},
    {.name = "A53_NothingBelow5000Or8000", .mapper = 28, .writes = {{0x5000, 0x81}, {0x6000, 0x00}, {0x4020, 0x80}},
     .prg = Prg32k(15), .nt = LowerNt, .chr8k = 0},
    // 30: UNROM 512. Bits 0-4 the bank at $8000, 5-6 the pattern bank, 7 the one-screen page.
    {.name = "U512_Fields", .mapper = 30, .writes = {{0x8000, 0x65}}, .prg = Prg16k(5, 31), .chr = ChrFrom(24),
     .chr8k = 0},
    {.name = "U512_FiveBankBits", .mapper = 30, .writes = {{0xFFFF, 0x1E}}, .prg = Prg16k(30, 31), .chr8k = 0},
    {.name = "U512_VerticalKeepsBit7", .mapper = 30, .writes = {{0x8000, 0x80}}, .nt = VerticalNt, .chr8k = 0,
     .flags6 = VerticalFlag},
    {.name = "U512_OneScreenUpper", .mapper = 30, .writes = {{0x8000, 0x80}}, .nt = UpperNt, .chr8k = 0,
     .flags6 = FourScreenFlag},
    {.name = "U512_OneScreenLower", .mapper = 30, .writes = {{0x8000, 0x80}, {0x8000, 0x00}}, .nt = LowerNt,
     .chr8k = 0, .flags6 = FourScreenFlag},
    {.name = "U512_FourScreenInTheLast8kOfPatternRam", .mapper = 30, .writes = {{0x8000, 0x80}}, .nt = NtFrom(24),
     .chr8k = 0, .flags6 = FourScreenFlag | VerticalFlag},
    {.name = "U512_FlashBoardRegisterAtC000Only", .mapper = 30, .writes = {{0x8000, 0x25}}, .chr8k = 0,
     .flags6 = BatteryFlag},
    {.name = "U512_FlashBoardC000", .mapper = 30, .writes = {{0xC000, 0x25}}, .prg = Prg16k(5, 31),
     .chr = ChrFrom(8), .chr8k = 0, .flags6 = BatteryFlag},
    {.name = "U512_IgnoresProgramRam", .mapper = 30, .writes = {{0x6000, 0x65}}, .chr8k = 0},
    // 111: GTROM, the register at $5000-$5FFF and $7000-$7FFF; name tables in pages 16-31.
    {.name = "Gtrom_PowerOn", .mapper = 111, .writes = {}, .prg = Prg32k(0), .nt = NtFrom(16), .chr8k = 0},
    {.name = "Gtrom_Fields", .mapper = 111, .writes = {{0x5000, 0x3B}}, .prg = Prg32k(11), .chr = ChrFrom(8),
     .nt = NtFrom(24), .chr8k = 0},
    {.name = "Gtrom_7000Too", .mapper = 111, .writes = {{0x7FFF, 0x1F}}, .prg = Prg32k(15), .chr = ChrFrom(8),
     .nt = NtFrom(16), .chr8k = 0},
    {.name = "Gtrom_LedsIgnored", .mapper = 111, .writes = {{0x5FFF, 0xC2}}, .prg = Prg32k(2), .nt = NtFrom(16),
     .chr8k = 0},
    {.name = "Gtrom_NoRegisterElsewhere", .mapper = 111,
     .writes = {{0x8000, 0x3B}, {0x6000, 0x3B}, {0x4020, 0x3B}, {0xFFFF, 0x3B}}, .prg = Prg32k(0), .nt = NtFrom(16),
     .chr8k = 0, .flags6 = BatteryFlag},
};

// Googletest needs each generated name to be unique and made of letters, digits and underscores,
// so a new row's name has to keep to that.
INSTANTIATE_TEST_SUITE_P(Homebrew, HomebrewWindows, testing::ValuesIn(WindowCases), ByName());

// Writes through $2006/$2007 land in the bank the register selects, and a
// bank beyond the first 8 KB keeps its own bytes.
TEST(HomebrewPatternRam, BanksBeyondTheFirst8kKeepTheirOwnBytes) {
    // Zero pattern ROM pages make the loader provide pattern RAM instead. For this board that is
    // 32 pages of 1 KB, or $8000 bytes, which the next two checks establish before the banks are
    // used.
    Load(30, 2, 0);
    EXPECT_EQ(tc.CartridgeImage.chrPageCount, 32);
    EXPECT_EQ(tc.CartridgeImage.chrRamBytes, 0x8000);
    auto poke = [](uint8_t bank, uint8_t value) {
        // The pattern bank sits in bits 5-6, so bank 3 is written as $60. The shift leaves the
        // program bank bits at zero.
        BusWrite(tc, static_cast<uint8_t>(bank << 5), 0x8000);
        // $2006 takes the high byte first and the low byte second, giving pattern address $0123.
        // It is set again on each call because a write to $2007 moves the address on.
        BusWrite(tc, 0x01, 0x2006);
        BusWrite(tc, 0x23, 0x2006);
        BusWrite(tc, value, 0x2007);
    };
    // The four banks are filled before one is read back. Were two of them to share memory, the
    // later value would have replaced the earlier one by the time of the check.
    for (uint8_t bank = 0; bank < 4; ++bank) poke(bank, static_cast<uint8_t>(0x40 + bank));
    // Reads the memory itself and not through the mapped windows: bank 3 must hold $43 at offset
    // $6123.
    for (int bank = 0; bank < 4; ++bank) EXPECT_EQ(tc.CartridgeImage.chrBlock[bank * 0x2000 + 0x123], 0x40 + bank);
}

// The flash chip's sequences, for each board the writes that reach it.
struct FlashCase {
    const char* name;
    int mapper;
    std::vector<Write> writes;
    size_t at;         // program ROM offset looked at
    uint8_t expected;  // its byte after the writes
    // Zero means there is no second offset to look at, so offset 0 itself cannot be used here.
    size_t also = 0;   // a second offset, and its byte
    // The default is the filler byte, for a neighbour that an erase or a program command must
    // leave alone.
    uint8_t alsoExpected = 0xEA;
    // Googletest finds this by argument lookup and prints the row's name in a failure instead of
    // the raw bytes of the struct.
    friend void PrintTo(const FlashCase& c, std::ostream* os) { *os << c.name; }
};

// UNROM 512: $5555 is bank 1's $9555, $2AAA bank 0's $AAAA; the bank
// register at $C000.
std::vector<Write> U512Unlock(uint8_t command) {
    // Unlocking takes $AA, then $55, then the command, each at its own chip address, and the bank
    // has to be switched between them because the two addresses lie in different 16 KB banks.
    // $9555 in bank 1 is $4000 + $1555 = $5555. Bank 1 is still selected afterwards, so a caller
    // that programs elsewhere must write $C000 first.
    return {{0xC000, 1}, {0x9555, 0xAA}, {0xC000, 0}, {0xAAAA, 0x55}, {0xC000, 1}, {0x9555, command}};
}
// GTROM: $5555 is bank 0's $D555, $2AAA its $AAAA; the register at $5000.
std::vector<Write> GtUnlock(uint8_t command) { return {{0x5000, 0}, {0xD555, 0xAA}, {0xAAAA, 0x55}, {0xD555, command}}; }

class Flash : public testing::TestWithParam<FlashCase> {};

// Program pages hold $EA but for their first byte (the page number).
TEST_P(Flash, SequencesProgramAndErase) {
    const FlashCase& c = GetParam();
    // The battery flag is what makes the board accept flash commands; FlashWithoutBattery covers
    // the same boards without it. The large program gives the chip offsets up to $7FFFF.
    Load(c.mapper, LargePrg16k, 0, BatteryFlag);
    Apply(c.writes);
    EXPECT_EQ(tc.CartridgeImage.prgRom[c.at], c.expected) << std::hex << c.at;
    // Used mostly to see where an erase stops: after $30 at chip address $5555, $5000 must read
    // $FF while $4FFF still holds $EA.
    if (c.also) {
        EXPECT_EQ(tc.CartridgeImage.prgRom[c.also], c.alsoExpected) << std::hex << c.also;
    }
}

const FlashCase FlashCases[] = {
    {"U512_ProgramClearsBits", 30, Join({U512Unlock(0xA0), {{0xC000, 7}, {0x8123, 0x3C}}}), 7 * 0x4000 + 0x123,
     0xEA & 0x3C},
    {"U512_ProgramCannotSetBits", 30,
     Join({U512Unlock(0xA0), {{0xC000, 7}, {0x8123, 0x0F}}, U512Unlock(0xA0), {{0xC000, 7}, {0x8123, 0xF0}}}),
     7 * 0x4000 + 0x123, 0x00},
    {"U512_SectorErase", 30, Join({U512Unlock(0x80), U512Unlock(0x30) /* $30 lands at bank 1 $9555 */}),
     0x5000, 0xFF, 0x4FFF, 0xEA},
    {"U512_SectorEraseAnywhere", 30,
     Join({U512Unlock(0x80), {{0xC000, 1}, {0x9555, 0xAA}, {0xC000, 0}, {0xAAAA, 0x55}, {0xC000, 9}, {0xA345, 0x30}}}),
     9 * 0x4000 + 0x2000, 0xFF, 9 * 0x4000 + 0x3000, 0xEA},
    {"U512_ChipErase", 30, Join({U512Unlock(0x80), U512Unlock(0x10)}), 0x7FFFF, 0xFF, 0x2000, 0xFF},
    {"U512_WrongAddressBreaksTheSequence", 30,
     {{0xC000, 1}, {0x9555, 0xAA}, {0xC000, 0}, {0xAAAB, 0x55}, {0xC000, 1}, {0x9555, 0xA0}, {0x8123, 0x00}},
     0x4123, 0xEA},
    {"U512_F0EndsTheSequence", 30, Join({{{0xC000, 1}, {0x9555, 0xAA}, {0x9555, 0xF0}}, {{0xC000, 0}, {0xAAAA, 0x55}},
                                         {{0xC000, 1}, {0x9555, 0xA0}, {0x8123, 0x00}}}),
     0x4123, 0xEA},
    {"U512_C000WritesNeverReachTheChip", 30, Join({U512Unlock(0xA0), {{0xC123, 0x00}}}), 31 * 0x4000 + 0x123, 0xEA},
    {"Gtrom_Program", 111, Join({GtUnlock(0xA0), {{0x5000, 0x0C}, {0xF001, 0x81}}}), 12 * 0x8000 + 0x7001,
     0xEA & 0x81},
    {"Gtrom_SectorErase", 111, Join({GtUnlock(0x80), GtUnlock(0x30)}), 0x5000, 0xFF, 0x6001, 0xEA},
    {"Gtrom_CommandAddressesAreA0ToA14", 111,
     Join({{{0x5000, 3}, {0xD555, 0xAA}, {0xAAAA, 0x55}, {0xD555, 0xA0}, {0x8000, 0x00}}}), 3 * 0x8000, 0x00},
};

// Programming can only clear bits, so the result is the old byte AND the new one: $EA with $3C
// leaves $28, and $0F followed by $F0 leaves 0. An erase sets bytes to $FF over a 4 KB sector:
// $A345 in bank 9 clears that bank's $2000-$2FFF, and $3000 keeps $EA. The GTROM erase looks at
// $6001 because $6000 is the first byte of a page and holds its number.
INSTANTIATE_TEST_SUITE_P(Homebrew, Flash, testing::ValuesIn(FlashCases), ByName());

TEST(FlashWithoutBattery, WritesLeaveTheProgramRom) {
    for (int mapper : {30, 111}) {
        SCOPED_TRACE(mapper);
        Load(mapper, LargePrg16k, 0);
        // A chip erase is the strongest probe, since an accepted one would turn the whole program
        // to $FF, whatever offset is looked at.
        Apply(mapper == 30 ? Join({U512Unlock(0x80), U512Unlock(0x10)}) : Join({GtUnlock(0x80), GtUnlock(0x10)}));
        // Offset $2001 avoids $2000, where the page number is stored in place of $EA.
        EXPECT_EQ(tc.CartridgeImage.prgRom[0x2001], 0xEA);
    }
}

// The battery file of a flash board is its whole program ROM: written at
// exit, and read over the image's program at the next load.
TEST(FlashSave, TheBatteryFileHoldsTheProgramRomAndComesBack) {
    for (int mapper : {30, 111}) {
        SCOPED_TRACE(mapper);
        test::TempDir dir;
        const std::filesystem::path image = dir / "game.nes";
        test::ImageSpec shape{8, 0, mapper, BatteryFlag};
        test::WriteFile(image, test::MakeImage(shape));
        // The path must be set before the image is loaded, because loading is what reads the
        // battery file. On this first load there is none yet.
        tc.ImagePaths.batteryPath = PathWithExtension(image.string(), "sav");
        ASSERT_TRUE(test::LoadImageFile(image.string()));
        Apply(mapper == 30 ? Join({U512Unlock(0xA0), {{0xC000, 5}, {0x8321, 0x12}}})
                           : Join({GtUnlock(0xA0), {{0x5000, 2}, {0x8321, 0x12}}}));
        // Both boards program CPU address $8321, but their bank sizes differ: bank 5 of 16 KB
        // gives offset $14321, bank 2 of 32 KB gives $10321.
        const size_t at = mapper == 30 ? 5 * 0x4000 + 0x321 : 2 * 0x8000 + 0x321;
        // $EA AND $12 is $02. This is an ASSERT because the checks on the saved file mean nothing
        // if the byte was never programmed.
        ASSERT_EQ(tc.CartridgeImage.prgRom[at], 0xEA & 0x12);
        ASSERT_TRUE(SaveBatteryRam(tc));
        const std::vector<uint8_t> saved = test::ReadFile(dir / "game.sav");
        ASSERT_EQ(saved.size(), 8u * 0x4000);
        EXPECT_EQ(saved[at], 0xEA & 0x12);
        EXPECT_EQ(test::ReadFile(image), test::MakeImage(shape)) << "the image itself is never written";
        // The image still has $EA at this offset, so a $02 after loading again can have come from
        // game.sav alone.
        ASSERT_TRUE(test::LoadImageFile(image.string()));
        EXPECT_EQ(tc.CartridgeImage.prgRom[at], 0xEA & 0x12);
        // The next byte was not programmed and must come back as the filler, which shows the file
        // was laid over the program at the right offset.
        EXPECT_EQ(tc.CartridgeImage.prgRom[at + 1], 0xEA);
        // The console is shared with other tests, so the path into this temporary directory must
        // not stay behind.
        tc.ImagePaths.batteryPath.clear();
    }
}

// The face's save RAM (the libretro core's, the library's) is the program ROM too.
TEST(FlashSave, TheFaceOffersTheProgramRomAsSaveRam) {
    test::TempDir dir;
    test::WriteFile(dir / "game.nes", test::MakeImage({8, 0, 30, BatteryFlag}));
    const ConsolePtr c = MakeConsole();
    ASSERT_TRUE(LoadImageFile(*c, (dir / "game.nes").string()));
    // There is room for two blocks though one is expected, so a second block would show in the
    // returned count.
    MemoryBlockRef blocks[2];
    ASSERT_EQ(ConsoleSaveRam(*c, blocks), 1);
    EXPECT_EQ(blocks[0].size, 8u * 0x4000);
    EXPECT_EQ(blocks[0].data[0x4000], 2) << "program page 2's first byte";
}

// A whole-machine state carries the flashed program ROM and the pattern RAM
// beyond 8 KB.
TEST(HomebrewState, CarriesTheFlashedProgramAndThePatternRam) {
    Load(30, LargePrg16k, 0, BatteryFlag);
    // Bank 3, address $8010, is program offset $C010, where $EA AND $01 leaves 0.
    Apply(Join({U512Unlock(0xA0), {{0xC000, 3}, {0x8010, 0x01}}}));
    // Offset $7000 lies in the last of the four 8 KB pattern banks, outside what a state limited
    // to 8 KB would hold.
    tc.CartridgeImage.chrBlock[0x7000] = 0x5A;
    std::vector<uint8_t> state(MachineStateSize(tc));
    ASSERT_TRUE(SaveMachineState(tc, state.data(), state.size(), 1));
    // Both bytes are spoiled after saving, so the checks pass only if loading really puts them
    // back.
    tc.CartridgeImage.prgRom[3 * 0x4000 + 0x10] = 0x77;
    tc.CartridgeImage.chrBlock[0x7000] = 0;
    const char* why = nullptr;
    ASSERT_TRUE(LoadMachineState(tc, state.data(), state.size(), 1, &why)) << why;
    EXPECT_EQ(tc.CartridgeImage.prgRom[3 * 0x4000 + 0x10], 0xEA & 0x01);
    EXPECT_EQ(tc.CartridgeImage.chrBlock[0x7000], 0x5A);
}

// A snapshot holds them too, after the classic layout, and a file of the
// classic size is no snapshot of such an image.
TEST(HomebrewSnapshot, HoldsTheFlashedProgramAndThePatternRam) {
    std::memset(tc.InputState.keys, 0, sizeof tc.InputState.keys);  // no digit held: game.sta
    test::TempDir dir;
    const std::filesystem::path image = dir / "game.nes";
    test::WriteFile(image, test::MakeImage({8, 0, 30, BatteryFlag}));
    tc.ImagePaths.batteryPath = PathWithExtension(image.string(), "sav");
    ASSERT_TRUE(test::LoadImageFile(image.string()));
    // $63 sets bits 0-4 to 3 and bits 5-6 to 3, so one write chooses both the program bank to be
    // flashed and the pattern bank that the load must restore.
    Apply(Join({U512Unlock(0xA0), {{0xC000, 0x63}, {0x8010, 0x01}}}));  // bank 3, pattern bank 3
    tc.CartridgeImage.chrBlock[0x7000] = 0x5A;
    ASSERT_TRUE(SaveSnapshot(tc));
    const std::vector<uint8_t> file = test::ReadFile(dir / "game.sta");
    // The extra length is the 32 KB of pattern RAM plus the eight 16 KB program pages, $28000
    // bytes beyond the classic size.
    EXPECT_EQ(file.size(), SnapshotSize + 0x8000 + 8 * 0x4000);
    tc.CartridgeImage.prgRom[3 * 0x4000 + 0x10] = 0x77;
    tc.CartridgeImage.chrBlock[0x7000] = 0;
    // Points the pattern windows at pages 0-7, so that finding pages 24-31 after loading proves
    // the windows were mapped again and not just left as they were.
    MapChr(tc, 0, 8, 0);
    ASSERT_TRUE(LoadSnapshot(tc));
    EXPECT_EQ(tc.CartridgeImage.prgRom[3 * 0x4000 + 0x10], 0xEA & 0x01);
    EXPECT_EQ(tc.CartridgeImage.chrBlock[0x7000], 0x5A);
    EXPECT_EQ(PatternPages(), ChrFrom(24));

    // Keeps the classic part of a valid file and drops the rest, so the length is all that is
    // wrong with it.
    test::WriteFile(dir / "game.sta", std::vector<uint8_t>(file.begin(), file.begin() + SnapshotSize));
    // The capture must start before the load and end with GetCapturedStderr, which also hands
    // stderr back.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadSnapshot(tc));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("not a snapshot of this image"), std::string::npos);
    tc.ImagePaths.batteryPath.clear();
}

TEST(HomebrewState, RegistersOutsideTheirRangeAreRefused) {
    struct Case {
        int mapper;
        // A pointer to member lets one loop spoil a different field for each row.
        int32_t HomebrewRegisters::*field;
        int32_t bad;
    };
    const Case cases[] = {
        {28, &HomebrewRegisters::select, 0x02},   {28, &HomebrewRegisters::mode, 0x100},
        {28, &HomebrewRegisters::outerBank, -1},  {30, &HomebrewRegisters::flashStep, 7},
        {111, &HomebrewRegisters::flashStep, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mapper " << c.mapper);
        Load(c.mapper, 2, 0);
        ASSERT_NE(tc.CurrentBoard->stateValid, nullptr);
        // The state just after loading has to pass first; otherwise the refusal below could be due
        // to something other than the spoiled field.
        EXPECT_TRUE(tc.CurrentBoard->stateValid(tc));
        const HomebrewRegisters kept = tc.MapperState.homebrew;
        // One field at a time goes out of range. A select of $02, for instance, has a bit outside
        // the $81 that a write can leave, and a mode of $100 does not fit the byte written. The
        // member access binds before .*, so c.field needs no parentheses.
        tc.MapperState.homebrew.*c.field = c.bad;
        EXPECT_FALSE(tc.CurrentBoard->stateValid(tc));
        // Puts the registers back so that the shared console does not keep a state its own board
        // refuses.
        tc.MapperState.homebrew = kept;
    }
}

}  // namespace
