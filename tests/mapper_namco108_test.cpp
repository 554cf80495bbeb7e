// Namco 108 boards: DxROM (206), 76, 95 and 154. The select/data pair at
// $8000-$9FFF only, six pattern bank bits and four program ones, no layout
// or inversion bits; each board's own pattern and name-table wiring.
#include <gtest/gtest.h>

#include <vector>

#include "tests/board_fixture.h"
#include "tests/test_console.h"

namespace {

using namespace board;

// The cast keeps the low eight bits and lets callers pass a plain int, which would be a narrowing
// error inside the braces. Bits above the register number are kept, and the rows using
// Select(0xC6) and Select(0x46) depend on that.
std::vector<Write> Select(int v) { return {{0x8000, static_cast<uint8_t>(v)}}; }
std::vector<Write> Data(int v) { return {{0x8001, static_cast<uint8_t>(v)}}; }
// The select write has to come first, because the data write goes to whichever register was
// selected last. SetRegister(6, 0x3D) becomes {0x8000, 6} and then {0x8001, 0x3D}.
std::vector<Write> SetRegister(int r, int v) { return Join({Select(r), Data(v)}); }

// Taking the array by reference to exactly eight ints ties its length to the loop bound.
std::vector<Write> All(const int (&values)[8]) {
    std::vector<Write> writes;
    // Earlier writes stay in front, so the result is sixteen writes, with each select directly
    // before its own data, from register 0 up to 7.
    for (int r = 0; r < 8; ++r) writes = Join({writes, SetRegister(r, values[r])});
    return writes;
}

// The first two are odd on purpose: a 2 KB bank drops bit 0, so 0x11 must show pages 0x10, 0x11
// and 0x25 must show 0x24, 0x25. All eight differ, so a value that reached the wrong register
// would show.
constexpr int Values[8] = {0x11, 0x25, 40, 41, 42, 43, 5, 6};

class Namco108Windows : public testing::TestWithParam<WindowCase> {};

TEST_P(Namco108Windows, ShowThePagesTheWritesSelect) { ExpectWindows(GetParam()); }

// Designated fields must keep WindowCase's order, and a field left out takes its default.
// Oversized values show the masks: on mapper 206, 0x3D in R6 keeps four bits and gives page 13,
// while 0xFF in R0 keeps six, 63, and drops bit 0 to show 62, 63. Mapper 76 doubles the bank, so
// 0x3F in R5 gives 126, 127. On mapper 95, 0x24 in R1 splits into bank 4 and bit 5, which moves
// the last two name tables to page 1.
const WindowCase WindowCases[] = {
    // 206: R0/R1 2 KB pairs, R2-R5 1 KB at $1000, R6/R7 8 KB at $8000/$A000.
    {.name = "Dxrom_PowerOn", .mapper = 206, .writes = {}},
    {.name = "Dxrom_Registers", .mapper = 206, .writes = All(Values), .prg = {PrgRam, 5, 6, 62, 63},
     .chr = {0x10, 0x11, 0x24, 0x25, 40, 41, 42, 43}},
    {.name = "Dxrom_ProgramFourBits", .mapper = 206, .writes = Join({SetRegister(6, 0x3D), SetRegister(7, 0xFF)}),
     .prg = {PrgRam, 13, 15, 62, 63}},
    {.name = "Dxrom_PatternSixBits", .mapper = 206, .writes = Join({SetRegister(0, 0xFF), SetRegister(2, 0xFF)}),
     .chr = {62, 63, 2, 3, 63, 5, 6, 7}},
    {.name = "Dxrom_NoLayoutOrInversionBits", .mapper = 206, .writes = Join({Select(0xC6), Data(9)}),
     .prg = {PrgRam, 9, 1, 62, 63}},
    {.name = "Dxrom_RegistersThroughTheirMirrors", .mapper = 206, .writes = {{0x9FFE, 7}, {0x9FFF, 8}},
     .prg = {PrgRam, 0, 8, 62, 63}},
    {.name = "Dxrom_NothingFromA000", .mapper = 206,
     .writes = {{0x8000, 6}, {0xA000, 0}, {0xA001, 9}, {0xC001, 9}, {0xE001, 9}, {0x6001, 9}}},
    {.name = "Dxrom_MirroringFromTheHeader", .mapper = 206, .writes = {{0xA000, 1}, {0xA000, 0}}, .nt = VerticalNt,
     .flags6 = VerticalFlag},

    // 76: R2-R5 2 KB banks over $0000-$1FFF; R0/R1 move nothing.
    {.name = "M76_2kBanks", .mapper = 76,
     .writes = Join({SetRegister(2, 3), SetRegister(3, 4), SetRegister(4, 5), SetRegister(5, 0x3F)}),
     .chr = {6, 7, 8, 9, 10, 11, 126, 127}},
    {.name = "M76_R0R1Unused", .mapper = 76, .writes = Join({SetRegister(0, 9), SetRegister(1, 9)})},
    {.name = "M76_PatternSixBits", .mapper = 76, .writes = SetRegister(2, 0xFF), .chr = {126, 127, 2, 3, 4, 5, 6, 7}},
    {.name = "M76_Program", .mapper = 76, .writes = SetRegister(6, 0x12), .prg = {PrgRam, 2, 1, 62, 63}},

    // 95: bit 5 of R0 picks the name tables of $2000/$2400, of R1 those of
    // $2800/$2C00; pattern banks keep five bits.
    {.name = "M95_PowerOnLowerPage", .mapper = 95, .writes = {}, .nt = LowerNt, .flags6 = VerticalFlag},
    {.name = "M95_R0Bit5", .mapper = 95, .writes = Join({SetRegister(0, 0x20), SetRegister(1, 0x02)}), .nt = {1, 1, 0, 0}},
    {.name = "M95_R1Bit5", .mapper = 95, .writes = SetRegister(1, 0x24), .chr = {0, 1, 4, 5, 4, 5, 6, 7},
     .nt = {0, 0, 1, 1}},
    {.name = "M95_PatternFiveBits", .mapper = 95, .writes = SetRegister(2, 0x3F), .chr = {0, 1, 2, 3, 31, 5, 6, 7},
     .nt = LowerNt},
    {.name = "M95_R2Bit5MovesNoNameTable", .mapper = 95, .writes = SetRegister(2, 0x21), .chr = {0, 1, 2, 3, 1, 5, 6, 7},
     .nt = LowerNt},

    // 154: bit 6 of any write from $8000 picks a one-screen page.
    {.name = "M154_PowerOnLowerPage", .mapper = 154, .writes = {}, .nt = LowerNt, .flags6 = VerticalFlag},
    {.name = "M154_AnyWriteBit6", .mapper = 154, .writes = {{0xE000, 0x40}}, .nt = UpperNt},
    {.name = "M154_SelectThenData", .mapper = 154, .writes = Join({Select(0x46), Data(0x05)}),
     .prg = {PrgRam, 5, 1, 62, 63}, .nt = LowerNt},
    {.name = "M154_DataBit6", .mapper = 154, .writes = SetRegister(2, 0x45), .chr = {0, 1, 2, 3, 5, 5, 6, 7},
     .nt = UpperNt},
    {.name = "M154_Below8000Nothing", .mapper = 154, .writes = {{0x8000, 0x40}, {0x6000, 0x00}, {0x7FFF, 0x00}},
     .nt = UpperNt},
};

// GoogleTest needs the generated names to be unique and made of letters, digits and underscores,
// so a new row needs a name of its own in that form.
INSTANTIATE_TEST_SUITE_P(Namco108, Namco108Windows, testing::ValuesIn(WindowCases), ByName());

}  // namespace
