// The instruction loop: budgets and overshoot, the fetch rules, and cycle
// counts that depend on addresses.
#include <gtest/gtest.h>

#include <string>

#include "tests/cpu_fixture.h"
#include "tests/test_console.h"
#include "trace/trace.h"
#include "video/ppu.h"

namespace {

using test::BareMachine;

TEST(RunCycles, TwoCycleInstructionsMeetA114CycleBudgetExactly) {
    BareMachine m;
    for (uint32_t a = 0x8000; a < 0x8100; ++a) m.Poke(a, {0xEA});
    tc.CpuState.pc = 0x8000;
    EXPECT_EQ(RunCycles(tc, 114), 0);
    EXPECT_EQ(tc.CpuState.pc, 0x8000u + 57);
}

TEST(RunCycles, SevenCycleInstructionsOvershootBy5) {
    BareMachine m;
    // ASL $0400,X with X = 0: 7 cycles, 3 bytes.
    for (uint32_t a = 0x8000; a < 0x8100; a += 3) m.Poke(a, {0x1E, 0x00, 0x04});
    tc.CpuState.pc = 0x8000;
    EXPECT_EQ(RunCycles(tc, 114), 5);
    EXPECT_EQ(tc.CpuState.pc, 0x8000u + 17 * 3);
}

TEST(RunCycles, AlwaysRunsOneInstruction) {
    struct Case {
        int32_t budget;
        int32_t overshoot;
    };
    for (const Case c : {Case{0, 2}, Case{-5, 7}}) {
        BareMachine m;
        m.Poke(0x8000, {0xEA, 0xEA});
        tc.CpuState.pc = 0x8000;
        EXPECT_EQ(RunCycles(tc, c.budget), c.overshoot) << c.budget;
        EXPECT_EQ(tc.CpuState.pc, 0x8001u);
    }
}

TEST(RunCycles, PictureUnitWritesSeeTheCycleCountOfTheirInstruction) {
    // k NOPs, then LDA #$21 ; STA $2006 ; STA $2006 on a shown line: the
    // second write ends at cycle 2k + 10, and one after cycle 70 of the line
    // moves the picture from this line on rather than the one before.
    struct Case {
        int nops;
        int32_t splitLine;
    };
    const PpuStateRecord saved = tc.PpuState;
    for (const Case c : {Case{30, 99}, Case{31, 100}, Case{0, 99}, Case{45, 100}}) {
        BareMachine m;
        uint32_t at = 0x8000;
        for (int i = 0; i < c.nops; ++i) m.Poke(at++, {0xEA});
        m.Poke(at, {0xA9, 0x21, 0x8D, 0x06, 0x20, 0x8D, 0x06, 0x20});
        tc.CpuState.pc = 0x8000;
        tc.CpuState.splitPoint = 0;
        tc.PpuState.scanline = 100;
        tc.PpuState.renderLine = 100;
        tc.PpuState.addressToggle = 0;
        RunCycles(tc, 2 * c.nops + 10);
        EXPECT_EQ(tc.PpuState.splitLine, c.splitLine) << c.nops << " NOPs";
    }
    tc.PpuState = saved;
}

TEST(RunOneInstruction, ReturnsItsCyclesAndLeavesBudgetAlone) {
    BareMachine m;
    m.Poke(0x8000, {0xAD, 0x00, 0x02});  // LDA $0200
    tc.CpuState.pc = 0x8000;
    tc.CpuState.budget = 1234;
    EXPECT_EQ(RunOneInstruction(tc), 4);
    EXPECT_EQ(tc.CpuState.budget, 1234);
    EXPECT_EQ(tc.CpuState.pc, 0x8003u);
}

TEST(Fetch, ProgramCounterWrapsAt16Bits) {
    BareMachine m;
    m.Poke(0xFFFF, {0xEA});
    tc.CpuState.pc = 0xFFFF;
    RunOneInstruction(tc);
    EXPECT_EQ(tc.CpuState.pc, 0x0000u);
}

TEST(Fetch, JumpIntoRegisterSpaceRunsBrk) {
    BareMachine m;
    m.Vectors(0, 0, 0x9000);
    m.Poke(0x8000, {0x4C, 0x02, 0x20});  // JMP $2002
    tc.CpuState.pc = 0x8000;
    tc.CpuState.s = 0x1FF;
    RunOneInstruction(tc);
    EXPECT_EQ(tc.CpuState.pc, 0x2002u);
    EXPECT_EQ(RunOneInstruction(tc), 7);  // BRK with zero operand bytes
    EXPECT_EQ(tc.CpuState.pc, 0x9000u);
    EXPECT_EQ(tc.LowMemory[0x1FF], 0x20);  // return address $2004
    EXPECT_EQ(tc.LowMemory[0x1FE], 0x04);
}

TEST(Fetch, OperandBytesPastAWindowComeFromTheSameHostBlock) {
    // $8000 shows a block whose next bytes are another page than the one
    // behind $A000: the operand's second byte comes from the block's bytes.
    BareMachine m;
    uint8_t* rom = m.rom();
    tc.PrgBankTable[1] = rom;           // page A, followed in memory by page B
    tc.PrgBankTable[2] = rom + 0x4000;  // page C in the $A000 window
    rom[0x1FFE] = 0xAD;              // LDA abs
    rom[0x1FFF] = 0x34;
    rom[0x2000] = 0x02;              // page B: high byte $02
    rom[0x4000] = 0x07;              // page C: would give $0734
    tc.LowMemory[0x234] = 0x99;
    tc.LowMemory[0x734] = 0x11;
    tc.CpuState.pc = 0x9FFE;
    RunOneInstruction(tc);
    EXPECT_EQ(tc.CpuState.operand, 0x0234);
    EXPECT_EQ(tc.CpuState.a, 0x99u);
}

TEST(Fetch, RamInstructionAtTheEndTakesOperandsFromZeroSlack) {
    BareMachine m;
    tc.LowMemory[0x7FF] = 0xAD;  // LDA abs at $07FF: operands at offsets $800, $801 = 0
    tc.LowMemory[0x000] = 0x5C;
    tc.CpuState.pc = 0x07FF;
    RunOneInstruction(tc);
    EXPECT_EQ(tc.CpuState.operand, 0x0000);
    EXPECT_EQ(tc.CpuState.a, 0x5Cu);
}

TEST(Cycles, IndexedAccessAcrossAPage) {
    struct Case {
        const char* name;
        uint8_t opcode;
        int cycles;
    };
    const Case cases[] = {
        {"LDA $20FF,X", 0xBD, 5},
        {"STA $20FF,X", 0x9D, 5},
        {"INC $20FF,X", 0xFE, 8},
        {"LDA $20FF,Y", 0xB9, 5},
    };
    for (const Case& c : cases) {
        BareMachine m;
        m.Poke(0x8000, {c.opcode, 0xFF, 0x20});
        tc.CpuState.pc = 0x8000;
        tc.CpuState.x = 1;
        tc.CpuState.y = 1;
        EXPECT_EQ(RunOneInstruction(tc), c.cycles) << c.name;
    }
}

TEST(Cycles, IndexedLoadAcrossIntoRegisterSpaceReadsThroughTheBus) {
    BareMachine m;
    tc.LowMemory[0x2100] = 0x77;  // the shadow byte: only BusRead returns it
    tc.LowMemory[0x0100] = 0x11;  // what a RAM-mirror read would return
    m.Poke(0x8000, {0xBD, 0xFF, 0x20});
    tc.CpuState.pc = 0x8000;
    tc.CpuState.x = 1;
    RunOneInstruction(tc);
    EXPECT_EQ(tc.CpuState.a, 0x77u);
}

TEST(Cycles, IndirectIndexedAcrossAPage) {
    BareMachine m;
    m.Poke(0x8000, {0xB1, 0x10, 0x91, 0x10});  // LDA ($10),Y ; STA ($10),Y
    tc.LowMemory[0x10] = 0xFF;
    tc.LowMemory[0x11] = 0x03;
    tc.CpuState.pc = 0x8000;
    tc.CpuState.y = 1;
    EXPECT_EQ(RunOneInstruction(tc), 6);
    EXPECT_EQ(RunOneInstruction(tc), 6);
}

TEST(Branches, TakenCyclesDependOnThePageOfTheTarget) {
    struct Case {
        uint8_t displacement;
        uint32_t target;
        int cycles;
    };
    for (const Case c : {Case{0x01, 0x8100, 4}, Case{0xFE, 0x80FD, 3}}) {
        BareMachine m;
        m.Poke(0x80FD, {0xD0, c.displacement});  // BNE, Z clear
        tc.CpuState.pc = 0x80FD;
        EXPECT_EQ(RunOneInstruction(tc), c.cycles);
        EXPECT_EQ(tc.CpuState.pc, c.target);
    }
}

TEST(Branches, BackwardAcrossAddressZeroWraps) {
    BareMachine m;
    tc.LowMemory[0x0000] = 0x10;  // BPL -4 at $0000: target $FFFE
    tc.LowMemory[0x0001] = 0xFC;
    tc.CpuState.pc = 0x0000;
    EXPECT_EQ(RunOneInstruction(tc), 4);
    EXPECT_EQ(tc.CpuState.pc, 0xFFFEu);
}

TEST(Instructions, UndefinedA7ChangesNothing) {
    BareMachine m;
    m.Poke(0x8000, {0xA7, 0x10});
    tc.LowMemory[0x10] = 0x42;
    tc.CpuState.pc = 0x8000;
    EXPECT_EQ(RunOneInstruction(tc), 2);
    EXPECT_EQ(tc.CpuState.pc, 0x8001u);
    EXPECT_EQ(tc.CpuState.a, 0u);
    EXPECT_EQ(tc.CpuState.x, 0u);
}

TEST(Instructions, RtsContinuesAfterThePulledAddress) {
    BareMachine m;
    m.Poke(0x8000, {0x60});
    tc.CpuState.s = 0x1FD;
    tc.LowMemory[0x1FE] = 0x12;  // low byte, pulled first
    tc.LowMemory[0x1FF] = 0x34;
    tc.CpuState.pc = 0x8000;
    RunOneInstruction(tc);
    EXPECT_EQ(tc.CpuState.pc, 0x3413u);
    EXPECT_EQ(tc.CpuState.s, 0x1FFu);
}

TEST(Instructions, ReadModifyWriteWritesOnceWithTheNewValue) {
    // INC on a board-register address: the board sees exactly one write, of
    // the new value (each board write leaves one line in the trace).
    BareMachine m;
    tc.LowMemory[0x5000] = 0x41;
    m.Poke(0x8000, {0xEE, 0x00, 0x50});
    tc.CpuState.pc = 0x8000;
    tc.TraceLog.traceLength = 0;
    SetTraceActive(tc, true);
    EXPECT_EQ(RunOneInstruction(tc), 6);
    SetTraceActive(tc, false);
    const std::string trace(tc.TraceLog.buffer.get(), tc.TraceLog.traceLength);
    // One line: bank tag, pc after the instruction, the value and the address.
    ASSERT_EQ(trace.size(), 21u) << trace;
    EXPECT_EQ(trace.substr(3), " 8003: 42 to 5000\n");
    EXPECT_EQ(tc.LowMemory[0x5000], 0x42);
}

TEST(Instructions, StackPushAtBottomWraps) {
    BareMachine m;
    m.Poke(0x8000, {0x48});  // PHA
    tc.CpuState.s = 0x100;
    tc.CpuState.a = 0x5A;
    tc.CpuState.pc = 0x8000;
    RunOneInstruction(tc);
    EXPECT_EQ(tc.LowMemory[0x100], 0x5A);
    EXPECT_EQ(tc.CpuState.s, 0x1FFu);
}

}  // namespace
