// The IRQ counters of every board: what the counter registers load and
// enable, the IRQs a register write raises at once, and where a cartridge
// that loads a counter through the registers receives its IRQ from the
// board's frame runner.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "mappers/mapper.h"
#include "tests/board_fixture.h"
#include "tests/test_console.h"
#include "video/frame.h"
#include "video/ppu.h"

namespace {

using namespace board;

// Register fields besides the counter and its enable.
constexpr Field Latch = +[]() -> int32_t& { return tc.MapperState.vrc.irqLatch; };
constexpr Field Nibbles = +[]() -> int32_t& { return tc.MapperState.vrc.irqLatchNibbles; };
constexpr Field Control = +[]() -> int32_t& { return tc.MapperState.vrc.irqControl; };
constexpr Field VblankLines = +[]() -> int32_t& { return tc.MapperState.vrc.vblankIrqLines; };
constexpr Field Pending = +[]() -> int32_t& { return tc.MapperState.vrc.vrc6LatchPending; };
constexpr Field Swap = +[]() -> int32_t& { return tc.MapperState.vrc.vrc6Swap; };
constexpr Field PrgSwap = +[]() -> int32_t& { return tc.MapperState.vrc.prgSwap; };
constexpr Field IrqCycles = +[]() -> int32_t& { return tc.MapperState.taito.irqCycles; };
constexpr Field NamcoLine = +[]() -> int32_t& { return tc.MapperState.namco.irqLine; };
constexpr Field RamboLatch = +[]() -> int32_t& { return tc.MapperState.rambo1.irqLatch; };
constexpr Field RamboCycleMode = +[]() -> int32_t& { return tc.MapperState.rambo1.irqCycleMode; };
constexpr Field RamboReload = +[]() -> int32_t& { return tc.MapperState.rambo1.irqReload; };
constexpr Field RamboPrescaler = +[]() -> int32_t& { return tc.MapperState.rambo1.prescaler; };
constexpr Field Tc0690Latch = +[]() -> int32_t& { return tc.MapperState.taito.irqLatch; };
constexpr Field Tc0690Reload = +[]() -> int32_t& { return tc.MapperState.taito.irqReload; };

struct CounterCase {
    const char* name;
    int mapper;
    std::vector<Write> writes;
    int32_t count;    // the board's counter (CounterOf)
    int32_t enabled;  // and its enable
    std::vector<std::pair<Field, int32_t>> also = {};
    int raised = 0;    // IRQs the writes request at once (interrupts masked)
    int scanline = 0;  // the picture unit's line during the writes
    // Then the counter as the runner left it, and more writes.
    int32_t countedTo = 0;
    std::vector<Write> afterCounting = {};
    friend void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.name; }
};

class BoardCounters : public testing::TestWithParam<CounterCase> {};

TEST_P(BoardCounters, HoldWhatTheRegistersLoad) {
    const CounterCase& c = GetParam();
    Load(c.mapper);
    const CounterFields counter = CounterOf(c.mapper);
    tc.CpuState.p |= FlagI;
    tc.CpuState.pc = 0x8123;
    const uint32_t pending = tc.CpuState.pendingIrq;
    tc.PpuState.scanline = c.scanline;
    Apply(c.writes);
    if (!c.afterCounting.empty()) {
        counter.count() = c.countedTo;
        Apply(c.afterCounting);
    }
    EXPECT_EQ(counter.count(), c.count);
    EXPECT_EQ(counter.enabled(), c.enabled);
    for (size_t i = 0; i < c.also.size(); ++i)
        EXPECT_EQ(c.also[i].first(), c.also[i].second) << "field " << i;
    EXPECT_EQ(tc.CpuState.pendingIrq - pending, static_cast<uint32_t>(c.raised));
    EXPECT_EQ(tc.CpuState.pc, 0x8123u) << "a masked request waits";
}

// The shared register pattern of many rows: FA loaded into a VRC latch.
const std::vector<Write> Vrc4LatchFA = {{0xF000, 0x0A}, {0xF002, 0x0F}};
const std::vector<Write> Vrc4Everything = {{0xF000, 0xFF}, {0xF001, 0x03}, {0xF002, 0x0F},
                                           {0xF003, 0},    {0xE008, 0xFF}, {0xF008, 0}};

