// Irem G-101 (32), Irem H-3001 (65), Taito TC0190 (33), Taito X1-005 (80) and
// X1-017 (82): the windows each register write points, the register fields,
// the trace lines, and where the frame runners raise the IRQ of a scanline
// counter loaded by a cartridge through the board's registers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cpu/cpu.h"
#include "cpu/input.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "sound/apu.h"
#include "tests/board_fixture.h"
#include "tests/harness.h"
#include "trace/trace.h"
#include "video/frame.h"
#include "video/ppu.h"

namespace {

using namespace board;

constexpr uint8_t VerticalHeader = 1;

// ---------------------------------------------------------------------------
// Windows after a sequence of writes. Images: 64 program pages, 256 pattern
// pages, horizontal name tables, unless a row says otherwise.

class IremTaitoWindows : public testing::TestWithParam<WindowCase> {};

TEST_P(IremTaitoWindows, ShowThePagesTheWritesSelect) {
    ExpectWindows(GetParam());
}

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
    {.name = "G101_Horizontal", .mapper = 32, .writes = {{0x9FFF, 1}}, .flags6 = VerticalHeader},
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
     .prg = {-1, 5, 1, 62, 63}, .flags6 = VerticalHeader},
    {.name = "Tc0190_Prg0Bit6ClearVertical", .mapper = 33, .writes = {{0x8000, 0x85}},
     .prg = {-1, 5, 1, 62, 63}, .nt = VerticalNt},
    {.name = "Tc0190_E000EndsPrg0Mirroring", .mapper = 33, .writes = {{0xE000, 0x00}, {0x8000, 0x45}},
     .prg = {-1, 5, 1, 62, 63}, .nt = VerticalNt},
    {.name = "Tc0190_E000Horizontal", .mapper = 33, .writes = {{0xE000, 0x40}}, .flags6 = VerticalHeader},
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
    {.name = "X1017_Horizontal", .mapper = 82, .writes = {{0x7EF6, 2}}, .flags6 = VerticalHeader},
    {.name = "X1017_OtherAddressesDoNothing", .mapper = 82,
     .writes = {{0x7EF7, 3}, {0x7EF8, 3}, {0x7EF9, 3}, {0x7EFD, 3}, {0x7EFE, 3}, {0x7EFF, 3}, {0x7F00, 3},
                {0xFEF0, 3}}},
};

