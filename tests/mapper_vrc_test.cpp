// Konami VRC family (mappers 21-26, 73, 75, 85): register decoding of each
// wiring and the windows each write points.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/board_fixture.h"
#include "tests/test_console.h"

namespace {

using namespace board;

constexpr Chr PowerOnChr = {0, 1, 2, 3, 4, 5, 6, 7};

// ---------------------------------------------------------------------------
// Windows after a sequence of writes. Images: 64 program pages, 256 pattern
// pages, horizontal name tables unless a row says otherwise.

class VrcWindows : public testing::TestWithParam<WindowCase> {};

// Each row becomes a test of its own, with the row handed over through GetParam. Supporting
// another register or wiring normally means adding a row and leaving this body alone.
TEST_P(VrcWindows, ShowThePagesTheWritesSelect) {
    // Rows that expect horizontal name tables start from VerticalFlag, because the default image
    // is horizontal already and an ignored write would pass unnoticed. Several rows write in an
    // order that matters, such as a swap or high-bit register before the bank it affects, so
    // writes within a row cannot be rearranged freely.
    ExpectWindows(GetParam());
}

// VRC4 and mapper 23 build a page from two nibbles: 5 then 1 gives 0x15, and 0xF3 then 0xE1 also
// keeps only the low nibbles, giving 0x13. Mapper 22 halves the same register, so 0x15 shows page
// 10. With 128 pattern pages, 0xFF wraps to 127. At $8000 VRC6 takes a 16 KB bank, two pages wide:
// 3 gives 6, 7, and 9 with eight banks wraps to 1, giving 2, 3. At $C000 it takes a single 8 KB
// page. VRC1 keeps four program bits, so 0x13 is page 3.
const WindowCase WindowCases[] = {
    // VRC4, mappers 21 and 25.
    {.name = "Vrc4_LowThenHighNibble", .mapper = 21, .writes = {{0xB000, 0x05}, {0xB002, 0x01}},
     .chr = {0x15, 1, 2, 3, 4, 5, 6, 7}},
    {.name = "Vrc4_NibblesTakeBits0To3OfTheValue", .mapper = 21, .writes = {{0xB000, 0xF3}, {0xB002, 0xE1}},
     .chr = {0x13, 1, 2, 3, 4, 5, 6, 7}},
    {.name = "Vrc4_EveryGroupAndEveryWiring",
     .mapper = 21,
     .writes = {{0xB000, 0xA}, {0xB040, 0x1}, {0xB080, 0xB}, {0xB0C0, 0x2}, {0xC000, 0x3}, {0xC008, 0x1},
                {0xC010, 0x4}, {0xC00C, 0x1}, {0xD000, 0x5}, {0xD020, 0x1}, {0xD004, 0x6}, {0xD006, 0x1},
                {0xE000, 0x7}, {0xE002, 0x1}, {0xE001, 0x8}, {0xE030, 0x1}},
     .chr = {0x1A, 0x2B, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}},
    {.name = "Vrc4_Mapper25Alike", .mapper = 25, .writes = {{0xE001, 0x8}, {0xE003, 0x1}, {0xB004, 0x2}},
     .chr = {0, 2, 2, 3, 4, 5, 6, 0x18}},
    {.name = "Vrc4_UnlistedLowBytesAreNothing",
     .mapper = 21,
     .writes = {{0xB005, 9}, {0xB0FF, 9}, {0xB100, 9}, {0xC041, 9}, {0xBF00, 9}, {0xA0C0, 9}, {0x7000, 9}}},
    {.name = "Vrc4_PatternPageWraps", .mapper = 21, .writes = {{0xB000, 0xF}, {0xB002, 0xF}},
     .chr = {127, 1, 2, 3, 4, 5, 6, 7}, .chr8k = 16},
    {.name = "Vrc4_ProgramBanks", .mapper = 21, .writes = {{0x8000, 5}, {0xA000, 7}}, .prg = {-1, 5, 7, 62, 63}},
    {.name = "Vrc4_ProgramBanksAtTheOtherEnd", .mapper = 25, .writes = {{0x8FFF, 6}, {0xAFFF, 8}},
     .prg = {-1, 6, 8, 62, 63}},
    {.name = "Vrc4_ProgramBankWraps", .mapper = 21, .writes = {{0x8000, 0x13}}, .prg = {-1, 3, 1, 14, 15},
     .prg16k = 8},
    {.name = "Vrc4_ProgramAddressesInBetweenAreNothing",
     .mapper = 21,
     .writes = {{0x8001, 5}, {0x8FFE, 5}, {0x8F00, 5}, {0xA001, 5}, {0xAFFE, 5}, {0x9FFF, 5}, {0xBFFF, 5}}},
    {.name = "Vrc4_SwapMovesTheBankToC000", .mapper = 21, .writes = {{0x9002, 2}, {0x8000, 4}, {0x8001, 9}},
     .prg = {-1, 0, 1, 4, 63}},
    {.name = "Vrc4_SwapAtEveryWiring",
     .mapper = 25,
     .writes = {{0x9008, 2}, {0x8000, 4}, {0x9020, 0}, {0x8000, 5}, {0x9040, 2}, {0x8FFF, 6}},
     .prg = {-1, 5, 1, 6, 63}},
    // Turning the swap off moves nothing: $8000 keeps its page until written.
    {.name = "Vrc4_FixedWindowsNeverMove", .mapper = 21, .writes = {{0x8000, 9}, {0x9002, 2}, {0x9002, 0}},
     .prg = {-1, 9, 1, 62, 63}},
    {.name = "Vrc4_SwapIsBit1", .mapper = 21, .writes = {{0x9002, 0xFD}, {0x8000, 4}}, .prg = {-1, 4, 1, 62, 63}},
    {.name = "Vrc4_Mapper23SwapAddressIsNothing", .mapper = 21, .writes = {{0x9001, 2}, {0x9010, 2}, {0x8000, 4}},
     .prg = {-1, 4, 1, 62, 63}},
    {.name = "Vrc4_Mirroring0", .mapper = 21, .writes = {{0x9000, 0}}, .nt = VerticalNt},
    {.name = "Vrc4_Mirroring1", .mapper = 21, .writes = {{0x9000, 1}}, .nt = HorizontalNt, .flags6 = VerticalFlag},
    {.name = "Vrc4_Mirroring2", .mapper = 25, .writes = {{0x9000, 0xFE}}, .nt = LowerNt},
    {.name = "Vrc4_Mirroring3", .mapper = 21, .writes = {{0x9000, 3}}, .nt = UpperNt},
    {.name = "Vrc4_MirroringOnlyAt9000", .mapper = 21, .writes = {{0x9003, 0}, {0x90FF, 0}, {0x9100, 0}}},

    // VRC2/VRC4, mapper 23: the select inputs the other way round.
    {.name = "Vrc2b_B001IsTheHighNibbleOfWindow0", .mapper = 23, .writes = {{0xB000, 0x05}, {0xB001, 0x01}},
     .chr = {0x15, 1, 2, 3, 4, 5, 6, 7}},
    {.name = "Vrc2b_EveryGroupAndEveryWiring",
     .mapper = 23,
     .writes = {{0xB000, 0xA}, {0xB080, 0x1}, {0xB040, 0xB}, {0xB0C0, 0x2}, {0xC000, 0x3}, {0xC004, 0x1},
                {0xC020, 0x4}, {0xC00C, 0x1}, {0xD000, 0x5}, {0xD010, 0x1}, {0xD008, 0x6}, {0xD030, 0x1},
                {0xE000, 0x7}, {0xE001, 0x1}, {0xE002, 0x8}, {0xE003, 0x1}},
     .chr = {0x1A, 0x2B, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18}},
    // $06 is a mapper-21 address only.
    {.name = "Vrc2b_06IsNothing", .mapper = 23, .writes = {{0xB006, 1}, {0xC006, 1}}},
    {.name = "Vrc2b_SwapAddresses", .mapper = 23, .writes = {{0x9080, 2}, {0x8000, 4}, {0x9002, 0}, {0xA000, 7}},
     .prg = {-1, 0, 7, 4, 63}},
    {.name = "Vrc2b_Mirroring", .mapper = 23, .writes = {{0x9000, 3}}, .nt = UpperNt},

    // VRC2, mapper 22: register bit 0 is dropped.
    {.name = "Vrc2a_RegisterShiftedRight", .mapper = 22, .writes = {{0xB000, 0x05}, {0xB002, 0x01}},
     .chr = {10, 1, 2, 3, 4, 5, 6, 7}},
    {.name = "Vrc2a_EveryGroup",
     .mapper = 22,
     .writes = {{0xB001, 0x4}, {0xB003, 0x2}, {0xC000, 0x6}, {0xC002, 0x1}, {0xC001, 0x8}, {0xC003, 0x1},
                {0xD000, 0xA}, {0xD002, 0x1}, {0xD001, 0xC}, {0xD003, 0x1}, {0xE000, 0xE}, {0xE002, 0x1},
                {0xE001, 0x1}, {0xE003, 0x2}},
     .chr = {0, 0x12, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10}},
    {.name = "Vrc2a_OtherWiringsAreNothing", .mapper = 22, .writes = {{0xB004, 9}, {0xB008, 9}, {0xB010, 9}, {0xB0C0, 9}}},
    {.name = "Vrc2a_NoSwap", .mapper = 22, .writes = {{0x9002, 2}, {0x9001, 2}, {0x8000, 4}, {0xAFFF, 5}},
     .prg = {-1, 4, 5, 62, 63}},
    {.name = "Vrc2a_Mirroring", .mapper = 22, .writes = {{0x9000, 2}}, .nt = LowerNt},

    // VRC6, mappers 24 and 26.
    {.name = "Vrc6_ProgramBanks", .mapper = 24, .writes = {{0x8000, 3}, {0xC000, 9}}, .prg = {-1, 6, 7, 9, 63}},
    {.name = "Vrc6_SixteenKbBankWraps", .mapper = 24, .writes = {{0x8000, 9}}, .prg = {-1, 2, 3, 14, 15},
     .prg16k = 8},
    {.name = "Vrc6_ExactAddressesOnly",
     .mapper = 24,
     .writes = {{0x8001, 3}, {0x8004, 3}, {0x8100, 3}, {0xC001, 9}, {0xC004, 9}, {0xA000, 9}, {0xD004, 9}, {0xE100, 9},
                {0xB002, 0x2C}, {0xB007, 0x2C}, {0x9000, 1}, {0x9001, 1}, {0x9002, 1}}},
    {.name = "Vrc6_PatternPages",
     .mapper = 24,
     .writes = {{0xD000, 10}, {0xD001, 11}, {0xD002, 12}, {0xD003, 13}, {0xE000, 14}, {0xE001, 15}, {0xE002, 16},
                {0xE003, 17}},
     .chr = {10, 11, 12, 13, 14, 15, 16, 17}},
    {.name = "Vrc6_PatternPageWraps", .mapper = 26, .writes = {{0xE003, 0x85}}, .chr = {0, 1, 2, 3, 4, 5, 6, 5},
     .chr8k = 16},
    {.name = "Vrc6_Horizontal", .mapper = 24, .writes = {{0xB003, 0x24}}, .nt = HorizontalNt, .flags6 = VerticalFlag},
    {.name = "Vrc6_Vertical08", .mapper = 24, .writes = {{0xB003, 0x08}}, .nt = VerticalNt},
    {.name = "Vrc6_Vertical20", .mapper = 26, .writes = {{0xB003, 0x20}}, .nt = VerticalNt},
    {.name = "Vrc6_OneScreenLower", .mapper = 24, .writes = {{0xB003, 0x28}}, .nt = LowerNt},
    {.name = "Vrc6_OneScreenUpper", .mapper = 24, .writes = {{0xB003, 0x2C}}, .nt = UpperNt},
    {.name = "Vrc6_Bits6And7IgnoredForMirroring", .mapper = 24, .writes = {{0xB003, 0x6C}}, .nt = UpperNt},
    {.name = "Vrc6_OtherValuesLeaveTheNameTables", .mapper = 24,
     .writes = {{0xB003, 0x2C}, {0xB003, 0x00}, {0xB003, 0x04}, {0xB003, 0x25}, {0xB003, 0x3F}}, .nt = UpperNt},
    {.name = "Vrc6_SwappedRegisters",
     .mapper = 24,
     .writes = {{0xB003, 0xA8}, {0xD000, 20}, {0xD001, 21}, {0xD002, 22}, {0xD003, 23}, {0xE000, 24}, {0xE001, 25},
                {0xE002, 26}, {0xE003, 27}},
     .chr = {20, 22, 21, 23, 24, 26, 25, 27},
     .nt = LowerNt},
    // Turning the swap on or off repoints nothing.
    {.name = "Vrc6_SwapRepointsNothing", .mapper = 24, .writes = {{0xD001, 21}, {0xB003, 0x80}, {0xB003, 0x00}},
     .chr = {0, 21, 2, 3, 4, 5, 6, 7}},
    {.name = "Vrc6_SwapOff", .mapper = 24, .writes = {{0xB003, 0x80}, {0xB003, 0x00}, {0xD001, 21}},
     .chr = {0, 21, 2, 3, 4, 5, 6, 7}},

    // VRC7, mapper 85.
    {.name = "Vrc7_ProgramPages", .mapper = 85, .writes = {{0x8000, 3}, {0x8008, 4}, {0x9000, 5}},
     .prg = {-1, 3, 4, 5, 63}},
    {.name = "Vrc7_A000AlsoAt8010", .mapper = 85, .writes = {{0x8010, 6}}, .prg = {-1, 0, 6, 62, 63}},
    {.name = "Vrc7_PatternPages",
     .mapper = 85,
     .writes = {{0xA000, 10}, {0xA008, 11}, {0xB000, 12}, {0xB010, 13}, {0xC000, 14}, {0xC008, 15}, {0xD000, 16},
                {0xD010, 17}},
     .chr = {10, 11, 12, 13, 14, 15, 16, 17}},
    {.name = "Vrc7_OtherAlternates",
     .mapper = 85,
     .writes = {{0xA010, 21}, {0xB008, 23}, {0xC010, 25}, {0xD008, 27}},
     .chr = {0, 21, 2, 23, 4, 25, 6, 27}},
    {.name = "Vrc7_UndecodedAddressesAreNothing",
     .mapper = 85,
     .writes = {{0x8001, 9}, {0x8018, 9}, {0x9008, 9}, {0x9010, 9}, {0x9030, 9}, {0xA001, 9}, {0xA018, 9},
                {0xE001, 3}, {0xE018, 3}, {0xF001, 9}}},
    {.name = "Vrc7_Mirroring0", .mapper = 85, .writes = {{0xE000, 0}}, .nt = VerticalNt},
    {.name = "Vrc7_Mirroring1", .mapper = 85, .writes = {{0xE000, 1}}, .nt = HorizontalNt, .flags6 = VerticalFlag},
    {.name = "Vrc7_Mirroring2", .mapper = 85, .writes = {{0xE000, 2}}, .nt = LowerNt},
    {.name = "Vrc7_Mirroring3", .mapper = 85, .writes = {{0xE000, 0xFF}}, .nt = UpperNt},

    // VRC1, mapper 75: decoded by address bits 12-15.
    {.name = "Vrc1_ProgramPages", .mapper = 75, .writes = {{0x8000, 0x13}, {0xAFFF, 0x1F}, {0xC123, 4}},
     .prg = {-1, 3, 15, 4, 63}},
    {.name = "Vrc1_HighBitThenLowHalf", .mapper = 75, .writes = {{0x9000, 0x02}, {0xE000, 1}},
     .chr = {68, 69, 70, 71, 4, 5, 6, 7}},
    {.name = "Vrc1_HighBitThenHighHalf", .mapper = 75, .writes = {{0x9FFF, 0x04}, {0xF000, 1}, {0xE000, 1}},
     .chr = {4, 5, 6, 7, 68, 69, 70, 71}},
    {.name = "Vrc1_HighBitWaitsForTheBankWrite", .mapper = 75, .writes = {{0xE000, 1}, {0xF000, 2}, {0x9000, 0x06}},
     .chr = {4, 5, 6, 7, 8, 9, 10, 11}},
    {.name = "Vrc1_HighBitCleared", .mapper = 75, .writes = {{0x9000, 0x06}, {0x9000, 0x00}, {0xEFFF, 1}},
     .chr = {4, 5, 6, 7, 4, 5, 6, 7}},
    {.name = "Vrc1_BankWraps", .mapper = 75, .writes = {{0xF000, 10}}, .chr = {0, 1, 2, 3, 8, 9, 10, 11}, .chr8k = 4},
    {.name = "Vrc1_MirroringBitIgnored", .mapper = 75, .writes = {{0x9000, 0x01}}, .nt = VerticalNt,
     .flags6 = VerticalFlag},
    {.name = "Vrc1_UndecodedRangesAreNothing", .mapper = 75,
     .writes = {{0xB000, 5}, {0xBFFF, 5}, {0xD000, 5}, {0xDFFF, 5}, {0x7000, 5}, {0x6000, 5}, {0x5000, 5}}},

    // VRC3, mapper 73: pages 16 and 17 at power-on.
    {.name = "Vrc3_PowerOn", .mapper = 73, .writes = {}, .prg = {-1, 16, 17, 62, 63}},
    {.name = "Vrc3_PowerOnWrapsOnASmallImage", .mapper = 73, .writes = {}, .prg = {-1, 0, 1, 6, 7}, .prg16k = 4},
    {.name = "Vrc3_Bank", .mapper = 73, .writes = {{0xF000, 3}}, .prg = {-1, 6, 7, 62, 63}},
    {.name = "Vrc3_BankAtFFFF", .mapper = 73, .writes = {{0xFFFF, 4}}, .prg = {-1, 8, 9, 62, 63}},
    {.name = "Vrc3_OtherAddressesAreNothing", .mapper = 73,
     .writes = {{0x8000, 3}, {0x9000, 3}, {0xA000, 3}, {0xC000, 3}, {0xEFFF, 3}, {0x6000, 3}},
     .prg = {-1, 16, 17, 62, 63}},

    // The top bits of every bank field.
    {.name = "Vrc4_PatternTopBits", .mapper = 21, .writes = {{0xB000, 0x0F}, {0xB002, 0x0F}, {0xE001, 0x0A}, {0xE030, 0x0C}},
     .chr = {255, 1, 2, 3, 4, 5, 6, 202}},
    {.name = "Vrc4_ProgramTopBits", .mapper = 25, .writes = {{0x8000, 0x3D}, {0xA000, 0x2A}}, .prg = {-1, 61, 42, 62, 63}},
    {.name = "Vrc2b_PatternTopBits", .mapper = 23, .writes = {{0xB000, 0x0F}, {0xB001, 0x0F}},
     .chr = {255, 1, 2, 3, 4, 5, 6, 7}},
    // Mapper 22 drops the register's bit 0.
    {.name = "Vrc2a_PatternTopBits", .mapper = 22, .writes = {{0xB000, 0x0F}, {0xB002, 0x0F}},
     .chr = {127, 1, 2, 3, 4, 5, 6, 7}},
    {.name = "Vrc2a_ProgramTopBits", .mapper = 22, .writes = {{0x8000, 0x3D}, {0xA000, 0x2A}},
     .prg = {-1, 61, 42, 62, 63}},
    {.name = "Vrc6_ProgramTopBits", .mapper = 24, .writes = {{0x8000, 0x1D}, {0xC000, 0x37}}, .prg = {-1, 58, 59, 55, 63}},
    {.name = "Vrc6_PatternTopBits", .mapper = 26, .writes = {{0xD000, 0xFF}, {0xE003, 0xC0}},
     .chr = {255, 1, 2, 3, 4, 5, 6, 192}},
    {.name = "Vrc6_SwapIsBit7Only", .mapper = 24, .writes = {{0xB003, 0x7F}, {0xD001, 21}},
     .chr = {0, 21, 2, 3, 4, 5, 6, 7}},
    {.name = "Vrc7_ProgramTopBits", .mapper = 85, .writes = {{0x8000, 0x3D}, {0x8010, 0x2A}, {0x9000, 0x37}},
     .prg = {-1, 61, 42, 55, 63}},
    {.name = "Vrc7_PatternTopBits", .mapper = 85, .writes = {{0xA000, 0xFF}, {0xD010, 0xC0}},
     .chr = {255, 1, 2, 3, 4, 5, 6, 192}},
    {.name = "Vrc1_PatternTopBits", .mapper = 75, .writes = {{0x9000, 0x06}, {0xE000, 0x0F}, {0xF000, 0x0B}},
     .chr = ChrHalves(124, 108)},
    // VRC1 program pages have four bits.
    {.name = "Vrc1_ProgramFourBits", .mapper = 75, .writes = {{0x8000, 0xFF}, {0xA000, 0x0E}, {0xC000, 0x3D}},
     .prg = {-1, 15, 14, 13, 63}},
    {.name = "Vrc3_BankTopBits", .mapper = 73, .writes = {{0xF000, 0x1D}}, .prg = {-1, 58, 59, 62, 63}},
};

// The prefix Vrc is shared with the VrcState instantiation below. That works because the suite
// name is part of the full test name, so rows need unique names only within their own table.
INSTANTIATE_TEST_SUITE_P(Vrc, VrcWindows, testing::ValuesIn(WindowCases), ByName());

// ---------------------------------------------------------------------------
// Registers that only later writes make visible (the IRQ registers are in
// the table of every board's counter registers).

using Field = int32_t& (*)();

// One register check: load a board, apply the writes, compare fields of the mapper state.
// StateCases fills it by position, so reordering these members means reordering each row too.
struct StateCase {
    // The pointer is not owned. The rows pass string literals, which live as long as the program.
    const char* name;
    // The mapper number decides how the addresses in the writes are decoded, so the same write can
    // mean different things in two rows.
    int mapper;
    // Applied in order and in full before anything is compared, so a value that a later write
    // replaces cannot be checked within one row.
    std::vector<Write> writes;
    // Each pair holds a function that finds the field and the value it must have at the end. Going
    // through a function lets a constant table name fields of the live console, which are read
    // only when the test runs.
    std::vector<std::pair<Field, int32_t>> expect;
    // GoogleTest finds this friend through argument-dependent lookup when it prints a parameter.
    // Without it, the output would be a dump of the struct's raw bytes; with it, the row's name
    // appears.
    friend void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
};

// A separate fixture is needed because TestWithParam fixes one parameter type, and these rows are
// StateCase and not WindowCase.
class VrcState : public testing::TestWithParam<StateCase> {};

// This complements the window tests: it looks at the stored value itself, so it can tell a
// register that keeps the whole byte from one that keeps a masked or shifted bit, even where both
// would give the same windows.
TEST_P(VrcState, HoldsWhatTheRegistersLoad) {
    const StateCase& c = GetParam();
    // The board has to be chosen before the writes, since the mapper decides what an address
    // means. $9002 is the program swap on mapper 21, while on mapper 22 it does nothing, as
    // Vrc2a_NoSwap expects.
    Load(c.mapper);
    Apply(c.writes);
    // EXPECT_EQ lets the loop go on after a mismatch, so a row with two fields reports both. The
    // index is added to the message because a function pointer says nothing readable about which
    // field failed.
    for (size_t i = 0; i < c.expect.size(); ++i)
        EXPECT_EQ(c.expect[i].first(), c.expect[i].second) << "expectation " << i;
}

// The unary plus turns the captureless lambda into a function pointer, and the spelled-out
// int32_t& is needed because a deduced return type would be a plain int32_t and would not match
// Field. This field holds bit 1 of $9000 already moved to 16, ready to join the four-bit bank from
// $E000: 16 + 1 = 17, and four pages per bank make 68, the first page in Vrc1_HighBitThenLowHalf.
constexpr Field ChrHigh0 = +[]() -> int32_t& { return tc.MapperState.vrc.vrc1ChrHigh0; };
// The counterpart for the bank at $F000, taken from bit 2 of $9000. In Vrc1_PatternTopBits, 16 +
// 0x0B = 27, and 27 * 4 = 108 is the start of the upper half.
constexpr Field ChrHigh1 = +[]() -> int32_t& { return tc.MapperState.vrc.vrc1ChrHigh1; };
// Holds the byte as written, with no mask, so code that reads it must test bit 1 and not compare
// with zero. 0xFD is nonzero but has bit 1 clear, and Vrc4_SwapIsBit1 accordingly expects page 4
// at $8000. With bit 1 set, the same write to $8000 goes to the $C000 window. Changing the swap
// moves no page by itself; it only steers later bank writes.
constexpr Field PrgSwap = +[]() -> int32_t& { return tc.MapperState.vrc.prgSwap; };
// Holds bit 7 of $B003 in place, so it is 0 or 0x80, never 1. While it is set, the middle two
// registers of each group of four trade windows: 21 written to $D001 lands in window 2 and 22
// written to $D002 in window 1, as Vrc6_SwappedRegisters expects.
constexpr Field Swap = +[]() -> int32_t& { return tc.MapperState.vrc.vrc6Swap; };

// The bytes are chosen to catch a wrong mask. 0x7F sets everything except bit 7 and must leave the
// VRC6 swap at 0, while 0xFF must store just 0x80. For VRC1, 0x06 sets both high bits, giving 16
// and 16, but that alone would pass if the two bits were exchanged; 0x04 settles it by giving 0
// for the low half and 16 for the high half. The window table holds matching rows that show these
// writes leave the current pages where they are.
const StateCase StateCases[] = {
    {"Vrc4_PrgSwapHoldsTheLastByte", 21, {{0x9002, 0xFD}}, {{PrgSwap, 0xFD}}},
    {"Vrc6_SwapIsBit7", 24, {{0xB003, 0x7F}}, {{Swap, 0}}},
    {"Vrc6_Swap", 24, {{0xB003, 0xFF}}, {{Swap, 0x80}}},
    {"Vrc1_HighBits", 75, {{0x9000, 0x06}}, {{ChrHigh0, 16}, {ChrHigh1, 16}}},
    {"Vrc1_HighBitsOneByOne", 75, {{0x9000, 0x04}}, {{ChrHigh0, 0}, {ChrHigh1, 16}}},
};

// ValuesIn takes its parameter type from the table, so the table's element type must match the
// StateCase given to the fixture.
INSTANTIATE_TEST_SUITE_P(Vrc, VrcState, testing::ValuesIn(StateCases), ByName());

}  // namespace
