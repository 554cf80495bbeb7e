// MMC3 registers: select/data, the exchange of the pattern halves, the two
// program layouts and mirroring.
#include <gtest/gtest.h>

#include <vector>

#include "cpu/bus.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "tests/board_fixture.h"
#include "tests/test_console.h"

namespace {

using namespace board;

using MapperId::Mmc3;

// Returns a one-write list rather than doing the write, so that Join can chain it. The cast keeps
// the low eight bits of v.
std::vector<Write> Select(int v) { return {{0x8000, static_cast<uint8_t>(v)}}; }
std::vector<Write> Data(int v) { return {{0x8001, static_cast<uint8_t>(v)}}; }
// The select has to come first, because the data write goes to the register selected last. A
// select also rewrites the layout bits, so a sequence that wants to stay in a layout passes
// selectBits again in each call. SetRegister(6, 9, 0x40) is $8000 = 0x46, then $8001 = 9.
std::vector<Write> SetRegister(int r, int v, int selectBits = 0) { return Join({Select(selectBits | r), Data(v)}); }

// R0-R5 set to distinct pages in one layout.
std::vector<Write> FillPatternRegisters(const int (&values)[6], int selectBits) {
    std::vector<Write> writes;
    // Appends the select and data pair of R0, then R1, up to R5. With Values and selectBits 0x80,
    // R1 becomes $8000 = 0x81, $8001 = 0x25.
    for (int r = 0; r < 6; ++r) writes = Join({writes, SetRegister(r, values[r], selectBits)});
    return writes;
}

constexpr int Values[6] = {0x10, 0x25, 40, 41, 42, 43};  // R1 keeps $24
// R0 and R1 fill two 1 KB windows each, from the even page upwards; R2-R5 fill one each. R1 = 0x25
// therefore shows 0x24 and 0x25.
constexpr Chr NormalLayout = {0x10, 0x11, 0x24, 0x25, 40, 41, 42, 43};
// The same pages with select bit 7 set: the four windows of R2-R5 come first and the two pairs
// move to $1000.
constexpr Chr InvertedLayout = {40, 41, 42, 43, 0x10, 0x11, 0x24, 0x25};
// These values all have bit 7 set, so a page number cut to seven bits would show up. R0 and R1 are
// odd as well: 0xF5 has to become the pair 0xF4, 0xF5.
constexpr int TopValues[6] = {0xF5, 0xE9, 0xFF, 0xC3, 0x81, 0xA5};
constexpr Chr TopNormalLayout = {0xF4, 0xF5, 0xE8, 0xE9, 0xFF, 0xC3, 0x81, 0xA5};
constexpr Chr TopInvertedLayout = {0xFF, 0xC3, 0x81, 0xA5, 0xF4, 0xF5, 0xE8, 0xE9};

class Mmc3Windows : public testing::TestWithParam<WindowCase> {};

TEST_P(Mmc3Windows, ShowThePagesTheWritesSelect) { ExpectWindows(GetParam()); }

// Program pages are listed for $6000, $8000, $A000, $C000 and $E000, in 8 KB units; pattern pages
// are 1 KB. Fields left out keep their defaults, and those given must follow the declaration order
// of WindowCase. Page numbers wrap at the image size: with prg16k = 8 there are 16 pages, so 0xFF
// gives 15, 0x11 gives 1, and the fixed pages are 14 and 15. With chr8k = 1, R0 = 0x0B drops to 10
// and wraps to the pair 2, 3. In WritesBelow8000ChangeNoRegister the last data write lands in R0,
// which shows that no select took effect.
const WindowCase WindowCases[] = {
    {.name = "PowerOnLayoutUntilTheFirstWrite", .mapper = Mmc3, .writes = {}},
    // Bit 6 of the select exchanges $8000 and $C000; R6 is kept.
    {.name = "LayoutBit6", .mapper = Mmc3, .writes = SetRegister(6, 9, 0x40), .prg = {PrgRam, 62, 1, 9, 63}},
    {.name = "LayoutBit6Cleared", .mapper = Mmc3, .writes = Join({SetRegister(6, 9, 0x40), Select(0x06)}),
     .prg = {PrgRam, 9, 1, 62, 63}},
    {.name = "LayoutBit6ClearedThenR6", .mapper = Mmc3, .writes = Join({SetRegister(6, 9, 0x40), Select(0x06), Data(3)}),
     .prg = {PrgRam, 3, 1, 62, 63}},
    {.name = "LayoutBit6Again", .mapper = Mmc3,
     .writes = Join({SetRegister(6, 9, 0x40), Select(0x06), Data(3), Select(0x40)}), .prg = {PrgRam, 62, 1, 3, 63}},
    // R7 is $A000 and points the fixed page again.
    {.name = "R7", .mapper = Mmc3, .writes = SetRegister(7, 5), .prg = {PrgRam, 0, 5, 62, 63}},
    {.name = "R7RefreshesTheFixedPage", .mapper = Mmc3,
     .writes = Join({SetRegister(7, 5), SetRegister(6, 2), SetRegister(7, 8, 0x40)}), .prg = {PrgRam, 62, 8, 2, 63}},
    // $E000 never moves.
    {.name = "E000NeverMoves", .mapper = Mmc3,
     .writes = Join({SetRegister(0, 0xFF, 0xC0), SetRegister(1, 0xFF, 0xC0), SetRegister(2, 0xFF, 0xC0),
                     SetRegister(3, 0xFF, 0xC0), SetRegister(4, 0xFF, 0xC0), SetRegister(5, 0xFF, 0xC0),
                     SetRegister(6, 0xC5, 0xC0), SetRegister(7, 0xC4, 0xC0)}),
     .prg = {PrgRam, 62, 4, 5, 63}, .chr = {255, 255, 255, 255, 254, 255, 254, 255}},
    {.name = "ProgramTopBits", .mapper = Mmc3, .writes = Join({SetRegister(6, 0x3D), SetRegister(7, 0x2A)}),
     .prg = {PrgRam, 61, 42, 62, 63}},
    {.name = "ProgramPagesWrap", .mapper = Mmc3, .writes = Join({SetRegister(6, 0xFF), SetRegister(7, 0x11)}),
     .prg = {PrgRam, 15, 1, 14, 15}, .prg16k = 8},
    // The pattern registers in both layouts; R0 and R1 drop bit 0.
    {.name = "PatternNormalLayout", .mapper = Mmc3, .writes = FillPatternRegisters(Values, 0), .chr = NormalLayout},
    {.name = "PatternInvertedLayout", .mapper = Mmc3, .writes = FillPatternRegisters(Values, 0x80),
     .chr = InvertedLayout},
    {.name = "PatternTopBits", .mapper = Mmc3, .writes = FillPatternRegisters(TopValues, 0), .chr = TopNormalLayout},
    {.name = "PatternTopBitsInverted", .mapper = Mmc3, .writes = FillPatternRegisters(TopValues, 0x80),
     .chr = TopInvertedLayout},
    {.name = "SelectAfterPowerOnWithInvertBit", .mapper = Mmc3, .writes = Select(0x80),
     .chr = {0, 0, 0, 0, 0, 1, 0, 1}},
    {.name = "InvertExchangesTheHalves", .mapper = Mmc3,
     .writes = Join({FillPatternRegisters(Values, 0), Select(0x06), Select(0x86)}), .chr = InvertedLayout},
    {.name = "InvertClearedExchangesThemBack", .mapper = Mmc3,
     .writes = Join({FillPatternRegisters(Values, 0), Select(0x86), Select(0x86), Select(0x06)}),
     .chr = NormalLayout},
    {.name = "PatternPagesWrap", .mapper = Mmc3, .writes = Join({SetRegister(0, 0x0B), SetRegister(5, 0xFF)}),
     .chr = {2, 3, 2, 3, 4, 5, 6, 7}, .chr8k = 1},
    // Registers by address bits 13, 14 and 0 only.
    {.name = "AddressDecode", .mapper = Mmc3, .writes = {{0x9FFE, 0x46}, {0x9001, 0x09}, {0xA001, 0x01}},
     .prg = {PrgRam, 62, 1, 9, 63}},
    {.name = "AddressDecodeMirroring", .mapper = Mmc3, .writes = {{0xBFFE, 0x00}}, .nt = VerticalNt},
    {.name = "WritesBelow8000ChangeNoRegister", .mapper = Mmc3,
     .writes = {{0x6000, 0x46}, {0x7001, 0x09}, {0x4020, 0x20}, {0x8001, 0x07}}, .prg = {PrgRam, 0, 1, 62, 63},
     .chr = {6, 7, 2, 3, 4, 5, 6, 7}},
    // Mirroring; the four-screen flag wires the bit to the one-screen pages.
    {.name = "MirroringVertical", .mapper = Mmc3, .writes = {{0xA000, 0}}, .nt = VerticalNt},
    {.name = "MirroringHorizontal", .mapper = Mmc3, .writes = {{0xA000, 1}}, .flags6 = VerticalFlag},
    {.name = "MirroringBit0Only", .mapper = Mmc3, .writes = {{0xA000, 0xFE}}, .nt = VerticalNt,
     .flags6 = VerticalFlag},
    {.name = "MirroringOneScreenLower", .mapper = Mmc3, .writes = {{0xA000, 1}, {0xA000, 0}}, .nt = LowerNt,
     .flags6 = FourScreenFlag},
    {.name = "MirroringOneScreenUpper", .mapper = Mmc3, .writes = {{0xA000, 1}}, .nt = UpperNt,
     .flags6 = FourScreenFlag},
    {.name = "MirroringOneScreenUpperOverVertical", .mapper = Mmc3, .writes = {{0xA000, 3}}, .nt = UpperNt,
     .flags6 = FourScreenFlag | VerticalFlag},
};

// gtest requires the names made by ByName() to be unique within the suite and built from letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Mmc3, Mmc3Windows, testing::ValuesIn(WindowCases), ByName());

// The same invert bit again leaves the windows, even where one was moved by hand.
TEST(Mmc3, InvertExchangesHalvesOnlyWhenTheBitChanges) {
    Load(Mmc3);
    // Leaves the inverted layout in place, with R2's page 40 in window 0.
    Apply(Join({FillPatternRegisters(Values, 0), Select(0x86)}));
    // Moves window 0 without touching R2. Page 99 is in none of the registers, so laying the
    // windows out again would replace it with 40.
    MapChrPage(tc, 0, 99);
    // Bit 7 is already set, so this select has nothing to exchange. R6 stays the selected register
    // too.
    Apply(Select(0x86));
    EXPECT_EQ(PatternPages()[0], 99);
}

}  // namespace
