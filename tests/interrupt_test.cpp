// NMI, IRQ with its pending count, reset, and the split line runs.
#include <gtest/gtest.h>

#include "tests/cpu_fixture.h"
#include "tests/test_console.h"

namespace {

using test::BareMachine;

class Interrupts : public testing::Test {
protected:
    Interrupts() {
        m.Vectors(0xA000, 0xC000, 0xB000);
        for (uint32_t a = 0x8000; a < 0x8200; ++a) m.Poke(a, {0xEA});
        m.Poke(0xB000, {0x40});  // RTI
        tc.CpuState.s = 0x1FF;
        tc.CpuState.pc = 0x8000;
    }
    BareMachine m;
};

TEST_F(Interrupts, NmiClearsBAndDButLeavesI) {
    tc.CpuState.p = 0x34;  // bit 5, B, I
    tc.CpuState.pc = 0x8123;
    Nmi(tc);
    EXPECT_EQ(tc.CpuState.pc, 0xA000u);
    EXPECT_EQ(tc.LowMemory[0x1FF], 0x81);
    EXPECT_EQ(tc.LowMemory[0x1FE], 0x23);
    EXPECT_EQ(tc.LowMemory[0x1FD], 0x24);
    EXPECT_EQ(tc.CpuState.p, 0x24u);
    EXPECT_EQ(tc.CpuState.s, 0x1FCu);
}

TEST_F(Interrupts, IrqWithIClearPushesWithoutBAndSetsI) {
    tc.CpuState.p = 0x1B;  // B, D, Z, C
    Irq(tc);
    EXPECT_EQ(tc.LowMemory[0x1FD], 0x0B);
    EXPECT_EQ(tc.CpuState.p, 0x07u);
    EXPECT_EQ(tc.CpuState.pc, 0xB000u);
}

TEST_F(Interrupts, MaskedIrqsWaitForCliAndAreServedOnce) {
    tc.CpuState.p = FlagI;
    Irq(tc);
    Irq(tc);
    Irq(tc);
    EXPECT_EQ(tc.CpuState.pc, 0x8000u);
    EXPECT_EQ(tc.CpuState.pendingIrq, 3u);
    EXPECT_EQ(tc.CpuState.s, 0x1FFu);
    m.Poke(0x8000, {0x58});  // CLI
    RunOneInstruction(tc);
    EXPECT_EQ(tc.CpuState.pendingIrq, 0u);
    EXPECT_EQ(tc.CpuState.pc, 0xB000u);
    // Return address: the instruction after CLI.
    EXPECT_EQ(tc.LowMemory[0x1FF], 0x80);
    EXPECT_EQ(tc.LowMemory[0x1FE], 0x01);
}

TEST_F(Interrupts, SeiAndPlpNeverDeliverAPendingIrq) {
    tc.CpuState.p = FlagI;
    Irq(tc);
    m.Poke(0x8000, {0x78, 0xA9, 0x00, 0x48, 0x28});  // SEI; LDA #0; PHA; PLP
    RunOneInstruction(tc);
    RunOneInstruction(tc);
    RunOneInstruction(tc);
    RunOneInstruction(tc);
    EXPECT_EQ(tc.CpuState.p & FlagI, 0u);
    EXPECT_EQ(tc.CpuState.pc, 0x8005u);
    EXPECT_EQ(tc.CpuState.pendingIrq, 1u);
}

TEST_F(Interrupts, RtiRestoringIClearTakesThePendingIrqAtOnce) {
    // Stack: status with I clear, return address $8040.
    tc.CpuState.s = 0x1FC;
    tc.LowMemory[0x1FD] = 0x00;
    tc.LowMemory[0x1FE] = 0x40;
    tc.LowMemory[0x1FF] = 0x80;
    tc.CpuState.p = FlagI;
    tc.CpuState.pendingIrq = 2;
    tc.CpuState.pc = 0xB000;
    RunOneInstruction(tc);  // RTI
    EXPECT_EQ(tc.CpuState.pendingIrq, 0u);
    EXPECT_EQ(tc.CpuState.pc, 0xB000u);  // straight into the IRQ handler again
    EXPECT_EQ(tc.LowMemory[0x1FF], 0x80);
    EXPECT_EQ(tc.LowMemory[0x1FE], 0x40);  // with the address just pulled
}

TEST_F(Interrupts, RtiRestoringISetKeepsThePendingCount) {
    tc.CpuState.s = 0x1FC;
    tc.LowMemory[0x1FD] = FlagI;
    tc.LowMemory[0x1FE] = 0x40;
    tc.LowMemory[0x1FF] = 0x80;
    tc.CpuState.pendingIrq = 1;
    tc.CpuState.pc = 0xB000;
    RunOneInstruction(tc);
    EXPECT_EQ(tc.CpuState.pc, 0x8040u);
    EXPECT_EQ(tc.CpuState.pendingIrq, 1u);
    m.Poke(0x8040, {0x58});  // CLI serves it
    RunOneInstruction(tc);
    EXPECT_EQ(tc.CpuState.pc, 0xB000u);
    EXPECT_EQ(tc.CpuState.pendingIrq, 0u);
}

TEST_F(Interrupts, ResetChangesOnlyTheProgramCounter) {
    tc.CpuState.s = 0x1F0;
    tc.CpuState.a = 1;
    tc.CpuState.x = 2;
    tc.CpuState.y = 3;
    tc.CpuState.p = 0xC5;
    tc.CpuState.pendingIrq = 4;
    Reset(tc);
    EXPECT_EQ(tc.CpuState.pc, 0xC000u);
    EXPECT_EQ(tc.CpuState.s, 0x1F0u);
    EXPECT_EQ(tc.CpuState.a, 1u);
    EXPECT_EQ(tc.CpuState.x, 2u);
    EXPECT_EQ(tc.CpuState.y, 3u);
    EXPECT_EQ(tc.CpuState.p, 0xC5u);
    EXPECT_EQ(tc.CpuState.pendingIrq, 4u);
}

TEST_F(Interrupts, PowerOnResetValues) {
    tc.CpuState = {};
    tc.CpuState.budget = 9;
    tc.CpuState.operand = 0x1234;
    tc.CpuState.splitPoint = 5;
    tc.CpuState.pc = 0x1111;
    tc.CpuState.p = 0xFF;
    tc.CpuState.s = 0x100;
    tc.CpuState.cycles = 3;
    tc.CpuState.pendingIrq = 2;
    PowerOnReset(tc);
    EXPECT_EQ(tc.CpuState.pc, 0u);
    EXPECT_EQ(tc.CpuState.p, 0u);
    EXPECT_EQ(tc.CpuState.s, 0x1FFu);
    EXPECT_EQ(tc.CpuState.cycles, 0);
    EXPECT_EQ(tc.CpuState.pendingIrq, 0u);
    EXPECT_EQ(tc.CpuState.budget, 9);  // left alone
    EXPECT_EQ(tc.CpuState.operand, 0x1234);
    EXPECT_EQ(tc.CpuState.splitPoint, 5);
}

// The IRQ handler is NOPs too, so the count of instructions is the count of
// cycles / 2; where the IRQ landed shows in the stacked return address.
TEST_F(Interrupts, SplitIrqInTheMiddleOfTheLine) {
    for (uint32_t a = 0xB000; a < 0xB100; ++a) m.Poke(a, {0xEA});
    const int32_t r = RunSplitWithIrq(tc, 60, 114);
    // First part: 30 NOPs, overshoot 0; IRQ; r = 7; second part asked for 47.
    EXPECT_EQ(tc.LowMemory[0x1FE], 0x1E);  // returns to $801E
    EXPECT_EQ(r, 1);                    // 24 NOPs = 48 cycles for a budget of 47
    EXPECT_EQ(tc.CpuState.pc, 0xB000u + 24);
    EXPECT_EQ(tc.CpuState.splitPoint, 0);
}

TEST_F(Interrupts, SplitIrqWhoseFirstPartOvershootsTheLine) {
    // Seven-cycle instructions to $0400,X: 16 of them overshoot 110 by 2.
    for (uint32_t a = 0x8000; a < 0x8100; a += 3) m.Poke(a, {0x1E, 0x00, 0x04});
    const int32_t r = RunSplitWithIrq(tc, 110, 114);
    EXPECT_EQ(r, 9);
    EXPECT_EQ(tc.CpuState.pc, 0xB000u);  // no second part ran
}

TEST_F(Interrupts, SplitIrqBeyondTheLineRunsTheWholeLineFirst) {
    const int32_t r = RunSplitWithIrq(tc, 120, 114);
    EXPECT_EQ(r, 0);  // the plain overshoot of 57 NOPs, no 7 added
    EXPECT_EQ(tc.CpuState.pc, 0xB000u);
    EXPECT_EQ(tc.LowMemory[0x1FE], 57);  // returns to $8039
}

TEST_F(Interrupts, SpriteZeroSplitSetsBit6WithoutExtraCycles) {
    uint8_t status = 0x80;
    const int32_t r = RunSplitWithSpriteZeroHit(tc, &status, 60, 114);
    EXPECT_EQ(status, 0xC0);
    EXPECT_EQ(r, 0);  // 30 + 27 NOPs: 60 + 54 = 114
    EXPECT_EQ(tc.CpuState.pc, 0x8000u + 57);
    uint8_t late = 0;
    RunSplitWithSpriteZeroHit(tc, &late, 200, 114);
    EXPECT_EQ(late, 0x40);
}

}  // namespace
