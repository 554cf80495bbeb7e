// Konami VRC family (mappers 21-26, 73, 75, 85): register decoding of each
// wiring, the windows each write points, the IRQ latch, control and
// acknowledge registers, the trace lines, and where the VRC frame runner
// raises the IRQ of a counter loaded by a cartridge.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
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

constexpr Chr PowerOnChr = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr uint8_t VerticalFlag = 1;  // header byte 6 bit 0

// ---------------------------------------------------------------------------
// Windows after a sequence of writes. Images: 64 program pages, 256 pattern
// pages, horizontal name tables unless a row says otherwise.

class VrcWindows : public testing::TestWithParam<WindowCase> {};

TEST_P(VrcWindows, ShowThePagesTheWritesSelect) {
    ExpectWindows(GetParam());
}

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
};

INSTANTIATE_TEST_SUITE_P(Vrc, VrcWindows, testing::ValuesIn(WindowCases),
                         [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The IRQ registers: what latch, counter and enables hold after the writes.

using Field = int32_t MapperStateRecord::*;
constexpr Field Counter = &MapperStateRecord::lineIrqCounter;
constexpr Field Latch = &MapperStateRecord::vrcIrqLatch;
constexpr Field Nibbles = &MapperStateRecord::vrcIrqLatchNibbles;
constexpr Field Control = &MapperStateRecord::vrcIrqControl;
constexpr Field Enabled = &MapperStateRecord::vrcIrqEnabled;
constexpr Field VblankLines = &MapperStateRecord::vrcVblankIrqLines;
constexpr Field Pending = &MapperStateRecord::vrc6LatchPending;
constexpr Field Swap = &MapperStateRecord::vrc6Swap;
constexpr Field ChrHigh0 = &MapperStateRecord::vrc1ChrHigh0;
constexpr Field ChrHigh1 = &MapperStateRecord::vrc1ChrHigh1;
constexpr Field PrgSwap = &MapperStateRecord::vrcPrgSwap;

struct StateCase {
    const char* name;
    int mapper;
    std::vector<Write> writes;
    std::vector<std::pair<Field, int32_t>> expect;
    friend void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
};

class VrcState : public testing::TestWithParam<StateCase> {};

TEST_P(VrcState, HoldsWhatTheRegistersLoad) {
    const StateCase& c = GetParam();
    Load(c.mapper);
    CpuState.p |= FlagI;
    Apply(c.writes);
    for (size_t i = 0; i < c.expect.size(); ++i)
        EXPECT_EQ(MapperState.*c.expect[i].first, c.expect[i].second) << "expectation " << i;
}

const StateCase StateCases[] = {
    {"PowerOn", 25, {},
     {{Counter, 0}, {Latch, 0}, {Enabled, 0}, {VblankLines, 20}, {PrgSwap, 0}, {Pending, 0}}},

    // VRC4: the counter starts from 255 - latch.
    {"Vrc4_LatchControl", 25, {{0xF000, 0x0A}, {0xF002, 0x0F}, {0xF001, 0x02}},
     {{Latch, 0xFA}, {Counter, 5}, {Enabled, 1}, {Control, 2}, {VblankLines, 20}}},
    {"Vrc4_Acknowledge15", 25, {{0xF000, 0x0A}, {0xF002, 0x0F}, {0xF001, 0x02}, {0xF003, 0}},
     {{VblankLines, 15}, {Enabled, 0}, {Counter, 5}}},
    {"Vrc4_AcknowledgeEnablesFromBit0", 21, {{0xF001, 0x01}, {0xF003, 0}}, {{Enabled, 1}, {Control, 1}}},
    {"Vrc4_ControlBit0AloneDoesNotEnable", 21, {{0xF001, 0x01}}, {{Enabled, 0}}},
    {"Vrc4_Acknowledge22At06", 21, {{0xF006, 0}}, {{VblankLines, 22}}},
    {"Vrc4_Acknowledge22At0C", 25, {{0xF00C, 0}}, {{VblankLines, 22}}},
    {"Vrc4_Acknowledge20At30", 21, {{0xF003, 0}, {0xF030, 0}}, {{VblankLines, 20}}},
    {"Vrc4_Acknowledge20AtC0", 21, {{0xF003, 0}, {0xF0C0, 0}}, {{VblankLines, 20}}},
    // The acknowledge does not reload the counter from a new latch.
    {"Vrc4_AcknowledgeKeepsTheCounter", 21, {{0xF001, 0x03}, {0xF002, 0x0F}, {0xF003, 0}},
     {{Counter, 255}, {Latch, 0xF0}, {Enabled, 1}}},
    // A latch takes effect only through the high-nibble write.
    {"Vrc4_LowNibbleAloneIsNotInForce", 21, {{0xF000, 0x05}, {0xF001, 0x02}},
     {{Nibbles, 0x05}, {Latch, 0}, {Counter, 255}}},
    // The high-nibble write loads the counter from the latch it replaces.
    {"Vrc4_HighNibbleReloadsFromTheOldLatch", 25, {{0xF000, 0x0A}, {0xF002, 0x0F}, {0xF002, 0x0E}},
     {{Latch, 0xEA}, {Counter, 5}}},
    // The low-nibble write ORs the whole byte in.
    {"Vrc4_LowNibbleOrsTheWholeByte", 21, {{0xF002, 0x03}, {0xF000, 0xA5}}, {{Nibbles, 0xB5}, {Latch, 0x30}}},
    // The latch is 8 bits: bits 4-7 of a high-nibble value fall off.
    {"Vrc4_LatchIsEightBits", 21, {{0xF000, 0x05}, {0xF002, 0x1F}, {0xF001, 0x02}},
     {{Latch, 0xF5}, {Counter, 10}}},
    {"Vrc4_EveryWiring", 21, {{0xF000, 0x01}, {0xF040, 0x0F}, {0xF020, 0x0E}, {0xF008, 0x0D}, {0xF080, 0x02},
                              {0xF010, 0x00}, {0xF004, 0x02}},
     {{Latch, 0xD1}, {Counter, 255 - 0xD1}, {Enabled, 1}, {Control, 2}}},
    {"Vrc4_UndecodedAddressesAreNothing", 21, {{0xF005, 0x0F}, {0xF100, 0x02}, {0xF0FF, 0x02}, {0xE003, 0}},
     {{Latch, 0}, {Nibbles, 0}, {Counter, 0}, {Enabled, 0}, {VblankLines, 20}}},
    {"Vrc4_PrgSwapHoldsTheLastByte", 21, {{0x9002, 0xFD}}, {{PrgSwap, 0xFD}}},

    // Mapper 23: latch high and control exchanged.
    {"Vrc2b_LatchControl", 23, {{0xF000, 0x0A}, {0xF001, 0x0F}, {0xF002, 0x02}},
     {{Latch, 0xFA}, {Counter, 5}, {Enabled, 1}}},
    {"Vrc2b_OtherWirings", 23, {{0xF000, 0x0A}, {0xF080, 0x0F}, {0xF040, 0x02}, {0xF010, 0x0E}, {0xF020, 0x02}},
     {{Latch, 0xEA}, {Counter, 21}, {Enabled, 1}}},
    {"Vrc2b_Acknowledge15", 23, {{0xF003, 0}}, {{VblankLines, 15}}},
    {"Vrc2b_Acknowledge22", 23, {{0xF00C, 0}}, {{VblankLines, 22}}},
    {"Vrc2b_06IsNothing", 23, {{0xF003, 0}, {0xF006, 0}}, {{VblankLines, 15}}},
    {"Vrc2b_Acknowledge20", 23, {{0xF003, 0}, {0xF0C0, 0}}, {{VblankLines, 20}}},

    // Mapper 22 has no counter.
    {"Vrc2a_NoIrqRegisters", 22, {{0xF000, 0x0A}, {0xF002, 0x0F}, {0xF001, 0x02}, {0xF003, 0}, {0x9002, 2}},
     {{Latch, 0}, {Counter, 0}, {Enabled, 0}, {VblankLines, 20}, {PrgSwap, 0}}},

    // VRC6: the latch write enables at once; the counter loads from a latch
    // that is waiting for its control write.
    {"Vrc6_LatchEnables", 24, {{0xF000, 0xFA}}, {{Latch, 0xFA}, {Enabled, 1}, {Pending, 1}, {Counter, 0}}},
    {"Vrc6_LatchControl", 24, {{0xF000, 0xFA}, {0xF001, 0x02}},
     {{Counter, 5}, {Pending, 0}, {Enabled, 1}, {Control, 2}}},
    {"Vrc6_ControlBit1Off", 24, {{0xF000, 0xFA}, {0xF001, 0x01}}, {{Counter, 5}, {Enabled, 0}}},
    {"Vrc6_SecondLatchLoadsTheFirst", 24, {{0xF000, 0x10}, {0xF000, 0xFA}},
     {{Counter, 255 - 0x10}, {Latch, 0xFA}, {Pending, 1}}},
    {"Vrc6_ControlWithoutPendingLatchKeepsTheCounter", 24, {{0xF000, 0xFA}, {0xF001, 0x02}, {0xF001, 0x02}},
     {{Counter, 5}, {Pending, 0}}},
    {"Vrc6_AcknowledgeWithPendingLatch", 24, {{0xF000, 0xFA}, {0xF002, 0}},
     {{Counter, 5}, {Pending, 1}, {Enabled, 0}}},
    {"Vrc6_AcknowledgeEnablesFromBit0", 24, {{0xF000, 0xFA}, {0xF001, 0x01}, {0xF002, 0}}, {{Enabled, 1}}},
    {"Vrc6_SwappedControlAtF002", 24, {{0xB003, 0x80}, {0xF000, 0xFA}, {0xF002, 0x02}},
     {{Swap, 0x80}, {Counter, 5}, {Control, 2}, {Enabled, 1}, {Pending, 1}}},
    {"Vrc6_SwappedAcknowledgeAtF001", 26, {{0xB003, 0x80}, {0xF000, 0xFA}, {0xF002, 0x03}, {0xF001, 0}},
     {{Counter, 5}, {Control, 3}, {Enabled, 1}}},
    {"Vrc6_SwapIsBit7", 24, {{0xB003, 0x7F}}, {{Swap, 0}}},
    {"Vrc6_UndecodedAddressesAreNothing", 24, {{0xF003, 0xFA}, {0xF004, 0xFA}, {0xF100, 0x02}},
     {{Latch, 0}, {Enabled, 0}, {Pending, 0}, {Control, 0}}},

    // VRC7: the counter starts from 256 - latch.
    {"Vrc7_LatchControl", 85, {{0xE008, 0xFA}, {0xF000, 0x02}}, {{Counter, 6}, {Enabled, 1}, {Control, 2}}},
    {"Vrc7_LatchLoadsTheOldLatch", 85, {{0xE010, 0xFA}, {0xE008, 0xF0}}, {{Counter, 6}, {Latch, 0xF0}, {Enabled, 0}}},
    {"Vrc7_FirstLatch", 85, {{0xE008, 0xFA}}, {{Counter, 256}}},
    {"Vrc7_AcknowledgeReloads", 85, {{0xE008, 0xFA}, {0xF000, 0x01}, {0xF010, 0}}, {{Counter, 6}, {Enabled, 1}}},
    {"Vrc7_AcknowledgeAtF008", 85, {{0xE008, 0xFA}, {0xF000, 0x02}, {0xF008, 0}}, {{Counter, 6}, {Enabled, 0}}},
    {"Vrc7_UndecodedAddressesAreNothing", 85, {{0xE018, 0xFA}, {0xF001, 0x02}, {0xF018, 0}},
     {{Counter, 0}, {Latch, 0}, {Enabled, 0}, {VblankLines, 20}}},

    // VRC1: the extra pattern-bank bits.
    {"Vrc1_HighBits", 75, {{0x9000, 0x06}}, {{ChrHigh0, 16}, {ChrHigh1, 16}}},
    {"Vrc1_HighBitsOneByOne", 75, {{0x9000, 0x04}}, {{ChrHigh0, 0}, {ChrHigh1, 16}}},

    // VRC3: the chip's counter is not decoded.
    {"Vrc3_NoIrqRegisters", 73, {{0xF000, 0x0A}, {0xF002, 0x0F}, {0xF001, 0x02}, {0xE008, 0xFA}},
     {{Latch, 0}, {Counter, 0}, {Enabled, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Vrc, VrcState, testing::ValuesIn(StateCases),
                         [](const testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// The VRC6 acknowledge reloads only while a latch write is pending; the
// counter's own state (as the runner left it) is otherwise kept.
TEST(Vrc6, AcknowledgeWithoutPendingLatchKeepsTheRunningCounter) {
    Load(24);
    Apply({{0xF000, 0xFA}, {0xF001, 0x03}});
    MapperState.lineIrqCounter = -7;  // counted past 0 by the runner
    BusWrite(0, 0xF002);
    EXPECT_EQ(MapperState.lineIrqCounter, -7);
    EXPECT_EQ(MapperState.vrcIrqEnabled, 1);
    // Swapped, the acknowledge at $F001 always reloads.
    BusWrite(0x80, 0xB003);
    BusWrite(0, 0xF001);
    EXPECT_EQ(MapperState.lineIrqCounter, 5);
}

// No VRC register raises an IRQ by itself: only the runner does.
TEST(Vrc, RegisterWritesRaiseNoIrq) {
    for (int mapper : {21, 23, 24, 85}) {
        Load(mapper);
        CpuState.p &= ~FlagI;
        CpuState.pc = 0x8123;
        const uint32_t pending = CpuState.pendingIrq;
        Apply({{0xF000, 0xFF}, {0xF001, 0x03}, {0xF002, 0x0F}, {0xF003, 0}, {0xE008, 0xFF}, {0xF008, 0}});
        EXPECT_EQ(CpuState.pc, 0x8123u) << mapper;
        EXPECT_EQ(CpuState.pendingIrq, pending) << mapper;
    }
}

// ---------------------------------------------------------------------------
// A cartridge loads the latch from $00 and writes $01 to the control
// register in the frame's first line, then slides on NOPs. With the 20
// vertical-blank lines of power-on, the runner runs two plain lines and then
// counts every line, so counter k fires in line budget k + 1, right after
// the line's first instruction.

struct CartIrqCase {
    const char* name;
    const char* cart;
    int mapper;
    uint8_t latch;
    uint8_t control;
    uint16_t ack;     // address the IRQ handler writes, 0: none
    int setupCycles;  // before the slide (see the cartridge)
    int irqs;         // in the frame
    int budget;       // line budget of the first IRQ
    int32_t vblankLines;  // vrcVblankIrqLines after the frame
    int32_t enabled;      // vrcIrqEnabled after the frame
    friend void PrintTo(const CartIrqCase& c, std::ostream* os) { *os << c.name; }
};

class VrcCartIrq : public testing::TestWithParam<CartIrqCase> {};

TEST_P(VrcCartIrq, ComesWhereTheRunnerCountsTheLoadedCounterDown) {
    const CartIrqCase& c = GetParam();
    std::memset(&InputState, 0, sizeof InputState);
    test::LoadCart(c.cart);
    vrcLineCarry = 0;
    LowMemory[0] = c.latch;
    LowMemory[1] = c.control;
    LowMemory[2] = static_cast<uint8_t>(c.ack);
    LowMemory[3] = static_cast<uint8_t>(c.ack >> 8);
    FrameRunnerFor(c.mapper)();
    EXPECT_EQ(test::Result(0), c.irqs);
    EXPECT_EQ(MapperState.vrcVblankIrqLines, c.vblankLines);
    EXPECT_EQ(MapperState.vrcIrqEnabled, c.enabled);
    if (c.irqs == 0) return;
    const int ret = test::Result(1) | test::Result(2) << 8;
    const int slide = test::Result(3) | test::Result(4) << 8;
    const int cycle = c.setupCycles + 2 * (ret - slide);
    // The first instruction of the line (a NOP) runs before the IRQ; the
    // line may start a cycle early by the carry of an odd setup.
    const int at = 114 * c.budget + 2;
    EXPECT_GE(cycle, at - 1);
    EXPECT_LE(cycle, at + 1);
}

const CartIrqCase CartIrqCases[] = {
    // 255 - $FA = 5.
    {"Vrc4_Counter5", "vrc_4_irq", 21, 0xFA, 0x02, 0, 40, 1, 6, 20, 1},
    {"Vrc4_Counter1", "vrc_4_irq", 21, 0xFE, 0x02, 0, 40, 1, 2, 20, 1},
    // 255 from latch 0: the 255th of the frame's 260 counted lines.
    {"Vrc4_Counter255", "vrc_4_irq", 21, 0x00, 0x02, 0, 40, 1, 256, 20, 1},
    {"Vrc4_NotEnabled", "vrc_4_irq", 21, 0xFA, 0x01, 0, 40, 0, 0, 20, 0},
    // Fired, acknowledged: no second IRQ (the counter is not reloaded), and
    // the next frame counts 15 vertical-blank lines.
    {"Vrc4_AcknowledgedFor15Lines", "vrc_4_irq", 21, 0xFA, 0x03, 0xF003, 40, 1, 6, 15, 1},
    {"Vrc4_AcknowledgedFor22Lines", "vrc_4_irq", 21, 0xFA, 0x02, 0xF00C, 40, 1, 6, 22, 0},
    {"Vrc2b_Counter5", "vrc_2b_irq", 23, 0xFA, 0x02, 0, 40, 1, 6, 20, 1},
    {"Vrc2b_AcknowledgedFor15Lines", "vrc_2b_irq", 23, 0xFA, 0x02, 0xF003, 40, 1, 6, 15, 0},
    {"Vrc6_Counter5", "vrc_6_irq", 24, 0xFA, 0x02, 0, 28, 1, 6, 20, 1},
    {"Vrc6_NotEnabled", "vrc_6_irq", 24, 0xFA, 0x00, 0, 28, 0, 0, 20, 0},
    {"Vrc6_Acknowledged", "vrc_6_irq", 24, 0xFA, 0x03, 0xF002, 28, 1, 6, 20, 1},
    // 256 - $FA = 6.
    {"Vrc7_Counter6", "vrc_7_irq", 85, 0xFA, 0x02, 0, 28, 1, 7, 20, 1},
    // The VRC7 acknowledge reloads the counter: an IRQ every 6 counted lines,
    // at 6, 12, ... 258 of the 260.
    {"Vrc7_AcknowledgeReloads", "vrc_7_irq", 85, 0xFA, 0x03, 0xF008, 28, 43, 7, 20, 1},
};

INSTANTIATE_TEST_SUITE_P(Vrc, VrcCartIrq, testing::ValuesIn(CartIrqCases),
                         [](const testing::TestParamInfo<CartIrqCase>& info) { return std::string(info.param.name); });

}  // namespace
