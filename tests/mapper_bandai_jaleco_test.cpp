// Bandai FCG (16), FFE F8 (17) and Jaleco SS88006 (18): register decoding,
// the windows each write points, the cycle counters the registers load, and
// where the frame runner raises the IRQ of a counter loaded by a cartridge.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cpu/cpu.h"
#include "cpu/input.h"
#include "mappers/mapper.h"
#include "tests/board_fixture.h"
#include "tests/harness.h"
#include "trace/trace.h"
#include "video/frame.h"
#include "video/ppu.h"

namespace {

using namespace board;

// ---------------------------------------------------------------------------
// Windows after a sequence of writes. Images: 64 program pages, 256 pattern
// pages, horizontal name tables unless a row says otherwise.

class BandaiJalecoWindows : public testing::TestWithParam<WindowCase> {};

TEST_P(BandaiJalecoWindows, ShowThePagesTheWritesSelect) {
    ExpectWindows(GetParam());
}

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
};

INSTANTIATE_TEST_SUITE_P(BandaiJaleco, BandaiJalecoWindows, testing::ValuesIn(WindowCases),
                         [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The counters and enables the registers leave.

struct CounterCase {
    const char* name;
    int mapper;
    std::vector<Write> writes;
    int32_t MapperStateRecord::*counter;
    int32_t MapperStateRecord::*enabled;
    int32_t count;
    int32_t enable;
    friend void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.name; }
};

class BandaiJalecoCounters : public testing::TestWithParam<CounterCase> {};

TEST_P(BandaiJalecoCounters, HoldWhatTheRegistersLoad) {
    const CounterCase& c = GetParam();
    Load(c.mapper);
    CpuState.p |= FlagI;
    Apply(c.writes);
    EXPECT_EQ(MapperState.*c.counter, c.count);
    EXPECT_EQ(MapperState.*c.enabled, c.enable);
}

constexpr auto Cycle = &MapperStateRecord::cycleIrqCounter;
constexpr auto CycleOn = &MapperStateRecord::cycleIrqEnabled;
constexpr auto Jaleco = &MapperStateRecord::jalecoIrqCounter;
constexpr auto JalecoOn = &MapperStateRecord::jalecoIrqEnabled;

const CounterCase CounterCases[] = {
    {"Bandai_LowThenHigh", 16, {{0x600B, 0x34}, {0x600C, 0x12}}, Cycle, CycleOn, 0x1234, 0},
    {"Bandai_BytesReplaceEachOther", 16, {{0x600C, 0x12}, {0x600B, 0x34}, {0xFFFB, 0x56}, {0x800C, 0x78}}, Cycle,
     CycleOn, 0x7856, 0},
    {"Bandai_EnableKeepsALoadedCounter", 16, {{0x600B, 5}, {0x600A, 1}}, Cycle, CycleOn, 5, 1},
    {"Bandai_EnableIsBit0", 16, {{0x600B, 5}, {0x600A, 0xFE}}, Cycle, CycleOn, 5, 0},
    {"Bandai_DisableKeepsTheCounter", 16, {{0x600C, 0x12}, {0x600A, 3}, {0x600A, 0}}, Cycle, CycleOn, 0x1200, 0},
    {"Bandai_DisabledWithZeroIsNotRearmed", 16, {{0x600A, 0}}, Cycle, CycleOn, 0, 0},
    {"Bandai_EnablingAtZeroRearms", 16, {{0x600A, 1}}, Cycle, CycleOn, 0xFFFF, 1},
    {"Bandai_Below6000IsNothing", 16, {{0x500B, 0x34}, {0x500C, 0x12}, {0x500A, 1}}, Cycle, CycleOn, 0, 0},
    {"Ffe8_DistanceToFFFF", 17, {{0x4502, 0x34}, {0x4503, 0x12}}, Cycle, CycleOn, 0xEDCB, 1},
    {"Ffe8_LowByteAloneDoesNotEnable", 17, {{0x4502, 0x34}}, Cycle, CycleOn, 0x34, 0},
    // The second start takes the low byte of the counter as it now stands.
    {"Ffe8_SecondStartUsesTheCountersLowByte", 17, {{0x4502, 0x34}, {0x4503, 0x12}, {0x4503, 0x00}}, Cycle, CycleOn,
     0xFF34, 1},
    {"Ffe8_FFFFGivesZero", 17, {{0x4502, 0xFF}, {0x4503, 0xFF}}, Cycle, CycleOn, 0, 1},
    {"Ffe8_DisableKeepsTheCounter", 17, {{0x4502, 0x34}, {0x4503, 0x12}, {0x4501, 0x12}}, Cycle, CycleOn, 0xEDCB, 0},
    {"Ffe8_OtherAddressesAreNothing", 17, {{0x4500, 1}, {0x4509, 1}, {0xC503, 0x12}, {0x8502, 0x34}}, Cycle, CycleOn,
     0, 0},
    {"Jaleco_FourNibbles", 18, {{0xE000, 8}, {0xE001, 7}, {0xE002, 6}, {0xE003, 5}}, Jaleco, JalecoOn, 0x5678, 0},
    {"Jaleco_OnlyBits0To3OfTheValue", 18, {{0xE000, 0xF8}, {0xE001, 0xA7}}, Jaleco, JalecoOn, 0x78, 0},
    {"Jaleco_NibbleKeepsTheOthers", 18, {{0xE000, 8}, {0xE001, 7}, {0xE002, 6}, {0xE003, 5}, {0xE005, 0xC}}, Jaleco,
     JalecoOn, 0x56C8, 0},
    {"Jaleco_Enable", 18, {{0xE002, 6}, {0xF000, 1}}, Jaleco, JalecoOn, 0x600, 1},
    {"Jaleco_DisableClears", 18, {{0xE000, 8}, {0xE001, 7}, {0xE002, 6}, {0xE003, 5}, {0xF000, 1}, {0xF000, 0}},
     Jaleco, JalecoOn, 0, 0},
    {"Jaleco_EnableIsBit0", 18, {{0xE003, 5}, {0xF000, 1}, {0xF004, 0xFE}}, Jaleco, JalecoOn, 0, 0},
    {"Jaleco_F001AndF003AreNothing", 18, {{0xE003, 5}, {0xF001, 1}, {0xF003, 0}}, Jaleco, JalecoOn, 0x5000, 0},
};

INSTANTIATE_TEST_SUITE_P(BandaiJaleco, BandaiJalecoCounters, testing::ValuesIn(CounterCases),
                         [](const testing::TestParamInfo<CounterCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Bandai: enabling a counter that stands at 0 raises the IRQ at once.

TEST(BandaiFcg, EnablingAtZeroEntersTheIrqAtOnce) {
    Load(16);
    CpuState.p &= ~FlagI;
    CpuState.pc = 0x8123;
    const uint32_t s = CpuState.s;
    BusWrite(1, 0x600A);
    // The vector bytes of the made image are $EA.
    EXPECT_EQ(CpuState.pc, 0xEAEAu);
    EXPECT_EQ(LowMemory[s], 0x81);
    EXPECT_EQ(LowMemory[0x100 | ((s - 1) & 0xFF)], 0x23);
    EXPECT_NE(CpuState.p & FlagI, 0u);
    EXPECT_EQ(MapperState.cycleIrqCounter, 0xFFFF);
}

TEST(BandaiFcg, EnablingAtZeroWithInterruptsMaskedLeavesItPending) {
    Load(16);
    CpuState.p |= FlagI;
    CpuState.pc = 0x8123;
    const uint32_t pending = CpuState.pendingIrq;
    BusWrite(1, 0x600A);
    EXPECT_EQ(CpuState.pc, 0x8123u);
    EXPECT_EQ(CpuState.pendingIrq, pending + 1);
}

TEST(BandaiFcg, EnablingALoadedCounterRaisesNothing) {
    Load(16);
    CpuState.p &= ~FlagI;
    CpuState.pc = 0x8123;
    BusWrite(1, 0x600B);
    BusWrite(1, 0x600A);
    BusWrite(0, 0x600A);  // counter still 1: no IRQ either way
    EXPECT_EQ(CpuState.pc, 0x8123u);
}

// ---------------------------------------------------------------------------
// A cartridge loads the counter through the board's registers in the first
// line of a frame and slides on NOPs; the board's frame runner raises the
// IRQ. Bandai / FFE F8: 4 counted lines (the first still unloaded), then
// double lines whose second budget is counted, then the picture lines, the
// IRQ 60 cycles into the line. Jaleco: every line counted, the IRQ at the
// start of the line on which the counter goes negative; after four lines the
// runner's carry restarts at 7.

struct CartIrqCase {
    const char* name;
    const char* cart;
    int mapper;
    int32_t* carry;
    uint16_t value;    // the 16-bit value the cartridge writes
    int setupCycles;   // before its slide (see the cartridge)
    int irqs;          // in the frame
    int budget;        // line budget of the IRQ
    int point;         // cycles into it
    int early;         // what the carry has taken off the line starts by then
    friend void PrintTo(const CartIrqCase& c, std::ostream* os) { *os << c.name; }
};

class BandaiJalecoCartIrq : public testing::TestWithParam<CartIrqCase> {};

TEST_P(BandaiJalecoCartIrq, ComesWhereTheRunnerCountsTheLoadedValueDown) {
    const CartIrqCase& c = GetParam();
    std::memset(&InputState, 0, sizeof InputState);
    test::LoadCart(c.cart);
    *c.carry = 0;
    LowMemory[0] = static_cast<uint8_t>(c.value);
    LowMemory[1] = static_cast<uint8_t>(c.value >> 8);
    FrameRunnerFor(c.mapper)();
    ASSERT_EQ(test::Result(0), c.irqs);
    if (c.irqs == 0) return;
    const int ret = test::Result(1) | test::Result(2) << 8;
    const int slide = test::Result(3) | test::Result(4) << 8;
    const int cycle = c.setupCycles + 2 * (ret - slide);
    const int at = 114 * c.budget + c.point - c.early;
    EXPECT_GE(cycle, at);
    EXPECT_LE(cycle, at + 2);
}

const CartIrqCase CartIrqCases[] = {
    // 300 - 3 x 114 < 0: the third counted line, budget 3.
    {"Bandai_FourthLine", "bandai_irq", 16, &bandaiLineCarry, 300, 34, 1, 3, 60, 0},
    // Counted budgets 1, 2, 3, 5, 7: the fifth.
    {"Bandai_SecondDoubleLine", "bandai_irq", 16, &bandaiLineCarry, 500, 34, 1, 7, 60, 0},
    // The 25th counted line is picture line 0, budget 46.
    {"Bandai_Line0", "bandai_irq", 16, &bandaiLineCarry, 24 * 114 + 50, 34, 1, 46, 60, 0},
    {"Bandai_NotWithinTheFrame", "bandai_irq", 16, &bandaiLineCarry, 0xFFFF, 34, 0, 0, 0, 0},
    {"Ffe8_FourthLine", "bandai_ffe8_irq", 17, &bandaiLineCarry, 0xFFFF - 300, 28, 1, 3, 60, 0},
    {"Ffe8_SecondDoubleLine", "bandai_ffe8_irq", 17, &bandaiLineCarry, 0xFFFF - 500, 28, 1, 7, 60, 0},
    {"Ffe8_NotWithinTheFrame", "bandai_ffe8_irq", 17, &bandaiLineCarry, 0, 28, 0, 0, 0, 0},
    {"Jaleco_ThirdLine", "jaleco_irq", 18, &jalecoLineCarry, 200, 58, 1, 2, 0, 0},
    {"Jaleco_AfterTheNmiStep", "jaleco_irq", 18, &jalecoLineCarry, 10 * 114 + 5, 58, 1, 11, 0, 7},
    {"Jaleco_NotWithinTheFrame", "jaleco_irq", 18, &jalecoLineCarry, 0xFFFF, 58, 0, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(BandaiJaleco, BandaiJalecoCartIrq, testing::ValuesIn(CartIrqCases),
                         [](const testing::TestParamInfo<CartIrqCase>& info) { return std::string(info.param.name); });

}  // namespace
