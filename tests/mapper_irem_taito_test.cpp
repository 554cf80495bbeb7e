// Irem G-101 (32), Irem H-3001 (65), Taito TC0190 (33), Taito X1-005 (80) and
// X1-017 (82): the windows each register write points and the mode fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "mappers/mapper.h"
#include "tests/board_fixture.h"
#include "tests/test_console.h"

namespace {

using namespace board;

// ---------------------------------------------------------------------------
// Windows after a sequence of writes. Images: 64 program pages, 256 pattern
// pages, horizontal name tables, unless a row says otherwise.

class IremTaitoWindows : public testing::TestWithParam<WindowCase> {};

// Order matters in many rows. On the G-101, bit 1 of $9000 decides which window a later $8000
// write moves, but moves none itself: {$9000, 2} then {$8000, 5} puts page 5 in the third program
// window, while the reverse order leaves it in the first.
TEST_P(IremTaitoWindows, ShowThePagesTheWritesSelect) {
    // Fields a row leaves out keep the defaults of WindowCase, so a row with writes and no
    // expected pages checks that those writes moved nothing.
    ExpectWindows(GetParam());
}

// Page numbers wrap at the size of the image. $45 is 69, which on 64 program pages shows page 5. A
// TC0190 2 KB bank is doubled first: $90 gives 288, which on 256 pattern pages is 32, followed by
// 33. With chr8k = 16 there are 128 pattern pages, so the X1-005 bank $7F shows page 127 and then
// page 0. Designated initializers must follow the order in which the struct declares its fields.
const WindowCase WindowCases[] = {
    // Irem G-101: by the top four address bits.
    {.name = "G101_Program", .mapper = 32, .writes = {{0x8000, 5}, {0xAFFF, 6}}, .prg = {-1, 5, 6, 62, 63}},
    {.name = "G101_ProgramWraps", .mapper = 32, .writes = {{0x8FFF, 0x45}}, .prg = {-1, 5, 1, 62, 63}},
    {.name = "G101_ModeRedirectsPrg0", .mapper = 32, .writes = {{0x9000, 2}, {0x8000, 5}},
     .prg = {-1, 0, 1, 5, 63}, .nt = VerticalNt},
    {.name = "G101_ModeChangeMovesNoWindow", .mapper = 32, .writes = {{0x8000, 5}, {0x9000, 2}},
     .prg = {-1, 5, 1, 62, 63}, .nt = VerticalNt},
    {.name = "G101_ModeBackToNormal", .mapper = 32, .writes = {{0x9000, 3}, {0x9000, 1}, {0x8000, 7}},
     .prg = {-1, 7, 1, 62, 63}},
    {.name = "G101_Horizontal", .mapper = 32, .writes = {{0x9FFF, 1}}, .flags6 = VerticalFlag},
    {.name = "G101_Vertical", .mapper = 32, .writes = {{0x9000, 0xFE}}, .nt = VerticalNt},
    {.name = "G101_PatternWindows",
     .mapper = 32,
     .writes = {{0xB000, 10}, {0xB001, 11}, {0xB002, 12}, {0xB003, 13},
                {0xB004, 14}, {0xB005, 15}, {0xB006, 16}, {0xB007, 17}, {0xBFF9, 0xFF}},
     .chr = {10, 255, 12, 13, 14, 15, 16, 17}},
    {.name = "G101_OtherAddressesDoNothing", .mapper = 32,
     .writes = {{0xC000, 3}, {0xD000, 3}, {0xE000, 3}, {0xF000, 3}, {0x6000, 3}, {0x7FFF, 3}, {0x4020, 3}}},

    // Irem H-3001: by address AND $F007.
    {.name = "H3001_Program", .mapper = 65, .writes = {{0x8000, 5}, {0xA000, 6}}, .prg = {-1, 5, 6, 62, 63}},
    {.name = "H3001_Mirror8008", .mapper = 65, .writes = {{0x8FF8, 9}}, .prg = {-1, 9, 1, 62, 63}},
    {.name = "H3001_8001DoesNothing", .mapper = 65, .writes = {{0x8001, 9}, {0xA002, 9}, {0xC000, 9}}},
    {.name = "H3001_PatternWindows",
     .mapper = 65,
     .writes = {{0xB000, 10}, {0xB001, 11}, {0xB002, 12}, {0xB003, 13},
                {0xB004, 14}, {0xB005, 15}, {0xB006, 16}, {0xB007, 17}, {0xBFFE, 0xFF}},
     .chr = {10, 11, 12, 13, 14, 15, 255, 17}},
    {.name = "H3001_CounterWritesMoveNoWindow", .mapper = 65,
     .writes = {{0x9000, 3}, {0x9001, 3}, {0x9003, 0x80}, {0x9005, 3}, {0x9006, 3}}},

    // Taito TC0190: by address AND $F003.
    {.name = "Tc0190_Prg0SetsMirroringAtFirst", .mapper = 33, .writes = {{0x8000, 0x45}},
     .prg = {-1, 5, 1, 62, 63}, .flags6 = VerticalFlag},
    {.name = "Tc0190_Prg0Bit6ClearVertical", .mapper = 33, .writes = {{0x8000, 0x85}},
     .prg = {-1, 5, 1, 62, 63}, .nt = VerticalNt},
    {.name = "Tc0190_E000EndsPrg0Mirroring", .mapper = 33, .writes = {{0xE000, 0x00}, {0x8000, 0x45}},
     .prg = {-1, 5, 1, 62, 63}, .nt = VerticalNt},
    {.name = "Tc0190_E000Horizontal", .mapper = 33, .writes = {{0xE000, 0x40}}, .flags6 = VerticalFlag},
    {.name = "Tc0190_Prg1", .mapper = 33, .writes = {{0x8001, 6}, {0x8FFD, 7}}, .prg = {-1, 0, 7, 62, 63}},
    {.name = "Tc0190_PatternBanks",
     .mapper = 33,
     .writes = {{0x8002, 3}, {0x8003, 5}, {0xA000, 20}, {0xA001, 21}, {0xA002, 22}, {0xA003, 23}},
     .chr = {6, 7, 10, 11, 20, 21, 22, 23}},
    {.name = "Tc0190_2kBankWraps", .mapper = 33, .writes = {{0x8002, 0x90}}, .chr = {32, 33, 2, 3, 4, 5, 6, 7}},
    {.name = "Tc0190_OtherLayoutShowsTheShadow", .mapper = 33,
     .writes = {{0x8002, 3}, {0xA001, 30}, {0xC003, 1}, {0x8002, 4}},
     .chr = {6, 7, 2, 3, 8, 9, 6, 7}},
    {.name = "Tc0190_OtherLayoutKeepsTheShadow", .mapper = 33,
     .writes = {{0x8003, 5}, {0xE003, 1}, {0x8003, 12}, {0xC003, 0}, {0xE003, 1}},
     .chr = {0, 1, 10, 11, 4, 5, 6, 7}},
    {.name = "Tc0190_1kBanksInTheOtherLayout", .mapper = 33,
     .writes = {{0xC003, 1}, {0xA002, 40}, {0xC003, 0}, {0xC003, 1}},
     .chr = {0, 1, 2, 3, 4, 5, 40, 7}},
    {.name = "Tc0190_BackToTheNormalLayout", .mapper = 33,
     .writes = {{0xC003, 1}, {0xC003, 0}, {0x8002, 4}},
     .chr = {8, 9, 2, 3, 4, 5, 6, 7}},
    {.name = "Tc0190_CounterWritesMoveNoWindow", .mapper = 33,
     .writes = {{0xC000, 3}, {0xC001, 3}, {0xC002, 3}, {0xE001, 3}, {0xE002, 3}, {0x9002, 3}, {0xB000, 3}}},

    // Taito X1-005: exact addresses.
    {.name = "X1005_2kBanksAndNameTables", .mapper = 80, .writes = {{0x7EF0, 0x85}, {0x7EF1, 0x03}},
     .chr = {5, 6, 3, 4, 4, 5, 6, 7}, .nt = {1, 1, 0, 0}},
    {.name = "X1005_NameTablesBothUpper", .mapper = 80, .writes = {{0x7EF0, 0x80}, {0x7EF1, 0x80}},
     .chr = {0, 1, 0, 1, 4, 5, 6, 7}, .nt = {1, 1, 1, 1}},
    {.name = "X1005_1kBanks", .mapper = 80,
     .writes = {{0x7EF2, 0x81}, {0x7EF3, 0x02}, {0x7EF4, 0xFF}, {0x7EF5, 0x04}},
     .chr = {0, 1, 2, 3, 1, 2, 127, 4}},
    {.name = "X1005_SecondPageWraps", .mapper = 80, .writes = {{0x7EF0, 0x7F}}, .chr = {127, 0, 2, 3, 4, 5, 6, 7},
     .chr8k = 16},
    {.name = "X1005_Program", .mapper = 80, .writes = {{0x7EFA, 3}, {0x7EFC, 4}, {0x7EFE, 0xC5}},
     .prg = {-1, 3, 4, 5, 63}},
    {.name = "X1005_OtherAddressesDoNothing", .mapper = 80,
     .writes = {{0x7EF6, 3}, {0x7EFB, 3}, {0x7EFD, 3}, {0x7EFF, 3}, {0x7F00, 3}, {0x7FF0, 3}, {0x8000, 3},
                {0xFEFA, 3}}},

    // Taito X1-017: exact addresses.
    {.name = "X1017_Program", .mapper = 82, .writes = {{0x7EFA, 0x14}, {0x7EFB, 0x18}, {0x7EFC, 0x1F}},
     .prg = {-1, 5, 6, 7, 63}},
    {.name = "X1017_PatternBanks",
     .mapper = 82,
     .writes = {{0x7EF0, 4}, {0x7EF1, 10}, {0x7EF2, 20}, {0x7EF3, 21}, {0x7EF4, 22}, {0x7EF5, 23}},
     .chr = {4, 5, 10, 11, 20, 21, 22, 23}},
    {.name = "X1017_InvertedPatternBanks",
     .mapper = 82,
     .writes = {{0x7EF6, 2}, {0x7EF0, 4}, {0x7EF1, 10}, {0x7EF2, 20}, {0x7EF3, 21}, {0x7EF4, 22}, {0x7EF5, 23}},
     .chr = {20, 21, 22, 23, 4, 5, 10, 11}},
    {.name = "X1017_InversionRelaysNothing", .mapper = 82, .writes = {{0x7EF0, 8}, {0x7EF6, 2}},
     .chr = {8, 9, 2, 3, 4, 5, 6, 7}},
    {.name = "X1017_Vertical", .mapper = 82, .writes = {{0x7EF6, 1}}, .nt = VerticalNt},
    {.name = "X1017_Horizontal", .mapper = 82, .writes = {{0x7EF6, 2}}, .flags6 = VerticalFlag},
    {.name = "X1017_OtherAddressesDoNothing", .mapper = 82,
     .writes = {{0x7EF7, 3}, {0x7EF8, 3}, {0x7EF9, 3}, {0x7EFD, 3}, {0x7EFE, 3}, {0x7EFF, 3}, {0x7F00, 3},
                {0xFEF0, 3}}},

    // The top bits of every bank field.
    {.name = "G101_ProgramTopBits", .mapper = 32, .writes = {{0x8000, 0x3D}, {0xA000, 0x2A}},
     .prg = {-1, 61, 42, 62, 63}},
    {.name = "G101_ModeProgramTopBits", .mapper = 32, .writes = {{0x9000, 2}, {0x8000, 0x37}},
     .prg = {-1, 0, 1, 55, 63}, .nt = VerticalNt},
    {.name = "H3001_ProgramTopBits", .mapper = 65, .writes = {{0x8000, 0x3D}, {0xA000, 0x2A}},
     .prg = {-1, 61, 42, 62, 63}},
    {.name = "Tc0190_ProgramTopBits", .mapper = 33, .writes = {{0xE000, 0}, {0x8000, 0x3D}, {0x8001, 0x2A}},
     .prg = {-1, 61, 42, 62, 63}, .nt = VerticalNt},
    {.name = "Tc0190_PatternTopBits", .mapper = 33,
     .writes = {{0x8002, 0x7F}, {0x8003, 0x6A}, {0xA000, 0xFF}, {0xA003, 0xC0}},
     .chr = {254, 255, 212, 213, 255, 5, 6, 192}},
    // X1-005 pattern banks have seven bits: bit 7 is the name-table page.
    {.name = "X1005_PatternSevenBits", .mapper = 80, .writes = {{0x7EF0, 0xFE}, {0x7EF1, 0x7C}, {0x7EF4, 0xFF}},
     .chr = {126, 127, 124, 125, 4, 5, 127, 7}, .nt = {1, 1, 0, 0}},
    {.name = "X1005_ProgramTopBits", .mapper = 80, .writes = {{0x7EFA, 0x3D}, {0x7EFC, 0x2A}, {0x7EFE, 0x37}},
     .prg = {-1, 61, 42, 55, 63}},
    {.name = "X1017_ProgramTopBits", .mapper = 82, .writes = {{0x7EFA, 0xF4}, {0x7EFB, 0xA8}, {0x7EFC, 0xDC}},
     .prg = {-1, 61, 42, 55, 63}},
    {.name = "X1017_PatternTopBits", .mapper = 82, .writes = {{0x7EF0, 0xFE}, {0x7EF1, 0xC4}, {0x7EF5, 0xFF}},
     .chr = {254, 255, 196, 197, 4, 5, 6, 255}},

    // Taito TC0690 (48): the TC0190's banks by address AND $E003, six
    // program bits, the mirroring in $E000 bit 6 alone.
    {.name = "Tc0690_Program", .mapper = 48, .writes = {{0x8000, 5}, {0x8001, 6}}, .prg = {-1, 5, 6, 62, 63}},
    {.name = "Tc0690_ProgramSixBitsAndNoMirroring", .mapper = 48, .writes = {{0x8000, 0x7D}, {0x8001, 0xEA}},
     .prg = {-1, 61, 42, 62, 63}, .nt = VerticalNt, .flags6 = VerticalFlag},
    {.name = "Tc0690_PatternBanks", .mapper = 48,
     .writes = {{0x8002, 3}, {0x8003, 5}, {0xA000, 20}, {0xA001, 21}, {0xA002, 22}, {0xA003, 23}},
     .chr = {6, 7, 10, 11, 20, 21, 22, 23}},
    {.name = "Tc0690_PatternTopBits", .mapper = 48, .writes = {{0x8002, 0x7F}, {0x8003, 0x6A}, {0xA003, 0xFF}},
     .chr = {254, 255, 212, 213, 4, 5, 6, 255}},
    {.name = "Tc0690_E000Horizontal", .mapper = 48, .writes = {{0xE000, 0x40}}, .flags6 = VerticalFlag},
    {.name = "Tc0690_E000Vertical", .mapper = 48, .writes = {{0xE000, 0xBF}}, .nt = VerticalNt},
    {.name = "Tc0690_ByAddressAndE003", .mapper = 48, .writes = {{0x9FFC, 4}, {0xBFFD, 9}, {0xFFFC, 0}},
     .prg = {-1, 4, 1, 62, 63}, .chr = {0, 1, 2, 3, 4, 9, 6, 7}, .nt = VerticalNt},
    {.name = "Tc0690_CounterWritesMoveNoWindow", .mapper = 48,
     .writes = {{0xC000, 3}, {0xC001, 3}, {0xC002, 3}, {0xC003, 3}, {0x6000, 3}, {0x7FFF, 3}}},

    // Taito X1-005 with name tables from the 2 KB registers' bit 7 (207).
    {.name = "X1005Nt_2kBanksAndNameTables", .mapper = 207, .writes = {{0x7EF0, 0x85}, {0x7EF1, 0x03}},
     .chr = {5, 6, 3, 4, 4, 5, 6, 7}, .nt = {1, 1, 0, 0}},
    {.name = "X1005Nt_SecondHalfUpper", .mapper = 207, .writes = {{0x7EF1, 0xFE}, {0x7EF4, 0xFF}},
     .chr = {0, 1, 126, 127, 4, 5, 127, 7}, .nt = {0, 0, 1, 1}},
    {.name = "X1005Nt_Program", .mapper = 207, .writes = {{0x7EFA, 0x3D}, {0x7EFC, 0x2A}, {0x7EFE, 0x37}},
     .prg = {-1, 61, 42, 55, 63}},
};

// The chips read similar bytes differently. The X1-005 takes the program page from the low six
// bits, so $C5 is page 5; the X1-017 drops the two lowest bits, so $14 is page 5 and $F4 page 61.
// A 2 KB pattern bank on the X1-005 is a 1 KB page number: $85 shows pages 5 and 6, and its bit 7
// picks the upper name table for the top pair. The TC0190 doubles its number, so 3 shows pages 6
// and 7.
INSTANTIATE_TEST_SUITE_P(IremTaito, IremTaitoWindows, testing::ValuesIn(WindowCases), ByName());

// ---------------------------------------------------------------------------
// Mode fields after a sequence of writes: iremPrgMode, taitoMirrorViaPrg,
// taitoAltLayout and taitoChrInvert (the counters are in the table of every
// board's counter registers).

struct StateCase {
    const char* name;
    int mapper;
    std::vector<Write> writes;
    // Keeps the bit where it stood in the written byte, so the values are 0 and 2, not 0 and 1.
    // Writing 3 to $9000 gives 2, as bit 0 is the mirroring.
    int prgMode;       // iremPrgMode
    // Starts at 1 on the boards tested here, and among these rows only the TC0190 write to $E000
    // brings it to 0. From then on bit 6 of a $8000 write no longer changes the mirroring.
    int mirrorViaPrg;  // taitoMirrorViaPrg
    // Taken from bit 0 of the written byte alone: $FF gives 1 and $FE gives 0.
    int altLayout;     // taitoAltLayout
    // Stored as 0 or 1 although it comes from bit 1 of $7EF6, so writing 2 expects 1 here, unlike
    // iremPrgMode.
    int chrInvert;     // taitoChrInvert
    // Lets googletest show the row's name when a check fails.
    friend void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
};

class IremTaitoRegisters : public testing::TestWithParam<StateCase> {};

// The four fields are checked for each row, including those that belong to the other chips, so a
// write that spills into a neighbouring mode is caught as well.
TEST_P(IremTaitoRegisters, HoldWhatTheWritesSet) {
    const StateCase& c = GetParam();
    // A fresh load puts the mode fields back to their power-on values, so no row depends on the
    // one before it.
    Load(c.mapper);
    Apply(c.writes);
    EXPECT_EQ(tc.MapperState.irem.prgMode, c.prgMode);
    EXPECT_EQ(tc.MapperState.taito.mirrorViaPrg, c.mirrorViaPrg);
    EXPECT_EQ(tc.MapperState.taito.altLayout, c.altLayout);
    EXPECT_EQ(tc.MapperState.taito.chrInvert, c.chrInvert);
}

// The numbers after the writes are prgMode, mirrorViaPrg, altLayout and chrInvert, in that order.
// The rows ending in Off set a mode first and then clear it with other bits raised, so they show
// that the one bit decides: $FD has bit 1 clear and turns the G-101 mode off.
const StateCase StateCases[] = {
    {"G101_PrgMode", 32, {{0x9000, 3}}, 2, 1, 0, 0},
    {"G101_PrgModeOff", 32, {{0x9000, 2}, {0x9FFF, 0xFD}}, 0, 1, 0, 0},
    {"Tc0190_E000EndsPrg0Mirroring", 33, {{0xE000, 0x40}}, 0, 0, 0, 0},
    {"Tc0190_AltLayout", 33, {{0xE003, 0xFF}}, 0, 1, 1, 0},
    {"Tc0190_AltLayoutOff", 33, {{0xC003, 1}, {0xC003, 0xFE}}, 0, 1, 0, 0},
    {"X1017_Invert", 82, {{0x7EF6, 2}}, 0, 1, 0, 1},
    {"X1017_InvertOff", 82, {{0x7EF6, 3}, {0x7EF6, 1}}, 0, 1, 0, 0},
    // The counter registers leave the modes alone.
    {"H3001_CounterWrites", 65, {{0x9005, 0x10}, {0x9006, 0xFF}, {0x9003, 0x80}, {0x9FF5, 0}}, 0, 1, 0, 0},
    {"Tc0190_CounterWrites", 33, {{0xC000, 0xF0}, {0xC001, 3}, {0xC002, 1}, {0xE001, 2}, {0xE002, 0x80}}, 0, 1, 0, 0},
    {"X1017_CounterWrites", 82, {{0x7EFE, 0xE4}, {0x7EFF, 0x0C}, {0x7EFD, 2}}, 0, 1, 0, 0},
};

// The same IremTaito prefix serves both suites, since googletest adds the fixture's name and the
// full test names stay apart.
INSTANTIATE_TEST_SUITE_P(IremTaito, IremTaitoRegisters, testing::ValuesIn(StateCases), ByName());

// The shadow is a list of eight pattern pages kept beside the windows. Switching to the other
// layout shows this list, so it needs sensible pages before the first bank write.
TEST(IremTaitoPowerOn, Tc0190ShadowHoldsPages0To7) {
    Load(33);
    // Entry i starts as page i, the same pages the pattern windows show before a write.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tc.MapperState.taito.chrShadow[i], i);
    // In the normal layout, bank 3 at $8002 enters pages 6 and 7 as entries 0 and 1, and $A003
    // enters 40 as entry 7. After $C003 turns the other layout on, the 2 KB bank 9 at $8003 moves
    // windows but leaves the shadow alone, so pages 18 and 19 must not appear in it.
    Apply({{0x8002, 3}, {0xA003, 40}, {0xC003, 1}, {0x8003, 9}});
    // Entries 2 to 6 are still the power-on pages. The table row Tc0190_1kBanksInTheOtherLayout
    // covers the contrary case, where a 1 KB write does enter the shadow in that layout.
    const int expected[8] = {6, 7, 2, 3, 4, 5, 6, 40};
    // The entry number is added to the message because the loop would otherwise report the same
    // source line for each mismatch.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tc.MapperState.taito.chrShadow[i], expected[i]) << "entry " << i;
}

// The X1-017 registers lie within the program RAM's address range, so a write has two effects: it
// sets the register and it stores the byte.
TEST(IremTaitoX1, RegistersStayReadableInProgramRam) {
    Load(82);
    // $14 has its page number above the two lowest bits, giving page 5, and $03 sets both the
    // mirroring and the inversion bit.
    Apply({{0x7EFA, 0x14}, {0x7EF6, 0x03}});
    // The whole byte comes back, not the page number worked out from it, so this reads what was
    // stored and not the decoded register.
    EXPECT_EQ(CpuRead(tc, 0x7EFA), 0x14);
    EXPECT_EQ(CpuRead(tc, 0x7EF6), 0x03);
    // Window 1 is the first program window after the program RAM, the one $7EFA moves. This shows
    // that storing the byte did not replace its effect as a register.
    EXPECT_EQ(PrgPageOf(tc, 1), 5);
}

}  // namespace
