// Sunsoft-3 (67), Sunsoft-4 (68) and FME-7 (69): register decoding, the
// windows each write points (name tables from pattern ROM on Sunsoft-4, ROM
// or RAM at $6000 on FME-7), the shared cycle counter the registers load,
// and where the frame runner raises the IRQ of a counter loaded by a
// cartridge.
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

// FME-7: a parameter write through the command register.
std::vector<Write> Fme7(std::initializer_list<std::pair<int, int>> parameters) {
    std::vector<Write> writes;
    for (const auto& [command, value] : parameters) {
        writes.push_back({0x8000, static_cast<uint8_t>(command)});
        writes.push_back({0xA000, static_cast<uint8_t>(value)});
    }
    return writes;
}

// ---------------------------------------------------------------------------
// Windows after a sequence of writes. Images: 64 program pages, 256 pattern
// pages, horizontal name tables unless a row says otherwise.

class SunsoftWindows : public testing::TestWithParam<WindowCase> {};

TEST_P(SunsoftWindows, ShowThePagesTheWritesSelect) {
    ExpectWindows(GetParam());
}

const WindowCase WindowCases[] = {
    // Sunsoft-3: address bits 12-15 from $8000 up.
    {.name = "Sunsoft3_PatternBanks",
     .mapper = 67,
     .writes = {{0x8000, 5}, {0x9FFF, 6}, {0xA123, 7}, {0xB800, 0x41}},
     .chr = {10, 11, 12, 13, 14, 15, 130, 131}},
    {.name = "Sunsoft3_PatternBankWraps", .mapper = 67, .writes = {{0x9000, 0x41}}, .chr = {0, 1, 2, 3, 4, 5, 6, 7},
     .chr8k = 16},
    {.name = "Sunsoft3_Program", .mapper = 67, .writes = {{0xF000, 3}}, .prg = {-1, 6, 7, 62, 63}},
    {.name = "Sunsoft3_ProgramWraps", .mapper = 67, .writes = {{0xFFFF, 9}}, .prg = {-1, 2, 3, 14, 15}, .prg16k = 8},
    {.name = "Sunsoft3_Below8000IsNothing",
     .mapper = 67,
     .writes = {{0x7000, 3}, {0x6000, 5}, {0x4020, 1}, {0x7FFF, 2}, {0x5E00, 3}}},
    {.name = "Sunsoft3_Mirroring0", .mapper = 67, .writes = {{0xE000, 0}}, .nt = VerticalNt},
    {.name = "Sunsoft3_Mirroring1", .mapper = 67, .writes = {{0xE000, 1}}, .nt = HorizontalNt, .flags6 = 1},
    {.name = "Sunsoft3_Mirroring2", .mapper = 67, .writes = {{0xE800, 2}}, .nt = LowerNt},
    {.name = "Sunsoft3_Mirroring3", .mapper = 67, .writes = {{0xEFFF, 0xFF}}, .nt = UpperNt},
    {.name = "Sunsoft3_CounterWritesMoveNoWindow", .mapper = 67, .writes = {{0xC000, 3}, {0xD000, 0x10}}},

    // Sunsoft-4: exact addresses.
    {.name = "Sunsoft4_PatternBanks",
     .mapper = 68,
     .writes = {{0x8000, 1}, {0x9000, 2}, {0xA000, 3}, {0xB000, 0x84}},
     .chr = {2, 3, 4, 5, 6, 7, 8, 9}},
    {.name = "Sunsoft4_Program", .mapper = 68, .writes = {{0xF000, 3}}, .prg = {-1, 6, 7, 62, 63}},
    {.name = "Sunsoft4_OnlyExactAddresses",
     .mapper = 68,
     .writes = {{0x8001, 5}, {0x9FFF, 5}, {0xA800, 5}, {0xC001, 2}, {0xE001, 0x10}, {0xF001, 3}, {0xFFFF, 3}, {0x7000, 1},
                {0x6000, 1}}},
    {.name = "Sunsoft4_Vertical", .mapper = 68, .writes = {{0xE000, 0}}, .nt = VerticalNt},
    {.name = "Sunsoft4_Horizontal", .mapper = 68, .writes = {{0xE000, 0xEF}}, .nt = HorizontalNt, .flags6 = 1},
    // Page registers alone move no window.
    {.name = "Sunsoft4_PageRegistersAlone", .mapper = 68, .writes = {{0xC000, 2}, {0xD000, 5}}},
    {.name = "Sunsoft4_RomPagesVertical",
     .mapper = 68,
     .writes = {{0xC000, 2}, {0xD000, 5}, {0xE000, 0x10}},
     .nt = {RomNt(130), RomNt(133), RomNt(130), RomNt(133)}},
    {.name = "Sunsoft4_RomPagesHorizontal",
     .mapper = 68,
     .writes = {{0xC000, 2}, {0xD000, 5}, {0xE000, 0x11}},
     .nt = {RomNt(130), RomNt(130), RomNt(133), RomNt(133)}},
    // The second page was never written: its register's power-on 0.
    {.name = "Sunsoft4_RomPagesFirstOnly",
     .mapper = 68,
     .writes = {{0xC000, 2}, {0xE000, 0x10}},
     .nt = {RomNt(130), RomNt(0), RomNt(130), RomNt(0)}},
    {.name = "Sunsoft4_RomPageWrapsOnASmallRom",
     .mapper = 68,
     .writes = {{0xC000, 2}, {0xD000, 0x83}, {0xE000, 0x10}},
     .nt = {RomNt(2), RomNt(3), RomNt(2), RomNt(3)},
     .chr8k = 16},
    // A page write after the control write waits for the next one.
    {.name = "Sunsoft4_PageWriteWaitsForControl",
     .mapper = 68,
     .writes = {{0xC000, 2}, {0xD000, 5}, {0xE000, 0x10}, {0xC000, 9}},
     .nt = {RomNt(130), RomNt(133), RomNt(130), RomNt(133)}},
    {.name = "Sunsoft4_ControlAgainTakesTheNewPage",
     .mapper = 68,
     .writes = {{0xC000, 2}, {0xD000, 5}, {0xE000, 0x10}, {0xC000, 9}, {0xE000, 0x10}},
     .nt = {RomNt(137), RomNt(133), RomNt(137), RomNt(133)}},
    {.name = "Sunsoft4_BackToVideoMemory",
     .mapper = 68,
     .writes = {{0xC000, 2}, {0xE000, 0x10}, {0xE000, 0x00}},
     .nt = VerticalNt},

    // FME-7: command/parameter pair at exactly $8000/$A000.
    {.name = "Fme7_PatternPages",
     .mapper = 69,
     .writes = Fme7({{0, 0x10}, {1, 0x11}, {2, 0x12}, {3, 0x13}, {4, 0x14}, {5, 0x15}, {6, 0x16}, {7, 0xF7}}),
     .chr = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0xF7}},
    {.name = "Fme7_ProgramPages", .mapper = 69, .writes = Fme7({{9, 5}, {10, 6}, {11, 7}}), .prg = {-1, 5, 6, 7, 63}},
    {.name = "Fme7_ProgramPageWraps", .mapper = 69, .writes = Fme7({{11, 0x45}}), .prg = {-1, 0, 1, 5, 15},
     .prg16k = 8},
    {.name = "Fme7_RomAt6000", .mapper = 69, .writes = Fme7({{8, 0x05}}), .prg = {5, 0, 1, 62, 63}},
    // Bit 6 clear: bit 7 does not matter and the page takes six bits.
    {.name = "Fme7_RomAt6000SixBits", .mapper = 69, .writes = Fme7({{8, 0xBF}}), .prg = {63, 0, 1, 62, 63}},
    {.name = "Fme7_RamReturnsAt6000", .mapper = 69, .writes = Fme7({{8, 0x05}, {8, 0xC0}})},
    {.name = "Fme7_Bit6AloneChangesNothing", .mapper = 69, .writes = Fme7({{8, 0x05}, {8, 0x40}}),
     .prg = {5, 0, 1, 62, 63}},
    {.name = "Fme7_CommandIsBits0To3", .mapper = 69, .writes = {{0x8000, 0xF9}, {0xA000, 5}},
     .prg = {-1, 5, 1, 62, 63}},
    // $8001 selects nothing, so the parameter goes to command 9.
    {.name = "Fme7_8001IsNothing", .mapper = 69, .writes = {{0x8000, 9}, {0x8001, 0}, {0xA000, 5}},
     .prg = {-1, 5, 1, 62, 63}},
    {.name = "Fme7_OtherAddressesAreNothing",
     .mapper = 69,
     .writes = {{0x8000, 9}, {0xA001, 7}, {0xB000, 7}, {0xC000, 7}, {0xE000, 7}, {0xE001, 7}, {0x6000, 7}, {0x9000, 0},
                {0xBFFF, 7}}},
    {.name = "Fme7_Mirroring0", .mapper = 69, .writes = Fme7({{12, 0}}), .nt = VerticalNt},
    {.name = "Fme7_Mirroring1", .mapper = 69, .writes = Fme7({{12, 0xFD}}), .nt = HorizontalNt, .flags6 = 1},
    {.name = "Fme7_Mirroring2", .mapper = 69, .writes = Fme7({{12, 2}}), .nt = LowerNt},
    {.name = "Fme7_Mirroring3", .mapper = 69, .writes = Fme7({{12, 3}}), .nt = UpperNt},
    {.name = "Fme7_CounterParametersMoveNoWindow", .mapper = 69, .writes = Fme7({{13, 1}, {14, 5}, {15, 5}})},
};

