// Idle loops: the run loop may leave out passes of a loop that provably
// repeats without effect, but every run must end exactly as running every
// pass would. Each case runs the same slices twice, once untraced (passes may
// be skipped) and once traced (tracing runs every pass), and compares what
// the CPU and the units are left with after every slice.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "cpu/bus.h"
#include "tests/cpu_fixture.h"
#include "tests/test_console.h"
#include "trace/trace.h"
#include "video/ppu.h"

namespace {

using test::BareMachine;

struct Outcome {
    int32_t overshoot;
    uint32_t pc, p, a, x, y, s;
    uint16_t operand;
    std::vector<uint8_t> ram;
    uint8_t status;
    uint16_t ppuAddress;
    uint32_t addressToggle;
    uint8_t scrollToggle;
    int32_t readIndex;
    bool operator==(const Outcome&) const = default;
};

std::string Describe(const Outcome& o) {
    char text[160];
    std::snprintf(text, sizeof text,
                  "overshoot %d pc %04X a %02X x %02X y %02X p %02X s %03X status %02X address %04X/%u", o.overshoot,
                  o.pc, o.a, o.x, o.y, o.p, o.s, o.status, o.ppuAddress, o.addressToggle);
    return text;
}

struct Program {
    std::initializer_list<uint8_t> main;          // at $8000
    std::initializer_list<uint8_t> nmi = {0x40};  // at $9000; RTI by default
    uint32_t extraAt = 0xA000;                    // more code, where a case needs it
    std::initializer_list<uint8_t> extra = {};
};

// Slice i gets budget budgets(i); between(i) runs after it, as a frame
// runner's step would.
std::vector<Outcome> RunSlices(const Program& program, bool traced, int slices,
                               const std::function<void(int)>& between) {
    BareMachine m;
    m.Poke(0x8000, program.main);
    m.Poke(0x9000, program.nmi);
    m.Poke(program.extraAt, program.extra);
    m.Vectors(0x9000, 0x8000, 0x9000);
    tc.CpuState.pc = 0x8000;
    tc.PpuState.status = 0;
    tc.PpuState.scrollToggle = 0;
    tc.PpuState.addressToggle = 0;
    tc.PpuState.ppuAddress = 0;
    tc.PpuState.scanline = 0;
    tc.ControllerPort.readIndex = 0;
    InitTrace(tc);
    std::vector<Outcome> outcomes;
    int32_t carry = 0;
    for (int i = 0; i < slices; ++i) {
        // Budgets of every size, as line carries and split points give them.
        const int32_t budget = (i % 5 == 4) ? 1 : (i * 37) % 150 + 20 - carry;
        tc.TraceLog.traceLength = 0;
        SetTraceActive(tc, traced);
        carry = RunCycles(tc, budget);
        SetTraceActive(tc, false);
        outcomes.push_back({carry, tc.CpuState.pc, tc.CpuState.p, tc.CpuState.a, tc.CpuState.x, tc.CpuState.y, tc.CpuState.s,
                            tc.CpuState.operand, std::vector<uint8_t>(tc.LowMemory, tc.LowMemory + 0x800), tc.PpuState.status,
                            tc.PpuState.ppuAddress, tc.PpuState.addressToggle, tc.PpuState.scrollToggle,
                            tc.ControllerPort.readIndex});
        between(i);
    }
    InitTrace(tc);
    return outcomes;
}

void ExpectSameAsEveryPass(const Program& program, const std::function<void(int)>& between, int slices = 60) {
    const std::vector<Outcome> everyPass = RunSlices(program, true, slices, between);
    const std::vector<Outcome> skipping = RunSlices(program, false, slices, between);
    for (int i = 0; i < slices; ++i)
        ASSERT_TRUE(skipping[i] == everyPass[i])
            << "slice " << i << ": " << Describe(skipping[i]) << "; every pass: " << Describe(everyPass[i]);
}

void Nothing(int) {}

class IdleLoop : public testing::Test {
protected:
    IdleLoop() : saved(tc.PpuState) { std::memcpy(savedWindows, tc.ChrBankTable, sizeof savedWindows); }
    ~IdleLoop() override {
        tc.PpuState = saved;
        std::memcpy(tc.ChrBankTable, savedWindows, sizeof savedWindows);
        tc.ControllerPort.readIndex = 0;
    }
    PpuStateRecord saved;
    uint8_t* savedWindows[8];
};

TEST_F(IdleLoop, JumpToItself) {
    ExpectSameAsEveryPass({{0x4C, 0x00, 0x80}}, Nothing);  // JMP $8000
}

TEST_F(IdleLoop, RowsOfNopRunAtOnceAsOneByOneAcrossACodeWindow) {
    // JMP $87E0. $87E0: 45 NOPs over the 2 KB window edge at $8800 ; INX ;
    // JMP $87E0. Budgets end anywhere in the row.
    ExpectSameAsEveryPass({{0x4C, 0xE0, 0x87}, {0x40}, 0x87E0,
                           {0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xEA, 0xE8, 0x4C, 0xE0, 0x87}},
                          Nothing, 120);
}

TEST_F(IdleLoop, BranchBackOverAPageBoundary) {
    // JMP $80FE. $80FE: LDA $10 ; $8100: BEQ $80FE (4 cycles: the target is on
    // another page) ; DEC $10 ; JMP $80FE
    ExpectSameAsEveryPass({{0x4C, 0xFE, 0x80}, {0x40}, 0x80FE, {0xA5, 0x10, 0xF0, 0xFA, 0xC6, 0x10, 0x4C, 0xFE, 0x80}},
                          [](int i) {
                              if (i % 5 == 1) tc.LowMemory[0x10] = 1;
                          });
}

TEST_F(IdleLoop, RamFlagSetBetweenSlices) {
    // loop: LDA $10 ; BEQ loop ; INC $11 ; LDA #0 ; STA $10 ; JMP loop
    ExpectSameAsEveryPass({{0xA5, 0x10, 0xF0, 0xFC, 0xE6, 0x11, 0xA9, 0x00, 0x85, 0x10, 0x4C, 0x00, 0x80}},
                          [](int i) {
                              if (i % 3 == 2) tc.LowMemory[0x10] = 1;
                          });
}

TEST_F(IdleLoop, ExitByAnInterruptBetweenSlices) {
    // loop: LDA $10 ; BEQ loop ; LDA #0 ; STA $10 ; JMP loop. NMI: INC $10 ; RTI
    ExpectSameAsEveryPass({{0xA5, 0x10, 0xF0, 0xFC, 0xA9, 0x00, 0x85, 0x10, 0x4C, 0x00, 0x80}, {0xE6, 0x10, 0x40}},
                          [](int i) {
                              if (i % 4 == 1) Nmi(tc);
                          });
}

TEST_F(IdleLoop, StatusFlagRaisedBetweenSlices) {
    // loop: BIT $2002 ; BPL loop ; INC $11 ; JMP loop
    ExpectSameAsEveryPass({{0x2C, 0x02, 0x20, 0x10, 0xFB, 0xE6, 0x11, 0x4C, 0x00, 0x80}}, [](int i) {
        if (i % 4 == 3) tc.PpuState.status |= StatusVblank;
    });
}

TEST_F(IdleLoop, StatusReadThatClearsAToggle) {
    // loop: LDA $2002 ; AND #$40 ; BEQ loop: the first read of a slice
    // clears the write toggles, the later ones change nothing.
    ExpectSameAsEveryPass({{0xAD, 0x02, 0x20, 0x29, 0x40, 0xF0, 0xF9, 0x4C, 0x00, 0x80}}, [](int i) {
        tc.PpuState.scrollToggle = static_cast<uint8_t>(i & 1);
        tc.PpuState.addressToggle = static_cast<uint32_t>(i % 3 == 0);
    });
}

TEST_F(IdleLoop, SpriteZeroHitAtASplitPoint) {
    // loop: BIT $2002 ; BVC loop ; INC $11 ; LDA $2002... the hit comes in the
    // middle of a split line run.
    BareMachine m;
    m.Poke(0x8000, {0x2C, 0x02, 0x20, 0x50, 0xFB, 0xE6, 0x11, 0x4C, 0x00, 0x80});
    std::vector<uint32_t> everyPass, skipping;
    for (const bool traced : {true, false}) {
        std::vector<uint32_t>& log = traced ? everyPass : skipping;
        tc.CpuState.pc = 0x8000;
        tc.PpuState.status = 0;
        tc.LowMemory[0x11] = 0;
        for (uint32_t point = 0; point < 114; point += 7) {
            tc.PpuState.status &= static_cast<uint8_t>(~StatusSpriteZero);
            tc.TraceLog.traceLength = 0;
            SetTraceActive(tc, traced);
            const int32_t carry = RunSplitWithSpriteZeroHit(tc, &tc.PpuState.status, point, 114);
            SetTraceActive(tc, false);
            log.insert(log.end(), {static_cast<uint32_t>(carry), tc.CpuState.pc, tc.CpuState.p, tc.LowMemory[0x11]});
        }
    }
    InitTrace(tc);
    EXPECT_EQ(skipping, everyPass);
}

// Loops whose registers come back the same every pass but which do something
// each time: none may be cut short.

TEST_F(IdleLoop, LoopThatWritesARegister) {
    // loop: LDA #$21 ; STA $2006 ; JMP loop: every write flips the toggle.
    ExpectSameAsEveryPass({{0xA9, 0x21, 0x8D, 0x06, 0x20, 0x4C, 0x00, 0x80}}, Nothing);
}

TEST_F(IdleLoop, LoopThatWritesTheSameRamByte) {
    // loop: LDA #5 ; STA $10 ; JMP loop
    ExpectSameAsEveryPass({{0xA9, 0x05, 0x85, 0x10, 0x4C, 0x00, 0x80}}, Nothing);
}

TEST_F(IdleLoop, LoopThatPushesAndPulls) {
    // loop: PHA ; PLA ; JMP loop
    ExpectSameAsEveryPass({{0x48, 0x68, 0x4C, 0x00, 0x80}}, Nothing);
}

TEST_F(IdleLoop, LoopThatReadsTheController) {
    // loop: LDA $4016 ; JMP loop: A is $40 every time, but every read moves
    // the controller on to its next button.
    ExpectSameAsEveryPass({{0xAD, 0x16, 0x40, 0x4C, 0x00, 0x80}}, Nothing);
}

TEST_F(IdleLoop, LoopThatReadsTheDataPort) {
    // loop: LDA $2007 ; LDA #0 ; JMP loop: every read steps the address.
    static uint8_t vram[0x4000];
    tc.PpuState.videoMemory = vram;
    static uint8_t page[0x400];
    for (int i = 0; i < 8; ++i) tc.ChrBankTable[i] = page;
    ExpectSameAsEveryPass({{0xAD, 0x07, 0x20, 0xA9, 0x00, 0x4C, 0x00, 0x80}}, Nothing);
}

TEST_F(IdleLoop, CountingLoop) {
    // loop: DEX ; BNE loop ; JMP $8000
    ExpectSameAsEveryPass({{0xCA, 0xD0, 0xFD, 0x4C, 0x00, 0x80}}, Nothing);
}

// Delay loops of one register instruction and a branch back to it: their
// passes may be counted out in one step. Each loop is followed by INC $10 ;
// JMP $8000, so it is run again and again from what the last one left.
TEST_F(IdleLoop, CountedDelayLoops) {
    struct Case {
        const char* name;
        Program program;
    };
    const Case cases[] = {
        // LDY #0 ; loop: DEY ; BNE loop: 256 passes
        {"DEY from 0", {{0xA0, 0x00, 0x88, 0xD0, 0xFD, 0xE6, 0x10, 0x4C, 0x00, 0x80}}},
        {"DEX from 3", {{0xA2, 0x03, 0xCA, 0xD0, 0xFD, 0xE6, 0x10, 0x4C, 0x00, 0x80}}},
        {"INX from $F0", {{0xA2, 0xF0, 0xE8, 0xD0, 0xFD, 0xE6, 0x10, 0x4C, 0x00, 0x80}}},
        {"INY from 0", {{0xA0, 0x00, 0xC8, 0xD0, 0xFD, 0xE6, 0x10, 0x4C, 0x00, 0x80}}},
        // DEY at $80FD, BNE at $80FE: the branch back crosses a page, 4 cycles.
        {"DEY across a page",
         {{0x4C, 0xFB, 0x80}, {0x40}, 0x80FB, {0xA0, 0x00, 0x88, 0xD0, 0xFD, 0xE6, 0x10, 0x4C, 0x00, 0x80}}},
        // LDX #4 ; LDY #0 ; loop: DEY ; BNE loop ; DEX ; BNE loop
        {"nested", {{0xA2, 0x04, 0xA0, 0x00, 0x88, 0xD0, 0xFD, 0xCA, 0xD0, 0xFA, 0xE6, 0x10, 0x4C, 0x00, 0x80}}},
        // LDY #0 ; LDA #1 ; JMP to the BNE: the first pass starts with Y = 0
        // and Z clear from LDA.
        {"entered at the branch",
         {{0xA0, 0x00, 0xA9, 0x01, 0x4C, 0x08, 0x80, 0x88, 0xD0, 0xFD, 0xE6, 0x10, 0x4C, 0x00, 0x80}}},
        // CLC ; loop: ADC #n ; BCC loop, A carried over from the last loop.
        {"ADC #1", {{0x18, 0x69, 0x01, 0x90, 0xFC, 0xE6, 0x10, 0x4C, 0x00, 0x80}}},
        {"ADC #5", {{0x18, 0x69, 0x05, 0x90, 0xFC, 0xE6, 0x10, 0x4C, 0x00, 0x80}}},
        // V is set by the pass that crosses $7F/$80 and cleared by the next.
        {"ADC #$30", {{0x18, 0x69, 0x30, 0x90, 0xFC, 0xE6, 0x10, 0x4C, 0x00, 0x80}}},
        {"ADC #$7F", {{0x18, 0x69, 0x7F, 0x90, 0xFC, 0xE6, 0x10, 0x4C, 0x00, 0x80}}},
        {"ADC #$FF", {{0x18, 0x69, 0xFF, 0x90, 0xFC, 0xE6, 0x10, 0x4C, 0x00, 0x80}}},
        // LDA #$7E first: one pass lands exactly on $80 with V set.
        {"ADC #1 to $80", {{0xA9, 0x7E, 0x18, 0x69, 0x01, 0x90, 0xFC, 0xE6, 0x10, 0x4C, 0x00, 0x80}}},
        // Not a counted loop: DEY then a BNE back over two instructions.
        {"DEY ; NOP", {{0xA0, 0x00, 0x88, 0xEA, 0xD0, 0xFC, 0xE6, 0x10, 0x4C, 0x00, 0x80}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectSameAsEveryPass(c.program, Nothing, 120);
    }
}

TEST_F(IdleLoop, TracingListsEveryPass) {
    BareMachine m;
    m.Poke(0x8000, {0x4C, 0x00, 0x80});  // JMP $8000, 3 cycles
    tc.CpuState.pc = 0x8000;
    InitTrace(tc);
    SetTraceActive(tc, true);
    EXPECT_EQ(RunCycles(tc, 114), 0);  // 38 passes
    SetTraceActive(tc, false);
    const std::string trace(tc.TraceLog.buffer.get(), tc.TraceLog.traceLength);
    size_t lines = 0;
    for (size_t at = trace.find("[8000] JMP 8000"); at != std::string::npos; at = trace.find("[8000] JMP", at + 1))
        ++lines;
    EXPECT_EQ(lines, 38u);
    InitTrace(tc);
}

TEST_F(IdleLoop, SkippedPassesStillEndOnTheSameInstruction) {
    // loop: LDA $10 ; BEQ loop, 3 cycles each; the run must stop after the
    // instruction that reaches the budget.
    BareMachine m;
    m.Poke(0x8000, {0xA5, 0x10, 0xF0, 0xFC});
    for (int32_t budget = 1; budget < 200; ++budget) {
        tc.CpuState.pc = 0x8000;
        const int32_t overshoot = RunCycles(tc, budget);
        // LDA ends at cycle 3 + 6k, BEQ at 6 + 6k.
        const int32_t end = (budget + 2) / 3 * 3;
        ASSERT_EQ(overshoot, end - budget) << budget;
        ASSERT_EQ(tc.CpuState.pc, end % 6 == 0 ? 0x8000u : 0x8002u) << budget;
    }
}

}  // namespace

namespace {

TEST(RunLoopTrace, ReadingTheDiskPortTracesFromTheNextInstruction) {
    // LDA $4031 switches the trace on in the middle of a run; the fetch
    // shortcut must not carry the run past the instructions that follow.
    BareMachine m;
    m.Poke(0x8000, {0xAD, 0x31, 0x40, 0xEA, 0xEA, 0x4C, 0x03, 0x80});  // LDA $4031 ; NOP ; NOP ; JMP $8003
    tc.CpuState.pc = 0x8000;
    InitTrace(tc);
    RunCycles(tc, 4 + 2 + 2 + 3 + 2);
    const std::string trace(tc.TraceLog.buffer.get(), tc.TraceLog.traceLength);
    SetTraceActive(tc, false);
    InitTrace(tc);
    EXPECT_EQ(trace, "\nfrom 4031\n\n[8003] NOP\n[8004] NOP\n[8005] JMP 8003\n[8003] NOP");
}

}  // namespace