const CounterCase CounterCases[] = {
    // MMC3: $C000 loads latch and counter; $E001 reloads from the latch, or
    // from the reload value when the latch is 0, and arms a non-zero counter.
    {"Mmc3_LatchLoadsTheCounterAtOnce", 4, {{0xC000, 0x20}}, 0x20, 0},
    {"Mmc3_EnableKeepsALoadedCounter", 4, {{0xC000, 0x20}, {0xE001, 0}}, 0x20, 1},
    {"Mmc3_EnableReloadsFromTheLatch", 4, {{0xC000, 0x20}}, 0x20, 1, {}, 0, 0, 3, {{0xE001, 0}}},
    {"Mmc3_EnableFallsBackOnTheReload", 4, {{0xC000, 0}, {0xC001, 5}}, 5, 1, {}, 0, 0, 77, {{0xE001, 0}}},
    {"Mmc3_ZeroLatchAndReloadStayDisarmed", 4, {{0xC000, 0}, {0xC001, 0}}, 0, 0, {}, 0, 0, 77, {{0xE001, 0}}},
    {"Mmc3_LatchBeforeTheReload", 4, {{0xC000, 7}, {0xC001, 5}}, 7, 1, {}, 0, 0, 77, {{0xE001, 0}}},
    {"Mmc3_LatchFF", 4, {{0xC000, 0xFF}, {0xC001, 0}}, 0xFF, 1, {}, 0, 0, 77, {{0xE001, 0}}},
    {"Mmc3_ReloadOutlivesLaterLatches", 4, {{0xC000, 7}, {0xC001, 5}, {0xC000, 0}}, 5, 1, {}, 0, 0, 77,
     {{0xE001, 0}}},
    {"Mmc3_ReloadWriteChangesNothingElse", 4, {{0xC000, 0x10}, {0xE001, 0}}, 3, 1, {}, 0, 0, 3, {{0xC001, 0x44}}},
    {"Mmc3_ReloadWriteLeavesTheLatch", 4, {{0xC000, 0x10}, {0xE001, 0}}, 0x10, 1, {}, 0, 0, 3,
     {{0xC001, 0x44}, {0xE001, 0}}},
    {"Mmc3_DisableKeepsTheCounter", 4, {{0xC000, 0x30}, {0xE001, 0}}, 12, 0, {}, 0, 0, 12, {{0xE000, 0}}},
    {"Mmc3_MirrorOfE000Disables", 4, {{0xC000, 0x30}, {0xE001, 0}, {0xFFFE, 0}, {0xE001, 0}, {0xFFFE, 0}}, 0x30, 0},
    {"Mmc3_RegistersByAddressBits13_14And0", 4, {{0xDFFE, 0x21}, {0xFFFF, 0}}, 0x21, 1},
    {"Mmc3_WritesBelow8000AreNothing", 4, {{0x6000, 0x46}, {0x7001, 0x09}, {0x4020, 0x20}, {0x7000, 0x20}, {0x6001, 0}},
     0, 0},

    // MMC5: $5203 the target line, enabled for lines 1-239, firing at once on
    // the line being run; $5204 bit 7 the enable alone.
    {"Mmc5_Target0Disables", 5, {{0x5203, 0}}, 0, 0},
    {"Mmc5_Target240Disables", 5, {{0x5203, 240}}, 240, 0, {}, 0, 240},
    {"Mmc5_Target255Disables", 5, {{0x5203, 255}}, 255, 0, {}, 0, 100},
    {"Mmc5_Target1", 5, {{0x5203, 1}}, 1, 1},
    {"Mmc5_Target239", 5, {{0x5203, 239}}, 239, 1, {}, 0, 100},
    {"Mmc5_TargetIsTheLineBeingRun", 5, {{0x5203, 100}}, 100, 1, {}, 1, 100},
    {"Mmc5_TargetIsTheNextLine", 5, {{0x5203, 100}}, 100, 1, {}, 0, 99},
    {"Mmc5_TargetWasThePreviousLine", 5, {{0x5203, 100}}, 100, 1, {}, 0, 101},
    {"Mmc5_Target1OnLine1", 5, {{0x5203, 1}}, 1, 1, {}, 1, 1},
    {"Mmc5_Target239OnLine239", 5, {{0x5203, 239}}, 239, 1, {}, 1, 239},
    {"Mmc5_5204Bit7Clear", 5, {{0x5203, 50}, {0x5204, 0x7F}}, 50, 0, {}, 1, 50},
    // Only $5203 fires at once.
    {"Mmc5_5204Bit7Set", 5, {{0x5203, 50}, {0x5204, 0x7F}, {0x5204, 0x80}}, 50, 1, {}, 1, 50},
    {"Mmc5_5204EnablesEvenTarget0", 5, {{0x5203, 50}, {0x5203, 0}, {0x5204, 0x80}}, 0, 1, {}, 1, 50},

    // Bandai FCG: $B/$C the counter's bytes, $A bit 0 the enable; enabling
    // a counter at 0 raises the IRQ at once and starts again from $FFFF.
    {"Bandai_LowThenHigh", 16, {{0x600B, 0x34}, {0x600C, 0x12}}, 0x1234, 0},
    {"Bandai_BytesReplaceEachOther", 16, {{0x600C, 0x12}, {0x600B, 0x34}, {0xFFFB, 0x56}, {0x800C, 0x78}}, 0x7856, 0},
    {"Bandai_EnableKeepsALoadedCounter", 16, {{0x600B, 5}, {0x600A, 1}}, 5, 1},
    {"Bandai_EnableIsBit0", 16, {{0x600B, 5}, {0x600A, 0xFE}}, 5, 0},
    {"Bandai_DisableKeepsTheCounter", 16, {{0x600C, 0x12}, {0x600A, 3}, {0x600A, 0}}, 0x1200, 0},
    {"Bandai_DisabledWithZeroIsNotRearmed", 16, {{0x600A, 0}}, 0, 0},
    {"Bandai_EnablingAtZeroRearms", 16, {{0x600A, 1}}, 0xFFFF, 1, {}, 1},
    {"Bandai_EnablingALoadedCounterRaisesNothing", 16, {{0x600B, 1}, {0x600A, 1}, {0x600A, 0}}, 1, 0},
    {"Bandai_Below6000IsNothing", 16, {{0x500B, 0x34}, {0x500C, 0x12}, {0x500A, 1}}, 0, 0},
    // FFE F8: the counter is loaded as the distance to $FFFF.
    {"Ffe8_DistanceToFFFF", 17, {{0x4502, 0x34}, {0x4503, 0x12}}, 0xEDCB, 1},
    {"Ffe8_LowByteAloneDoesNotEnable", 17, {{0x4502, 0x34}}, 0x34, 0},
    // The second start takes the low byte of the counter as it now stands.
    {"Ffe8_SecondStartUsesTheCountersLowByte", 17, {{0x4502, 0x34}, {0x4503, 0x12}, {0x4503, 0x00}}, 0xFF34, 1},
    {"Ffe8_FFFFGivesZeroAndRaisesNothing", 17, {{0x4502, 0xFF}, {0x4503, 0xFF}}, 0, 1},
    {"Ffe8_DisableKeepsTheCounter", 17, {{0x4502, 0x34}, {0x4503, 0x12}, {0x4501, 0x12}}, 0xEDCB, 0},
    {"Ffe8_OtherAddressesAreNothing", 17, {{0x4500, 1}, {0x4509, 1}, {0xC503, 0x12}, {0x8502, 0x34}}, 0, 0},
    // Jaleco SS88006: four nibbles; disabling clears the counter.
    {"Jaleco_FourNibbles", 18, {{0xE000, 8}, {0xE001, 7}, {0xE002, 6}, {0xE003, 5}}, 0x5678, 0},
    {"Jaleco_OnlyBits0To3OfTheValue", 18, {{0xE000, 0xF8}, {0xE001, 0xA7}}, 0x78, 0},
    {"Jaleco_NibbleKeepsTheOthers", 18, {{0xE000, 8}, {0xE001, 7}, {0xE002, 6}, {0xE003, 5}, {0xE005, 0xC}}, 0x56C8, 0},
    {"Jaleco_Enable", 18, {{0xE002, 6}, {0xF000, 1}}, 0x600, 1},
    {"Jaleco_DisableClears", 18, {{0xE000, 8}, {0xE001, 7}, {0xE002, 6}, {0xE003, 5}, {0xF000, 1}, {0xF000, 0}}, 0, 0},
    {"Jaleco_EnableIsBit0", 18, {{0xE003, 5}, {0xF000, 1}, {0xF004, 0xFE}}, 0, 0},
    {"Jaleco_F001AndF003AreNothing", 18, {{0xE003, 5}, {0xF001, 1}, {0xF003, 0}}, 0x5000, 0},

    // Namco 106: $5000 the low byte; $5800 with bit 7 the high byte and the enable.
    {"Namco_PowerOn", 19, {}, 0, 0, {{NamcoLine, 0}}},
    {"Namco_CounterArmed", 19, {{0x5000, 0x34}, {0x5800, 0x92}}, 0x9234, 1, {{NamcoLine, -1}}},
    {"Namco_CounterLowByteAfterArming", 19, {{0x5800, 0x92}, {0x57FF, 0x34}}, 0x9234, 1, {{NamcoLine, -1}}},
    {"Namco_DisableLeavesTheCounter", 19, {{0x5000, 0x34}, {0x5800, 0x92}, {0x5800, 0x12}}, 0x9234, 0,
     {{NamcoLine, -1}}},
    {"Namco_HighByteWithBit7ClearIsNotStored", 19, {{0x5000, 0x34}, {0x5FFF, 0x7F}}, 0x0034, 0, {{NamcoLine, 0}}},
    {"Namco_HighByteKeepsBit7", 19, {{0x5800, 0x80}}, 0x8000, 1, {{NamcoLine, -1}}},

    // VRC4 (21, 25): the counter starts from 255 - latch.
    {"Vrc4_PowerOn", 25, {}, 0, 0, {{Latch, 0}, {VblankLines, 20}, {Pending, 0}}},
    {"Vrc4_LatchControl", 25, Join({Vrc4LatchFA, {{0xF001, 0x02}}}), 5, 1,
     {{Latch, 0xFA}, {Control, 2}, {VblankLines, 20}}},
    {"Vrc4_Acknowledge15", 25, Join({Vrc4LatchFA, {{0xF001, 0x02}, {0xF003, 0}}}), 5, 0, {{VblankLines, 15}}},
    {"Vrc4_AcknowledgeEnablesFromBit0", 21, {{0xF001, 0x01}, {0xF003, 0}}, 255, 1, {{Control, 1}}},
    {"Vrc4_ControlBit0AloneDoesNotEnable", 21, {{0xF001, 0x01}}, 255, 0},
    {"Vrc4_Acknowledge22At06", 21, {{0xF006, 0}}, 0, 0, {{VblankLines, 22}}},
    {"Vrc4_Acknowledge22At0C", 25, {{0xF00C, 0}}, 0, 0, {{VblankLines, 22}}},
    {"Vrc4_Acknowledge20At30", 21, {{0xF003, 0}, {0xF030, 0}}, 0, 0, {{VblankLines, 20}}},
    {"Vrc4_Acknowledge20AtC0", 21, {{0xF003, 0}, {0xF0C0, 0}}, 0, 0, {{VblankLines, 20}}},
    // The acknowledge does not reload the counter from a new latch.
    {"Vrc4_AcknowledgeKeepsTheCounter", 21, {{0xF001, 0x03}, {0xF002, 0x0F}, {0xF003, 0}}, 255, 1, {{Latch, 0xF0}}},
    // A latch takes effect only through the high-nibble write.
    {"Vrc4_LowNibbleAloneIsNotInForce", 21, {{0xF000, 0x05}, {0xF001, 0x02}}, 255, 1, {{Nibbles, 0x05}, {Latch, 0}}},
    // The high-nibble write loads the counter from the latch it replaces.
    {"Vrc4_HighNibbleReloadsFromTheOldLatch", 25, Join({Vrc4LatchFA, {{0xF002, 0x0E}}}), 5, 0, {{Latch, 0xEA}}},
    // The low-nibble write ORs the whole byte in.
    {"Vrc4_LowNibbleOrsTheWholeByte", 21, {{0xF002, 0x03}, {0xF000, 0xA5}}, 255, 0, {{Nibbles, 0xB5}, {Latch, 0x30}}},
    // The latch is 8 bits: bits 4-7 of a high-nibble value fall off.
    {"Vrc4_LatchIsEightBits", 21, {{0xF000, 0x05}, {0xF002, 0x1F}, {0xF001, 0x02}}, 10, 1, {{Latch, 0xF5}}},
    {"Vrc4_EveryWiring", 21,
     {{0xF000, 0x01}, {0xF040, 0x0F}, {0xF020, 0x0E}, {0xF008, 0x0D}, {0xF080, 0x02}, {0xF010, 0x00}, {0xF004, 0x02}},
     255 - 0xD1, 1, {{Latch, 0xD1}, {Control, 2}}},
    {"Vrc4_UndecodedAddressesAreNothing", 21, {{0xF005, 0x0F}, {0xF100, 0x02}, {0xF0FF, 0x02}, {0xE003, 0}}, 0, 0,
     {{Latch, 0}, {Nibbles, 0}, {VblankLines, 20}}},
    {"Vrc4_WritesRaiseNoIrq", 21, Vrc4Everything, 0, 1, {{Latch, 0x0F}, {VblankLines, 15}}},
    // Mapper 23: latch high nibble and control exchanged.
    {"Vrc2b_LatchControl", 23, {{0xF000, 0x0A}, {0xF001, 0x0F}, {0xF002, 0x02}}, 5, 1, {{Latch, 0xFA}}},
    {"Vrc2b_OtherWirings", 23, {{0xF000, 0x0A}, {0xF080, 0x0F}, {0xF040, 0x02}, {0xF010, 0x0E}, {0xF020, 0x02}}, 21, 1,
     {{Latch, 0xEA}}},
    {"Vrc2b_Acknowledge15", 23, {{0xF003, 0}}, 0, 0, {{VblankLines, 15}}},
    {"Vrc2b_Acknowledge22", 23, {{0xF00C, 0}}, 0, 0, {{VblankLines, 22}}},
    {"Vrc2b_06IsNothing", 23, {{0xF003, 0}, {0xF006, 0}}, 0, 0, {{VblankLines, 15}}},
    {"Vrc2b_Acknowledge20", 23, {{0xF003, 0}, {0xF0C0, 0}}, 0, 0, {{VblankLines, 20}}},
    {"Vrc2b_WritesRaiseNoIrq", 23, Vrc4Everything, 192, 0, {{Latch, 0x3F}, {Control, 0}, {VblankLines, 15}}},
    // Mapper 22 has no counter.
    {"Vrc2a_NoIrqRegisters", 22, Join({Vrc4LatchFA, {{0xF001, 0x02}, {0xF003, 0}, {0x9002, 2}}}), 0, 0,
     {{Latch, 0}, {VblankLines, 20}, {PrgSwap, 0}}},
    // VRC6: the latch write enables at once; the counter loads from a latch
    // that is waiting for its control write.
    {"Vrc6_LatchEnables", 24, {{0xF000, 0xFA}}, 0, 1, {{Latch, 0xFA}, {Pending, 1}}},
    {"Vrc6_LatchControl", 24, {{0xF000, 0xFA}, {0xF001, 0x02}}, 5, 1, {{Pending, 0}, {Control, 2}}},
    {"Vrc6_ControlBit1Off", 24, {{0xF000, 0xFA}, {0xF001, 0x01}}, 5, 0},
    {"Vrc6_SecondLatchLoadsTheFirst", 24, {{0xF000, 0x10}, {0xF000, 0xFA}}, 255 - 0x10, 1,
     {{Latch, 0xFA}, {Pending, 1}}},
    {"Vrc6_ControlWithoutPendingLatchKeepsTheCounter", 24, {{0xF000, 0xFA}, {0xF001, 0x02}, {0xF001, 0x02}}, 5, 1,
     {{Pending, 0}}},
    {"Vrc6_AcknowledgeWithPendingLatch", 24, {{0xF000, 0xFA}, {0xF002, 0}}, 5, 0, {{Pending, 1}}},
    {"Vrc6_AcknowledgeEnablesFromBit0", 24, {{0xF000, 0xFA}, {0xF001, 0x01}, {0xF002, 0}}, 5, 1},
    // Without a pending latch the acknowledge keeps the counter as the runner
    // left it; swapped, the acknowledge at $F001 always reloads.
    {"Vrc6_AcknowledgeKeepsTheRunningCounter", 24, {{0xF000, 0xFA}, {0xF001, 0x03}}, -7, 1, {}, 0, 0, -7,
     {{0xF002, 0}}},
    {"Vrc6_SwappedAcknowledgeReloads", 24, {{0xF000, 0xFA}, {0xF001, 0x03}}, 5, 1, {}, 0, 0, -7,
     {{0xF002, 0}, {0xB003, 0x80}, {0xF001, 0}}},
    {"Vrc6_SwappedControlAtF002", 24, {{0xB003, 0x80}, {0xF000, 0xFA}, {0xF002, 0x02}}, 5, 1,
     {{Swap, 0x80}, {Control, 2}, {Pending, 1}}},
    {"Vrc6_SwappedAcknowledgeAtF001", 26, {{0xB003, 0x80}, {0xF000, 0xFA}, {0xF002, 0x03}, {0xF001, 0}}, 5, 1,
     {{Control, 3}}},
    {"Vrc6_UndecodedAddressesAreNothing", 24, {{0xF003, 0xFA}, {0xF004, 0xFA}, {0xF100, 0x02}}, 0, 0,
     {{Latch, 0}, {Pending, 0}, {Control, 0}}},
    {"Vrc6_WritesRaiseNoIrq", 24, Vrc4Everything, 0, 1, {{Latch, 0xFF}, {Pending, 0}, {Control, 3}}},
    // VRC7: the counter starts from 256 - latch.
    {"Vrc7_LatchControl", 85, {{0xE008, 0xFA}, {0xF000, 0x02}}, 6, 1, {{Control, 2}}},
    {"Vrc7_LatchLoadsTheOldLatch", 85, {{0xE010, 0xFA}, {0xE008, 0xF0}}, 6, 0, {{Latch, 0xF0}}},
    {"Vrc7_FirstLatch", 85, {{0xE008, 0xFA}}, 256, 0},
    {"Vrc7_AcknowledgeReloads", 85, {{0xE008, 0xFA}, {0xF000, 0x01}, {0xF010, 0}}, 6, 1},
    {"Vrc7_AcknowledgeAtF008", 85, {{0xE008, 0xFA}, {0xF000, 0x02}, {0xF008, 0}}, 6, 0},
    {"Vrc7_UndecodedAddressesAreNothing", 85, {{0xE018, 0xFA}, {0xF001, 0x02}, {0xF018, 0}}, 0, 0,
     {{Latch, 0}, {VblankLines, 20}}},
    {"Vrc7_WritesRaiseNoIrq", 85, Vrc4Everything, 1, 1, {{Latch, 0xFF}}},
    // VRC3: the chip's counter is not decoded.
    {"Vrc3_NoIrqRegisters", 73, Join({Vrc4LatchFA, {{0xF001, 0x02}, {0xE008, 0xFA}}}), 0, 0, {{Latch, 0}}},

    // Sunsoft-3: $C000 shifts a byte in, $D000 bit 4 enables.
    {"Sunsoft3_HighThenLow", 67, {{0xC000, 0x12}, {0xC000, 0x34}}, 0x1234, 0},
    {"Sunsoft3_ThirdWriteShifts", 67, {{0xC000, 0x12}, {0xCFFF, 0x34}, {0xC800, 0x56}}, 0x3456, 0},
    {"Sunsoft3_EnableIsBit4", 67, {{0xD000, 0x10}}, 0, 1},
    {"Sunsoft3_Bit0DoesNotEnable", 67, {{0xD000, 0x10}, {0xD000, 0x01}}, 0, 0},
    {"Sunsoft3_EnableKeepsTheCounter", 67, {{0xC000, 0x12}, {0xC000, 0x34}, {0xDFFF, 0xFF}, {0xD000, 0xEF}}, 0x1234, 0},
    {"Sunsoft3_Below8000IsNothing", 67, {{0x4C00, 0x12}, {0x7000, 0x34}, {0x5000, 0x10}}, 0, 0},
    // FME-7: parameters 13 (enable), 14 and 15 (the counter's bytes).
    {"Fme7_LowThenHigh", 69, Fme7({{14, 0x34}, {15, 0x12}}), 0x1234, 0},
    {"Fme7_BytesReplaceEachOther", 69, Fme7({{15, 0x12}, {14, 0x34}, {14, 0x56}, {15, 0x78}}), 0x7856, 0},
    {"Fme7_EnableIsBit0", 69, Fme7({{14, 5}, {13, 0x81}}), 5, 1},
    {"Fme7_Disable", 69, Fme7({{14, 5}, {13, 1}, {13, 0xFE}}), 5, 0},
    {"Fme7_ParameterWithoutCommandGoesToPattern0", 69, {{0xA000, 0x34}}, 0, 0},
    {"Sunsoft4_HasNoCounter", 68, {{0xC000, 0x12}, {0xD000, 0x10}}, 0, 0},

    // Irem H-3001: counter = 255 - value at $9005/$9006; $9003 bit 7 enables.
    {"H3001_CounterFrom9005", 65, {{0x9005, 0x10}}, 239, 0},
    {"H3001_CounterFrom9006", 65, {{0x9006, 0xFF}}, 0, 0},
    {"H3001_Enable", 65, {{0x9005, 0x10}, {0x9003, 0x80}}, 239, 1},
    {"H3001_EnableIsBit7", 65, {{0x9003, 0x80}, {0x9003, 0x7F}}, 0, 0},
    {"H3001_OtherCounterAddressesDoNothing", 65, {{0x9004, 0x10}, {0x9007, 0x80}, {0x9002, 0x80}}, 0, 0},
    {"H3001_MirrorOf9005", 65, {{0x9FF5, 0x00}}, 255, 0},
    // Taito TC0190: counter = 256 - value; the enable is the whole byte.
    {"Tc0190_Counter", 33, {{0xC000, 0xF0}}, 16, 0},
    {"Tc0190_CounterFromZero", 33, {{0xC000, 0x00}}, 256, 0},
    {"Tc0190_EnableWholeByte", 33, {{0xC001, 3}}, 0, 3},
    {"Tc0190_Disable", 33, {{0xC001, 3}, {0xC001, 0}}, 0, 0},
    {"Tc0190_EnableAtC002E001E002", 33, {{0xC002, 1}, {0xE001, 2}, {0xE002, 0x80}}, 0, 0x80},
    // Taito X1-017: a cycle count turned into lines, 114 cycles each.
    {"X1017_CycleCount", 82, {{0x7EFE, 0xE4}, {0x7EFF, 0x0C}}, 28, 0, {{IrqCycles, 3300}}},
    {"X1017_HighByteAlone", 82, {{0x7EFF, 0x0C}}, 26, 0, {{IrqCycles, 0x0C00}}},
    {"X1017_LowByteAloneLeavesTheCounter", 82, {{0x7EFE, 0xE4}}, 0, 0, {{IrqCycles, 0xE4}}},
    {"X1017_CountBelowOneLine", 82, {{0x7EFE, 113}, {0x7EFF, 0}}, 0, 0, {{IrqCycles, 113}}},
    {"X1017_Enable", 82, {{0x7EFD, 2}}, 0, 1},
    {"X1017_EnableIsBit1", 82, {{0x7EFD, 2}, {0x7EFD, 0xFD}}, 0, 0},

    // Taito TC0690: $C000 the latch alone, $C001 a reload at the next line
    // (the counter cleared), $C002 enable, $C003 disable, whatever the value.
    {"Tc0690_LatchAlone", 48, {{0xC000, 0x20}}, 0, 0, {{Tc0690Latch, 0x20}, {Tc0690Reload, 0}}},
    {"Tc0690_ReloadWaits", 48, {{0xC000, 0x20}, {0xC001, 0x55}}, 0, 0, {{Tc0690Latch, 0x20}, {Tc0690Reload, 1}},
     0, 0, 7, {{0xC001, 0}}},
    {"Tc0690_Enable", 48, {{0xC002, 0}}, 0, 1},
    {"Tc0690_Disable", 48, {{0xC002, 0}, {0xC003, 0xFF}}, 0, 0},
    {"Tc0690_ByAddressAndE003", 48, {{0xDFFC, 0x31}, {0xDFFE, 0}}, 0, 1, {{Tc0690Latch, 0x31}}},
    {"Tc0690_E000IsNoCounterRegister", 48, {{0xE000, 0x40}, {0xE002, 1}, {0xE001, 1}}, 0, 0, {{Tc0690Latch, 0}}},

    // RAMBO-1: $C000 the latch alone; $C001 bit 0 the clock (CPU cycles),
    // a reload at the next clock and the prescaler restarted; $E001 enable,
    // $E000 disable.
    {"Rambo1_LatchAlone", 64, {{0xC000, 0x20}}, 0, 0, {{RamboLatch, 0x20}, {RamboReload, 0}}},
    {"Rambo1_C001LineClock", 64, {{0xC001, 0xFE}}, 0, 0, {{RamboCycleMode, 0}, {RamboReload, 1}}},
    {"Rambo1_C001CycleClock", 64, {{0xC001, 0x01}}, 0, 0, {{RamboCycleMode, 1}, {RamboReload, 1}}},
    {"Rambo1_C001RestartsThePrescaler", 64, {{0xC001, 1}}, 9, 0, {{RamboPrescaler, 0}}, 0, 0, 9,
     {{0xC001, 1}}},
    {"Rambo1_Enable", 64, {{0xE001, 0}}, 0, 1},
    {"Rambo1_Disable", 64, {{0xE001, 0}, {0xE000, 0}}, 0, 0},
    {"Rambo1_ByAddressBits13_14And0", 64, {{0xDFFE, 0x44}, {0xFFFF, 0}}, 0, 1, {{RamboLatch, 0x44}}},
    {"Rambo1_WritesBelow8000AreNothing", 64, {{0x6000, 0x44}, {0x7001, 1}, {0x7FFF, 0}}, 0, 0,
     {{RamboLatch, 0}, {RamboReload, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Boards, BoardCounters, testing::ValuesIn(CounterCases), ByName());

// ---------------------------------------------------------------------------
// A write that raises the IRQ at once, with interrupts allowed, enters the
// handler right away: the vector bytes of the made image are $EA.

struct ImmediateCase {
    const char* name;
    int mapper;
    Write write;
    int scanline;
    friend void PrintTo(const ImmediateCase& c, std::ostream* os) { *os << c.name; }
};

class BoardImmediateIrq : public testing::TestWithParam<ImmediateCase> {};

TEST_P(BoardImmediateIrq, EntersTheHandler) {
    const ImmediateCase& c = GetParam();
    Load(c.mapper);
    tc.CpuState.p &= ~FlagI;
    tc.CpuState.pc = 0x8123;
    tc.PpuState.scanline = c.scanline;
    const uint32_t s = tc.CpuState.s;
    BusWrite(tc, c.write.value, c.write.address);
    EXPECT_EQ(tc.CpuState.pc, 0xEAEAu);
    EXPECT_EQ(tc.LowMemory[s], 0x81);
    EXPECT_EQ(tc.LowMemory[0x100 | ((s - 1) & 0xFF)], 0x23);
    EXPECT_NE(tc.CpuState.p & FlagI, 0u);
}

const ImmediateCase ImmediateCases[] = {
    {"Bandai_EnablingAtZero", 16, {0x600A, 1}, 0},
    {"Mmc5_TargetIsTheLineBeingRun", 5, {0x5203, 100}, 100},
};

INSTANTIATE_TEST_SUITE_P(Boards, BoardImmediateIrq, testing::ValuesIn(ImmediateCases), ByName());

// ---------------------------------------------------------------------------
// A cartridge loads a board's counter through its registers and slides on
// NOPs (2 cycles each); the board's frame runner raises the IRQ. Its return
// address tells to the cycle when it came: the setup cycles of the cartridge
// plus 2 per NOP before it. The counter is loaded in the frame's first line,
// or, on the boards whose runner disarms the counter as the frame begins, in
// the NMI handler that the frame starts with (NMI entry not counted).

struct CartIrqCase {
    const char* name;
    const char* cart;
    std::array<uint8_t, 4> zeroPage;  // what the cartridge loads the registers from
    int setupCycles;                  // before its slide (see the cartridge)
    int irqs;                         // in the frame
    int at;                           // CPU cycles before the first IRQ, to within 2
    int32_t enabledAfter;             // the board's enable after the frame
    int32_t vblankLinesAfter = 20;    // vrcVblankIrqLines after the frame
    bool armInNmi = false;
    friend void PrintTo(const CartIrqCase& c, std::ostream* os) { *os << c.name; }
};

// Line budget b from the frame's start, `point` cycles into it, less what the
// runner's carry has taken off the line starts by then.
constexpr int Budget(int b, int point = 0, int early = 0) { return 114 * b + point - early; }
// Picture line L of a runner with 22 lines before line 0.
constexpr int Line(int l, int point = 0, int early = 0) { return Budget(22 + l, point, early); }
// After a frame-start NMI the first line runs 107 cycles (the entry's 7 are charged to it).
constexpr int EndOfBudgetAfterNmi(int b) { return 114 * (b + 1) - 7; }

constexpr uint8_t Lo(int v) { return static_cast<uint8_t>(v); }
constexpr uint8_t Hi(int v) { return static_cast<uint8_t>(v >> 8); }
constexpr std::array<uint8_t, 4> Word(int v) { return {Lo(v), Hi(v), 0, 0}; }
// VRC: the latch, the control value, and the acknowledge address the handler writes.
constexpr std::array<uint8_t, 4> Vrc(uint8_t latch, uint8_t control, uint16_t ack = 0) {
    return {latch, control, Lo(ack), Hi(ack)};
}

constexpr int AtLineStart = 0;
constexpr int LineEnd = 114;
constexpr int AfterFirstNop = 2;

class BoardCartIrq : public testing::TestWithParam<CartIrqCase> {};

TEST_P(BoardCartIrq, ComesWhereTheRunnerCountsTheLoadedCounterDown) {
    const CartIrqCase& c = GetParam();
    QuietStart();
    test::LoadCart(c.cart);
    QuietStart();
    for (int i = 0; i < 4; ++i) tc.LowMemory[i] = c.zeroPage[i];
    if (c.armInNmi) tc.PpuState.control1 = 0x80;  // the NMI at the first frame's start
    FrameRunnerFor(tc.MapperNumber)(tc);
    ASSERT_EQ(test::Result(0), c.irqs);
    EXPECT_EQ(CounterOf(tc.MapperNumber).enabled(), c.enabledAfter);
    EXPECT_EQ(tc.MapperState.vrc.vblankIrqLines, c.vblankLinesAfter);
    if (c.irqs == 0) return;
    const int ret = test::Result(1) | test::Result(2) << 8;
    const int slide = test::Result(3) | test::Result(4) << 8;
    const int cycle = c.setupCycles + 2 * (ret - slide);
    EXPECT_GE(cycle, c.at);
    EXPECT_LE(cycle, c.at + 2);
}

const CartIrqCase CartIrqCases[] = {
    // Bandai and FFE F8 (Bandai runner): 4 counted lines (the first still
    // unloaded), then double lines whose second budget is counted, then the
    // picture lines; the IRQ 60 cycles into the line.
    // 300 - 3 x 114 < 0: the third counted line, budget 3.
    {"Bandai_FourthLine", "bandai_irq", Word(300), 34, 1, Budget(3, 60), 1},
    // Counted budgets 1, 2, 3, 5, 7: the fifth.
    {"Bandai_SecondDoubleLine", "bandai_irq", Word(500), 34, 1, Budget(7, 60), 1},
    // The 25th counted line is picture line 0, budget 46.
    {"Bandai_Line0", "bandai_irq", Word(24 * 114 + 50), 34, 1, Budget(46, 60), 1},
    {"Bandai_NotWithinTheFrame", "bandai_irq", Word(0xFFFF), 34, 0, 0, 1},
    {"Ffe8_FourthLine", "bandai_ffe8_irq", Word(0xFFFF - 300), 28, 1, Budget(3, 60), 1},
    {"Ffe8_SecondDoubleLine", "bandai_ffe8_irq", Word(0xFFFF - 500), 28, 1, Budget(7, 60), 1},
    {"Ffe8_NotWithinTheFrame", "bandai_ffe8_irq", Word(0), 28, 0, 0, 1},
    // Jaleco: every line counted, the IRQ at the start of the line on which
    // the counter goes negative; after four lines the runner's carry restarts at 7.
    {"Jaleco_ThirdLine", "jaleco_irq", Word(200), 58, 1, Budget(2), 1},
    {"Jaleco_AfterTheNmiStep", "jaleco_irq", Word(10 * 114 + 5), 58, 1, Budget(11, 0, 7), 1},
    {"Jaleco_NotWithinTheFrame", "jaleco_irq", Word(0xFFFF), 58, 0, 0, 1},
    // Sunsoft runner: 20 double lines whose second budget is counted, then
    // the picture lines; the IRQ 80 cycles into the line, and on lines
    // 232-239 after the line's first instruction. Counted budgets 1, 3, 5,
    // ... 39, then 40 on (picture line 0).
    {"Sunsoft3_FirstDoubleLine", "sunsoft_3_irq", Word(100), 34, 1, Budget(1, 80), 1},
    {"Sunsoft3_FourthDoubleLine", "sunsoft_3_irq", Word(3 * 114 + 10), 34, 1, Budget(7, 80), 1},
    {"Sunsoft3_Line231", "sunsoft_3_irq", Word(251 * 114 + 50), 34, 1, Budget(271, 80), 1},
    {"Sunsoft3_Line232", "sunsoft_3_irq", Word(252 * 114 + 50), 34, 1, Budget(272, AfterFirstNop), 1},
    {"Sunsoft3_NotWithinTheFrame", "sunsoft_3_irq", Word(0xFFFF), 34, 0, 0, 1},
    {"Fme7_FirstDoubleLine", "sunsoft_fme7_irq", Word(100), 52, 1, Budget(1, 80), 1},
    {"Fme7_FourthDoubleLine", "sunsoft_fme7_irq", Word(3 * 114 + 10), 52, 1, Budget(7, 80), 1},
    {"Fme7_Line0", "sunsoft_fme7_irq", Word(20 * 114 + 10), 52, 1, Budget(40, 80), 1},
    {"Fme7_NotWithinTheFrame", "sunsoft_fme7_irq", Word(0xFFFF), 52, 0, 0, 1},
    // The generic runner (65, 82) counts picture lines 0-239 with rendering
    // on and raises the IRQ at the start of the line that takes the counter
    // to 0, disarming it; the mapper-33 runner counts lines 0-231 and raises
    // it after the line's first instruction. The cartridges turn rendering on.
    // H-3001: counter = 255 - value.
    {"H3001_Line0", "irem_h3001_irq", Word(254), 33, 1, Line(0, AtLineStart), 0},
    {"H3001_Line99", "irem_h3001_irq", Word(155), 33, 1, Line(99, AtLineStart), 0},
    {"H3001_Line239", "irem_h3001_irq", Word(15), 33, 1, Line(239, AtLineStart), 0},
    {"H3001_PastThePicture", "irem_h3001_irq", Word(14), 33, 0, 0, 1},
    {"H3001_CounterZeroNeverFires", "irem_h3001_irq", Word(255), 33, 0, 0, 1},
    // TC0190: counter = 256 - value.
    {"Tc0190_Line0", "taito_tc0190_irq", Word(255), 33, 1, Line(0, AfterFirstNop), 0},
    {"Tc0190_Line99", "taito_tc0190_irq", Word(156), 33, 1, Line(99, AfterFirstNop), 0},
    {"Tc0190_Line231", "taito_tc0190_irq", Word(24), 33, 1, Line(231, AfterFirstNop), 0},
    {"Tc0190_Line232NotCounted", "taito_tc0190_irq", Word(23), 33, 0, 0, 1},
    // X1-017: counter = cycles / 114.
    {"X1017_3300Cycles", "taito_x1017_irq", Word(3300), 40, 1, Line(27, AtLineStart), 0},
    {"X1017_OneLine", "taito_x1017_irq", Word(114), 40, 1, Line(0, AtLineStart), 0},
    {"X1017_Line239", "taito_x1017_irq", Word(240 * 114 + 113), 40, 1, Line(239, AtLineStart), 0},
    {"X1017_BelowOneLineNeverFires", "taito_x1017_irq", Word(113), 40, 0, 0, 1},
    // TC0690 (mapper-48 runner): every picture line with rendering on
    // clocks an MMC3-like counter; the $C001 reload gives line 0 the latch,
    // so latch L reaches 0 on line L. The IRQ comes late, at the end of
    // that line (the MMC3's would come at its A12 rise, 55 cycles in). The
    // counter re-arms itself: latch L fires every L + 1 lines.
    {"Tc0690_Latch0EveryLine", "taito_tc0690_irq", Word(0), 35, 239, Line(0, LineEnd), 1},
    {"Tc0690_Latch1EverySecondLine", "taito_tc0690_irq", Word(1), 35, 119, Line(1, LineEnd), 1},
    {"Tc0690_Latch100", "taito_tc0690_irq", Word(100), 35, 2, Line(100, LineEnd), 1},
    {"Tc0690_Latch238", "taito_tc0690_irq", Word(238), 35, 1, Line(238, LineEnd), 1},
    // Line 239 ends the frame, where the sound unit's step drops an IRQ still waiting.
    {"Tc0690_Latch239DroppedAtTheFramesEnd", "taito_tc0690_irq", Word(239), 35, 0, 0, 1},
    {"Tc0690_Latch240PastThePicture", "taito_tc0690_irq", Word(240), 35, 0, 0, 1},
    // RAMBO-1, line clock: the reload at line 0 loads latch + 1, so latch L
    // reaches 0 on line L + 1; the IRQ 4 cycles after its A12 rise (55
    // cycles in on the shown lines, 60 on lines 0-7 and 232-239).
    {"Rambo1_LinesLatch0", "rambo1_irq", {0, 0, 0, 0}, 38, 1, Line(1, 64), 0},
    {"Rambo1_LinesLatch99", "rambo1_irq", {99, 0, 0, 0}, 38, 1, Line(100, 59), 0},
    {"Rambo1_LinesLatch230", "rambo1_irq", {230, 0, 0, 0}, 38, 1, Line(231, 59), 0},
    {"Rambo1_LinesLatch231", "rambo1_irq", {231, 0, 0, 0}, 38, 1, Line(232, 64), 0},
    {"Rambo1_LinesLatch239PastThePicture", "rambo1_irq", {239, 0, 0, 0}, 38, 0, 0, 1},
    // CPU-cycle clock: the write's own line is counted as it began (by
    // lines, unrendered: nothing); from the next line a clock every 4
    // cycles, the first reloading latch + 1, so the IRQ comes 4 x (L + 2)
    // cycles into budget 1, plus the 4 of its delay. The handler disables
    // the IRQ at $E000.
    {"Rambo1_CyclesLatch10", "rambo1_irq", {10, 0, 1, 0}, 38, 1, Budget(1, 4 * 12 + 4), 0},
    {"Rambo1_CyclesLatch0", "rambo1_irq", {0, 0, 1, 0}, 38, 1, Budget(1, 4 * 2 + 4), 0},
    // Across lines: 4 x 257 cycles from budget 1 is 2 cycles into budget 10.
    {"Rambo1_CyclesLatch255", "rambo1_irq", {255, 0, 1, 0}, 38, 1, Budget(10, 2 + 4), 0},

    // VRC runner: with the 20 vertical-blank lines of power-on it runs two
    // plain lines and then counts every line, so counter k fires in line
    // budget k + 1 right after the line's first instruction (the line may
    // start a cycle early by the carry of an odd setup). The handler writes
    // the acknowledge address of $02/$03, if any.
    // 255 - $FA = 5.
    {"Vrc4_Counter5", "vrc_4_irq", Vrc(0xFA, 0x02), 40, 1, Budget(6, AfterFirstNop - 1), 1},
    {"Vrc4_Counter1", "vrc_4_irq", Vrc(0xFE, 0x02), 40, 1, Budget(2, AfterFirstNop - 1), 1},
    // 255 from latch 0: the 255th of the frame's 260 counted lines.
    {"Vrc4_Counter255", "vrc_4_irq", Vrc(0x00, 0x02), 40, 1, Budget(256, AfterFirstNop - 1), 1},
    {"Vrc4_NotEnabled", "vrc_4_irq", Vrc(0xFA, 0x01), 40, 0, 0, 0},
    // Fired, acknowledged: no second IRQ (the counter is not reloaded), and
    // the next frame counts 15 vertical-blank lines.
    {"Vrc4_AcknowledgedFor15Lines", "vrc_4_irq", Vrc(0xFA, 0x03, 0xF003), 40, 1, Budget(6, AfterFirstNop - 1), 1,
     15},
    {"Vrc4_AcknowledgedFor22Lines", "vrc_4_irq", Vrc(0xFA, 0x02, 0xF00C), 40, 1, Budget(6, AfterFirstNop - 1), 0,
     22},
    {"Vrc2b_Counter5", "vrc_2b_irq", Vrc(0xFA, 0x02), 40, 1, Budget(6, AfterFirstNop - 1), 1},
    {"Vrc2b_AcknowledgedFor15Lines", "vrc_2b_irq", Vrc(0xFA, 0x02, 0xF003), 40, 1, Budget(6, AfterFirstNop - 1), 0,
     15},
    {"Vrc6_Counter5", "vrc_6_irq", Vrc(0xFA, 0x02), 28, 1, Budget(6, AfterFirstNop - 1), 1},
    {"Vrc6_NotEnabled", "vrc_6_irq", Vrc(0xFA, 0x00), 28, 0, 0, 0},
    {"Vrc6_Acknowledged", "vrc_6_irq", Vrc(0xFA, 0x03, 0xF002), 28, 1, Budget(6, AfterFirstNop - 1), 1},
    // 256 - $FA = 6.
    {"Vrc7_Counter6", "vrc_7_irq", Vrc(0xFA, 0x02), 28, 1, Budget(7, AfterFirstNop - 1), 1},
    // The VRC7 acknowledge reloads the counter: an IRQ every 6 counted lines,
    // at 6, 12, ... 258 of the 260.
    {"Vrc7_AcknowledgeReloads", "vrc_7_irq", Vrc(0xFA, 0x03, 0xF008), 28, 43, Budget(7, AfterFirstNop - 1), 1},
    // Namco: counted 114 per line from the line after the arming NMI; the IRQ
    // at the end of the line that takes the counter past $FFFF; a counter
    // still armed when line 231 ends fires right there. Disarmed either way.
    // $FF00 + 3 x 114 passes $FFFF: the third counted line, budget 3.
    {"Namco_ThirdLine", "namco_irq", Word(0xFF00), 28, 1, EndOfBudgetAfterNmi(3), 0, 20, true},
    {"Namco_FirstLine", "namco_irq", Word(0xFFA0), 28, 1, EndOfBudgetAfterNmi(1), 0, 20, true},
    {"Namco_ExactlyFFFFIsNotPast", "namco_irq", Word(0xFFFF - 2 * 114), 28, 1, EndOfBudgetAfterNmi(3), 0, 20, true},
    // 288 lines would be needed; line 231 (budget 253) ends first.
    {"Namco_StillArmedAfterLine231", "namco_irq", Word(0x8000), 28, 1, EndOfBudgetAfterNmi(253), 0, 20, true},
    {"Namco_NotArmed", "namco_irq", Word(0x7F00), 28, 0, 0, 0, 20, true},
    // MMC5: the IRQ at the start of the target line; the enable stays set.
    {"Mmc5_Line100", "mmc5_irq_line", {100, 0, 0, 0}, 27, 1, Line(100, AtLineStart, 7), 1, 20, true},
    {"Mmc5_Line1", "mmc5_irq_line", {1, 0, 0, 0}, 27, 1, Line(1, AtLineStart, 7), 1, 20, true},
    {"Mmc5_Line239", "mmc5_irq_line", {239, 0, 0, 0}, 27, 1, Line(239, AtLineStart, 7), 1, 20, true},
    {"Mmc5_Line37EnabledAt5204", "mmc5_irq_line", {37, 0x80, 0, 0}, 30, 1, Line(37, AtLineStart, 7), 1, 20, true},
    {"Mmc5_Target0", "mmc5_irq_line", {0, 0, 0, 0}, 27, 0, 0, 0, 20, true},
    {"Mmc5_Target240", "mmc5_irq_line", {240, 0, 0, 0}, 27, 0, 0, 0, 20, true},
    {"Mmc5_DisabledAt5204", "mmc5_irq_line", {100, 0x7F, 0, 0}, 30, 0, 0, 0, 20, true},
};

INSTANTIATE_TEST_SUITE_P(Runners, BoardCartIrq, testing::ValuesIn(CartIrqCases), ByName());

}  // namespace