INSTANTIATE_TEST_SUITE_P(IremTaito, IremTaitoWindows, testing::ValuesIn(WindowCases),
                         [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Register fields after a sequence of writes: the counter and its enable,
// then iremPrgMode, taitoMirrorViaPrg, taitoAltLayout, taitoChrInvert and
// taitoIrqCycles.

struct StateCase {
    const char* name;
    int mapper;
    std::vector<Write> writes;
    int counter;
    int enabled;
    int prgMode;       // iremPrgMode
    int mirrorViaPrg;  // taitoMirrorViaPrg
    int altLayout;     // taitoAltLayout
    int chrInvert;     // taitoChrInvert
    int irqCycles;     // taitoIrqCycles
    friend void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
};

class IremTaitoRegisters : public testing::TestWithParam<StateCase> {};

TEST_P(IremTaitoRegisters, HoldWhatTheWritesSet) {
    const StateCase& c = GetParam();
    Load(c.mapper);
    Apply(c.writes);
    EXPECT_EQ(MapperState.lineIrqCounter, c.counter);
    EXPECT_EQ(MapperState.lineIrqEnabled, c.enabled);
    EXPECT_EQ(MapperState.iremPrgMode, c.prgMode);
    EXPECT_EQ(MapperState.taitoMirrorViaPrg, c.mirrorViaPrg);
    EXPECT_EQ(MapperState.taitoAltLayout, c.altLayout);
    EXPECT_EQ(MapperState.taitoChrInvert, c.chrInvert);
    EXPECT_EQ(MapperState.taitoIrqCycles, c.irqCycles);
}

const StateCase StateCases[] = {
    {"G101_PrgMode", 32, {{0x9000, 3}}, 0, 0, 2, 1, 0, 0, 0},
    {"G101_PrgModeOff", 32, {{0x9000, 2}, {0x9FFF, 0xFD}}, 0, 0, 0, 1, 0, 0, 0},
    {"H3001_CounterFrom9005", 65, {{0x9005, 0x10}}, 239, 0, 0, 1, 0, 0, 0},
    {"H3001_CounterFrom9006", 65, {{0x9006, 0xFF}}, 0, 0, 0, 1, 0, 0, 0},
    {"H3001_Enable", 65, {{0x9005, 0x10}, {0x9003, 0x80}}, 239, 1, 0, 1, 0, 0, 0},
    {"H3001_EnableIsBit7", 65, {{0x9003, 0x80}, {0x9003, 0x7F}}, 0, 0, 0, 1, 0, 0, 0},
    {"H3001_OtherCounterAddressesDoNothing", 65, {{0x9004, 0x10}, {0x9007, 0x80}, {0x9002, 0x80}}, 0, 0, 0, 1, 0, 0, 0},
    {"H3001_MirrorOf9005", 65, {{0x9FF5, 0x00}}, 255, 0, 0, 1, 0, 0, 0},
    {"Tc0190_Counter", 33, {{0xC000, 0xF0}}, 16, 0, 0, 1, 0, 0, 0},
    {"Tc0190_CounterFromZero", 33, {{0xC000, 0x00}}, 256, 0, 0, 1, 0, 0, 0},
    {"Tc0190_EnableWholeByte", 33, {{0xC001, 3}}, 0, 3, 0, 1, 0, 0, 0},
    {"Tc0190_Disable", 33, {{0xC001, 3}, {0xC001, 0}}, 0, 0, 0, 1, 0, 0, 0},
    {"Tc0190_EnableAtC002E001E002", 33, {{0xC002, 1}, {0xE001, 2}, {0xE002, 0x80}}, 0, 0x80, 0, 1, 0, 0, 0},
    {"Tc0190_E000EndsPrg0Mirroring", 33, {{0xE000, 0x40}}, 0, 0, 0, 0, 0, 0, 0},
    {"Tc0190_AltLayout", 33, {{0xE003, 0xFF}}, 0, 0, 0, 1, 1, 0, 0},
    {"Tc0190_AltLayoutOff", 33, {{0xC003, 1}, {0xC003, 0xFE}}, 0, 0, 0, 1, 0, 0, 0},
    {"X1017_CycleCount", 82, {{0x7EFE, 0xE4}, {0x7EFF, 0x0C}}, 28, 0, 0, 1, 0, 0, 3300},
    {"X1017_LowByteAloneLeavesTheCounter", 82, {{0x7EFE, 0xE4}}, 0, 0, 0, 1, 0, 0, 0xE4},
    {"X1017_CountBelowOneLine", 82, {{0x7EFE, 113}, {0x7EFF, 0}}, 0, 0, 0, 1, 0, 0, 113},
    {"X1017_Enable", 82, {{0x7EFD, 2}}, 0, 1, 0, 1, 0, 0, 0},
    {"X1017_EnableIsBit1", 82, {{0x7EFD, 2}, {0x7EFD, 0xFD}}, 0, 0, 0, 1, 0, 0, 0},
    {"X1017_Invert", 82, {{0x7EF6, 2}}, 0, 0, 0, 1, 0, 1, 0},
    {"X1017_InvertOff", 82, {{0x7EF6, 3}, {0x7EF6, 1}}, 0, 0, 0, 1, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(IremTaito, IremTaitoRegisters, testing::ValuesIn(StateCases),
                         [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST(IremTaitoPowerOn, Tc0190ShadowHoldsPages0To7) {
    Load(33);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(MapperState.taitoChrShadow[i], i);
    Apply({{0x8002, 3}, {0xA003, 40}, {0xC003, 1}, {0x8003, 9}});
    const int expected[8] = {6, 7, 2, 3, 4, 5, 6, 40};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(MapperState.taitoChrShadow[i], expected[i]) << "entry " << i;
}

TEST(IremTaitoX1, RegistersStayReadableInProgramRam) {
    Load(82);
    Apply({{0x7EFA, 0x14}, {0x7EF6, 0x03}});
    EXPECT_EQ(CpuRead(0x7EFA), 0x14);
    EXPECT_EQ(CpuRead(0x7EF6), 0x03);
    EXPECT_EQ(PrgPageOf(1), 5);
}

// ---------------------------------------------------------------------------
// A cartridge turns rendering on, loads the scanline counter through the
// board's registers in the first line of a frame and slides on NOPs. The
// generic runner (65, 82) counts picture lines 0-239 and raises the IRQ at
// the start of the line that takes the counter to 0; the mapper-33 runner
// counts lines 0-231 and raises it after the line's first instruction.
// Line 0 is the frame's line budget 22.

struct CartIrqCase {
    const char* name;
    const char* cart;
    int mapper;
    uint16_t value;   // what the cartridge writes, from $00/$01
    int setupCycles;  // before its slide (see the cartridge)
    int irqs;         // in the frame
    int line;         // picture line of the IRQ
    int point;        // cycles into the line
    friend void PrintTo(const CartIrqCase& c, std::ostream* os) { *os << c.name; }
};

class IremTaitoCartIrq : public testing::TestWithParam<CartIrqCase> {};

TEST_P(IremTaitoCartIrq, ComesWhereTheRunnerCountsTheLoadedValueDown) {
    const CartIrqCase& c = GetParam();
    std::memset(&InputState, 0, sizeof InputState);
    ApuRegisters.frameIrqEnabled = 0;
    test::LoadCart(c.cart);
    lineCarry = 0;
    mapper33LineCarry = 0;
    LowMemory[0] = static_cast<uint8_t>(c.value);
    LowMemory[1] = static_cast<uint8_t>(c.value >> 8);
    FrameRunnerFor(c.mapper)();
    ASSERT_EQ(test::Result(0), c.irqs);
    if (c.irqs == 0) return;
    const int ret = test::Result(1) | test::Result(2) << 8;
    const int slide = test::Result(3) | test::Result(4) << 8;
    const int cycle = c.setupCycles + 2 * (ret - slide);
    const int at = 114 * (22 + c.line) + c.point;
    EXPECT_GE(cycle, at);
    EXPECT_LE(cycle, at + 2);
}

constexpr int AtLineStart = 0;
constexpr int AfterFirstNop = 2;

const CartIrqCase CartIrqCases[] = {
    // H-3001: counter = 255 - value.
    {"H3001_Line0", "irem_h3001_irq", 65, 254, 33, 1, 0, AtLineStart},
    {"H3001_Line99", "irem_h3001_irq", 65, 155, 33, 1, 99, AtLineStart},
    {"H3001_Line239", "irem_h3001_irq", 65, 15, 33, 1, 239, AtLineStart},
    {"H3001_PastThePicture", "irem_h3001_irq", 65, 14, 33, 0, 0, 0},
    {"H3001_CounterZeroNeverFires", "irem_h3001_irq", 65, 255, 33, 0, 0, 0},
    // TC0190: counter = 256 - value.
    {"Tc0190_Line0", "taito_tc0190_irq", 33, 255, 33, 1, 0, AfterFirstNop},
    {"Tc0190_Line99", "taito_tc0190_irq", 33, 156, 33, 1, 99, AfterFirstNop},
    {"Tc0190_Line231", "taito_tc0190_irq", 33, 24, 33, 1, 231, AfterFirstNop},
    {"Tc0190_Line232NotCounted", "taito_tc0190_irq", 33, 23, 33, 0, 0, 0},
    // X1-017: counter = cycles / 114.
    {"X1017_3300Cycles", "taito_x1017_irq", 82, 3300, 40, 1, 27, AtLineStart},
    {"X1017_OneLine", "taito_x1017_irq", 82, 114, 40, 1, 0, AtLineStart},
    {"X1017_Line239", "taito_x1017_irq", 82, 240 * 114 + 113, 40, 1, 239, AtLineStart},
    {"X1017_BelowOneLineNeverFires", "taito_x1017_irq", 82, 113, 40, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(IremTaito, IremTaitoCartIrq, testing::ValuesIn(CartIrqCases),
                         [](const testing::TestParamInfo<CartIrqCase>& info) { return std::string(info.param.name); });

}  // namespace