INSTANTIATE_TEST_SUITE_P(Sunsoft, SunsoftWindows, testing::ValuesIn(WindowCases),
                         [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// FME-7: with a program page at $6000, reads come from the ROM page while
// writes still land in the program RAM, which shows again afterwards.
TEST(SunsoftFme7, RomAt6000IsReadAndRamKeepsTheWrites) {
    Load(69);
    BusWrite(0x42, 0x6001);
    Apply(Fme7({{8, 0x05}}));
    EXPECT_EQ(CpuRead(0x6000), 5);
    EXPECT_EQ(CpuRead(0x6001), 0xEA);
    BusWrite(0x99, 0x6001);
    EXPECT_EQ(CpuRead(0x6001), 0xEA);
    EXPECT_EQ(CartridgeImage.prgPages[5][1], 0xEA);
    Apply(Fme7({{8, 0xC0}}));
    EXPECT_EQ(PrgBankTable[0], LowMemory + 0x6000);
    EXPECT_EQ(CpuRead(0x6001), 0x99);
}

TEST(SunsoftSunsoft4, PageRegistersHoldThePageModuloTheCount) {
    Load(68, 32, 16);  // 128 pattern pages
    BusWrite(0x7F, 0xC000);
    BusWrite(0xFF, 0xD000);
    EXPECT_EQ(MapperState.sunsoft4NtPage0, (0x7F + 0x80) % 128);
    EXPECT_EQ(MapperState.sunsoft4NtPage1, (0xFF + 0x80) % 128);
    BusWrite(0x12, 0xC001);  // not decoded
    EXPECT_EQ(MapperState.sunsoft4NtPage0, 0x7F);
}

TEST(SunsoftFme7, CommandRegisterKeepsBits0To3) {
    Load(69);
    BusWrite(0xFD, 0x8000);
    EXPECT_EQ(MapperState.fme7Command, 0xD);
    BusWrite(0x03, 0x8001);
    EXPECT_EQ(MapperState.fme7Command, 0xD);
}

// ---------------------------------------------------------------------------
// The shared counter and its enable as the registers leave them.

struct CounterCase {
    const char* name;
    int mapper;
    std::vector<Write> writes;
    int32_t count;
    int32_t enable;
    friend void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.name; }
};

class SunsoftCounters : public testing::TestWithParam<CounterCase> {};

TEST_P(SunsoftCounters, HoldWhatTheRegistersLoad) {
    const CounterCase& c = GetParam();
    Load(c.mapper);
    Apply(c.writes);
    EXPECT_EQ(MapperState.sunsoftIrqCounter, c.count);
    EXPECT_EQ(MapperState.sunsoftIrqEnabled, c.enable);
}

const CounterCase CounterCases[] = {
    {"Sunsoft3_HighThenLow", 67, {{0xC000, 0x12}, {0xC000, 0x34}}, 0x1234, 0},
    {"Sunsoft3_ThirdWriteShifts", 67, {{0xC000, 0x12}, {0xCFFF, 0x34}, {0xC800, 0x56}}, 0x3456, 0},
    {"Sunsoft3_EnableIsBit4", 67, {{0xD000, 0x10}}, 0, 1},
    {"Sunsoft3_Bit0DoesNotEnable", 67, {{0xD000, 0x10}, {0xD000, 0x01}}, 0, 0},
    {"Sunsoft3_EnableKeepsTheCounter", 67, {{0xC000, 0x12}, {0xC000, 0x34}, {0xDFFF, 0xFF}, {0xD000, 0xEF}}, 0x1234, 0},
    {"Sunsoft3_Below8000IsNothing", 67, {{0x4C00, 0x12}, {0x7000, 0x34}, {0x5000, 0x10}}, 0, 0},
    {"Fme7_LowThenHigh", 69, Fme7({{14, 0x34}, {15, 0x12}}), 0x1234, 0},
    {"Fme7_BytesReplaceEachOther", 69, Fme7({{15, 0x12}, {14, 0x34}, {14, 0x56}, {15, 0x78}}), 0x7856, 0},
    {"Fme7_EnableIsBit0", 69, Fme7({{14, 5}, {13, 0x81}}), 5, 1},
    {"Fme7_Disable", 69, Fme7({{14, 5}, {13, 1}, {13, 0xFE}}), 5, 0},
    {"Fme7_ParameterWithoutCommandGoesToPattern0", 69, {{0xA000, 0x34}}, 0, 0},
    {"Sunsoft4_HasNoCounter", 68, {{0xC000, 0x12}, {0xD000, 0x10}}, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Sunsoft, SunsoftCounters, testing::ValuesIn(CounterCases),
                         [](const testing::TestParamInfo<CounterCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A cartridge loads the counter through the board's registers in the first
// line of a frame and slides on NOPs; the Sunsoft runner raises the IRQ. It
// runs 20 double lines whose second budget is counted, then the picture
// lines, the IRQ 80 cycles into the line, and on lines 232-239 after the
// line's first instruction.

struct CartIrqCase {
    const char* name;
    const char* cart;
    int mapper;
    uint16_t value;    // the counter the cartridge loads
    int setupCycles;   // before its slide (see the cartridge)
    int irqs;          // in the frame
    int budget;        // line budget of the IRQ
    int point;         // cycles into it
    friend void PrintTo(const CartIrqCase& c, std::ostream* os) { *os << c.name; }
};

class SunsoftCartIrq : public testing::TestWithParam<CartIrqCase> {};

TEST_P(SunsoftCartIrq, ComesWhereTheRunnerCountsTheLoadedValueDown) {
    const CartIrqCase& c = GetParam();
    std::memset(&InputState, 0, sizeof InputState);
    test::LoadCart(c.cart);
    sunsoftLineCarry = 0;
    LowMemory[0] = static_cast<uint8_t>(c.value);
    LowMemory[1] = static_cast<uint8_t>(c.value >> 8);
    FrameRunnerFor(c.mapper)();
    ASSERT_EQ(test::Result(0), c.irqs);
    if (c.irqs == 0) return;
    const int ret = test::Result(1) | test::Result(2) << 8;
    const int slide = test::Result(3) | test::Result(4) << 8;
    const int cycle = c.setupCycles + 2 * (ret - slide);
    const int at = 114 * c.budget + c.point;
    EXPECT_GE(cycle, at);
    EXPECT_LE(cycle, at + 2);
}

const CartIrqCase CartIrqCases[] = {
    // Counted budgets 1, 3, 5, ... 39, then 40 on (picture line 0).
    {"Sunsoft3_FirstDoubleLine", "sunsoft_3_irq", 67, 100, 34, 1, 1, 80},
    {"Sunsoft3_FourthDoubleLine", "sunsoft_3_irq", 67, 3 * 114 + 10, 34, 1, 7, 80},
    {"Sunsoft3_Line231", "sunsoft_3_irq", 67, 251 * 114 + 50, 34, 1, 271, 80},
    {"Sunsoft3_Line232", "sunsoft_3_irq", 67, 252 * 114 + 50, 34, 1, 272, 2},
    {"Sunsoft3_NotWithinTheFrame", "sunsoft_3_irq", 67, 0xFFFF, 34, 0, 0, 0},
    {"Fme7_FirstDoubleLine", "sunsoft_fme7_irq", 69, 100, 52, 1, 1, 80},
    {"Fme7_FourthDoubleLine", "sunsoft_fme7_irq", 69, 3 * 114 + 10, 52, 1, 7, 80},
    {"Fme7_Line0", "sunsoft_fme7_irq", 69, 20 * 114 + 10, 52, 1, 40, 80},
    {"Fme7_NotWithinTheFrame", "sunsoft_fme7_irq", 69, 0xFFFF, 52, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Sunsoft, SunsoftCartIrq, testing::ValuesIn(CartIrqCases),
                         [](const testing::TestParamInfo<CartIrqCase>& info) { return std::string(info.param.name); });

}  // namespace
