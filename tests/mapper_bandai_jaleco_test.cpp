// Bandai FCG (16), FFE F8 (17) and Jaleco SS88006 (18): register decoding and
// the windows each write points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/board_fixture.h"

namespace {

using namespace board;

// ---------------------------------------------------------------------------
// Windows after a sequence of writes. Images: 64 program pages, 256 pattern
// pages, horizontal name tables unless a row says otherwise.

class BandaiJalecoWindows : public testing::TestWithParam<WindowCase> {};

// Runs once for each row of WindowCases. A row gives the writes as {address, value} pairs, the
// reverse of BusWrite's argument order, and they are made in the order listed. That order matters:
// Ffe8_OneScreenLower first selects the upper page with 0x10 and then clears bit 4 with 0xEF,
// which shows that the board can go back. In Jaleco_NibbleWritesKeepTheOtherHalf the high nibble 1
// is written before the low value 0xF7, and the page must come out as 0x17.
TEST_P(BandaiJalecoWindows, ShowThePagesTheWritesSelect) {
    // Program, pattern and name table windows are compared together, so a write that moves the
    // right window but also disturbs another one fails. Page numbers in the rows are those after
    // wrapping on the image. FFE value 0x43 is 67, and 67 mod 64 pages shows page 3. Jaleco
    // nibbles 2 and 0xF make 0xF2 = 242, and 242 mod 16 pages shows page 2. A Bandai value counts
    // 16 KB banks: 9 mod 8 banks is bank 1, pages 2 and 3.
    ExpectWindows(GetParam());
}

// Fields a row leaves out keep the WindowCase defaults, which describe the large image with its
// power-on windows. A row with writes but no expected pages therefore states that those writes
// change nothing. In .prg the first entry is the $6000 window, where -1 stands for program RAM;
// the other four are $8000, $A000, $C000 and $E000. Rows that expect horizontal name tables after
// a write set flags6 = 1, so the image starts out vertical and the result can only come from the
// write. Designated initializers must follow the declaration order of WindowCase.
const WindowCase WindowCases[] = {
    // Bandai FCG: register = address AND $F, everywhere from $6000 up.
    {.name = "Bandai_PrgAt7FF8", .mapper = 16, .writes = {{0x7FF8, 3}}, .prg = {-1, 6, 7, 62, 63}},
    {.name = "Bandai_PrgAtFFF8", .mapper = 16, .writes = {{0xFFF8, 5}}, .prg = {-1, 10, 11, 62, 63}},
    {.name = "Bandai_PrgWraps", .mapper = 16, .writes = {{0x8008, 9}}, .prg = {-1, 2, 3, 14, 15}, .prg16k = 8},
    {.name = "Bandai_RegisterFIsNothing", .mapper = 16, .writes = {{0x800F, 3}}},
    {.name = "Bandai_RegistersDEFAreNothing",
     .mapper = 16,
     .writes = {{0x600D, 3}, {0x7FFE, 3}, {0xFFFF, 3}, {0xA00D, 0x10}}},
    {.name = "Bandai_Below6000IsNothing",
     .mapper = 16,
     .writes = {{0x5FF8, 3}, {0x5FF0, 9}, {0x4029, 0}, {0x4020, 7}}},
    {.name = "Bandai_PatternPages",
     .mapper = 16,
     .writes = {{0x6000, 10}, {0x6001, 11}, {0x6002, 12}, {0x6003, 13}, {0x6004, 14}, {0x6005, 15}, {0x6006, 16},
                {0x6007, 17}, {0xFFF3, 0x85}},
     .chr = {10, 11, 12, 0x85, 14, 15, 16, 17}},
    {.name = "Bandai_PatternPagesWrap", .mapper = 16, .writes = {{0x6006, 0x85}}, .chr = {0, 1, 2, 3, 4, 5, 5, 7},
     .chr8k = 16},
    // Pattern RAM is not banked.
    {.name = "Bandai_PatternRamStays", .mapper = 16, .writes = {{0x6000, 5}, {0x6007, 3}, {0xE003, 1}},
     .chr8k = 0},
    {.name = "Bandai_Mirroring0", .mapper = 16, .writes = {{0x6009, 0}}, .nt = VerticalNt},
    {.name = "Bandai_Mirroring1", .mapper = 16, .writes = {{0x6009, 1}}, .nt = HorizontalNt, .flags6 = 1},
    {.name = "Bandai_Mirroring2", .mapper = 16, .writes = {{0x6009, 2}}, .nt = LowerNt},
    {.name = "Bandai_Mirroring3", .mapper = 16, .writes = {{0xC019, 3}}, .nt = UpperNt},
    {.name = "Bandai_MirroringBits0And1Only", .mapper = 16, .writes = {{0x6009, 0xFD}}, .nt = HorizontalNt,
     .flags6 = 1},

    // FFE F8: exact addresses only.
    {.name = "Ffe8_ProgramPages",
     .mapper = 17,
     .writes = {{0x4504, 3}, {0x4505, 4}, {0x4506, 5}, {0x4507, 6}},
     .prg = {-1, 3, 4, 5, 6}},
    {.name = "Ffe8_ProgramPageWraps", .mapper = 17, .writes = {{0x4507, 0x43}}, .prg = {-1, 0, 1, 62, 3}},
    {.name = "Ffe8_PatternPages",
     .mapper = 17,
     .writes = {{0x4510, 20}, {0x4511, 21}, {0x4512, 22}, {0x4513, 23}, {0x4514, 24}, {0x4515, 25}, {0x4516, 26},
                {0x4517, 27}},
     .chr = {20, 21, 22, 23, 24, 25, 26, 27}},
    {.name = "Ffe8_NeighbouringAddressesAreNothing",
     .mapper = 17,
     .writes = {{0x42FC, 0x10}, {0x42FD, 0x10}, {0x4500, 5}, {0x4508, 5}, {0x450F, 5}, {0x4518, 5}, {0x4504 + 0x1000, 5},
                {0xC504, 5}, {0xC510, 5}, {0x82FE, 0x10}}},
    {.name = "Ffe8_OneScreenUpper", .mapper = 17, .writes = {{0x42FE, 0x10}}, .nt = UpperNt},
    {.name = "Ffe8_OneScreenLower", .mapper = 17, .writes = {{0x42FE, 0x10}, {0x42FE, 0xEF}}, .nt = LowerNt},
    {.name = "Ffe8_Horizontal", .mapper = 17, .writes = {{0x42FF, 0x10}}, .nt = HorizontalNt, .flags6 = 1},
    {.name = "Ffe8_Vertical", .mapper = 17, .writes = {{0x42FF, 0xEF}}, .nt = VerticalNt},

    // Jaleco SS88006: address AND $F003, two nibble writes per register.
    {.name = "Jaleco_ProgramNibbles",
     .mapper = 18,
     .writes = {{0x8000, 5}, {0x8001, 1}, {0x8002, 0xA}, {0x8003, 1}, {0x9000, 3}, {0x9001, 2}},
     .prg = {-1, 0x15, 0x1A, 0x23, 63}},
    {.name = "Jaleco_NibbleWritesKeepTheOtherHalf",
     .mapper = 18,
     .writes = {{0x8001, 1}, {0x8000, 0xF7}, {0x8002, 0x2}, {0x8003, 0xF3}},
     .prg = {-1, 0x17, 0x32, 62, 63}},
    {.name = "Jaleco_ProgramPageWraps", .mapper = 18, .writes = {{0x8000, 2}, {0x8001, 0xF}}, .prg = {-1, 2, 1, 14, 15},
     .prg16k = 8},
    {.name = "Jaleco_AddressBit2Ignored", .mapper = 18, .writes = {{0x8004, 5}, {0x8FF5, 1}},
     .prg = {-1, 0x15, 1, 62, 63}},
    {.name = "Jaleco_PatternNibbles",
     .mapper = 18,
     .writes = {{0xA000, 0}, {0xA001, 0xA}, {0xA002, 1}, {0xA003, 0xA}, {0xB000, 2}, {0xB001, 0xB},
                {0xB002, 3}, {0xB003, 0xB}, {0xC000, 4}, {0xC001, 0xC}, {0xC002, 5}, {0xC003, 0xC},
                {0xD000, 6}, {0xD001, 0xD}, {0xD002, 7}, {0xDFFF, 0xD}},
     .chr = {0xA0, 0xA1, 0xB2, 0xB3, 0xC4, 0xC5, 0xD6, 0xD7}},
    {.name = "Jaleco_PatternPageWraps", .mapper = 18, .writes = {{0xD002, 1}, {0xD003, 9}}, .chr = {0, 1, 2, 3, 4, 5, 6, 0x11},
     .chr8k = 16},
    {.name = "Jaleco_UndecodedAddressesAreNothing",
     .mapper = 18,
     .writes = {{0x9002, 5}, {0x9003, 5}, {0xF001, 3}, {0xF003, 3}, {0x7000, 5}, {0x6001, 5}, {0x4020, 5}}},
    {.name = "Jaleco_Mirroring0Horizontal", .mapper = 18, .writes = {{0xF002, 0}}, .nt = HorizontalNt, .flags6 = 1},
    {.name = "Jaleco_Mirroring1Vertical", .mapper = 18, .writes = {{0xF002, 1}}, .nt = VerticalNt},
    {.name = "Jaleco_Mirroring2", .mapper = 18, .writes = {{0xF002, 2}}, .nt = LowerNt},
    {.name = "Jaleco_Mirroring3", .mapper = 18, .writes = {{0xF002, 3}}, .nt = UpperNt},
    {.name = "Jaleco_MirroringAtF006", .mapper = 18, .writes = {{0xF006, 0xFB}}, .nt = UpperNt},

    // The top bits of every bank field.
    {.name = "Bandai_PrgTopBits", .mapper = 16, .writes = {{0x8008, 0x1D}}, .prg = {-1, 58, 59, 62, 63}},
    {.name = "Bandai_PatternTopBits", .mapper = 16, .writes = {{0x6000, 0xFF}, {0x6007, 0xC0}},
     .chr = {255, 1, 2, 3, 4, 5, 6, 192}},
    {.name = "Ffe8_ProgramTopBits", .mapper = 17, .writes = {{0x4504, 0x3D}, {0x4505, 0x2A}, {0x4506, 0x37}},
     .prg = {-1, 61, 42, 55, 63}},
    {.name = "Ffe8_PatternTopBits", .mapper = 17, .writes = {{0x4510, 0xFF}, {0x4517, 0xC0}},
     .chr = {255, 1, 2, 3, 4, 5, 6, 192}},
    {.name = "Jaleco_ProgramTopBits",
     .mapper = 18,
     .writes = {{0x8000, 0xD}, {0x8001, 0x3}, {0x8002, 0xA}, {0x8003, 0x2}, {0x9000, 0x7}, {0x9001, 0x3}},
     .prg = {-1, 0x3D, 0x2A, 0x37, 63}},
    {.name = "Jaleco_PatternTopBits", .mapper = 18, .writes = {{0xA000, 0xF}, {0xA001, 0xF}, {0xD002, 0x0}, {0xD003, 0xC}},
     .chr = {255, 1, 2, 3, 4, 5, 6, 192}},
};

// Without this line the TEST_P above would have no rows to run on. ByName() labels each test with
// its row's name, so a failure points at the row, and a single row can be picked with a filter
// such as *Jaleco_PatternNibbles. GoogleTest requires these names to be unique within the suite
// and free of spaces and punctuation. A new row in the table becomes a test with no change here.
INSTANTIATE_TEST_SUITE_P(BandaiJaleco, BandaiJalecoWindows, testing::ValuesIn(WindowCases), ByName());

}  // namespace
