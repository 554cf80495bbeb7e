// Instruction trace lines and the end-of-frame sound-register dump.
#include <gtest/gtest.h>

#include <string>

#include "sound/apu.h"
#include "tests/cpu_fixture.h"
#include "tests/test_console.h"
#include "trace/trace.h"

namespace {

using test::BareMachine;

// Copies traceLength bytes by count, since TraceAppend stores no terminating zero.
std::string Trace() { return std::string(tc.TraceLog.buffer.get(), tc.TraceLog.traceLength); }

// The console tc is shared by the whole test program, so the log is emptied and tracing switched
// off both before and after a test.
class TraceLines : public testing::Test {
protected:
    TraceLines() { InitTrace(tc); }
    ~TraceLines() override { InitTrace(tc); }
    // Formats the instruction without running it; resetting the length first makes the result this
    // one line, even when called repeatedly within a test.
    std::string LineFor(uint32_t pc, std::initializer_list<uint8_t> bytes) {
        m.Poke(pc, bytes);
        tc.CpuState.pc = pc;
        tc.TraceLog.traceLength = 0;
        TraceInstruction(tc);
        return Trace();
    }
    BareMachine m;
};

// For the branch, C010 + 2 is C012 and the offset byte FA is -6, which gives C00C.
TEST_F(TraceLines, OperandFormats) {
    const struct {
        uint32_t pc;
        std::initializer_list<uint8_t> bytes;
        const char* line;
    } cases[] = {
        {0xC000, {0xA9, 0x10}, "\n[C000] LDA #10"},
        {0xC003, {0x8D, 0x00, 0x20}, "\n[C003] STA 2000"},
        {0xC010, {0xD0, 0xFA}, "\n[C010] BNE C00C"},
        {0x8000, {0x21, 0x44}, "\n[8000] AND (0044, X)"},
        {0x8000, {0x3E, 0x34, 0x12}, "\n[8000] ROL 1234, X"},
        {0x8000, {0x6C, 0xFF, 0x10}, "\n[8000] JMP (10FF)"},
        {0x8000, {0xB1, 0x80}, "\n[8000] LDA (0080), Y"},
        {0x8000, {0xB6, 0x80}, "\n[8000] LDX 0080, Y"},
        {0x8000, {0x0A}, "\n[8000] ASLA"},
        {0x8000, {0xA7, 0x12}, "\n[8000] INVALID_OPCODE"},
    };
    for (const auto& c : cases) EXPECT_EQ(LineFor(c.pc, c.bytes), c.line);
}

TEST_F(TraceLines, RegisterSpaceIsTracedAsBrkWithoutReadingIt) {
    // PeekCpu returns 0 for 2002, and opcode 0 is BRK.
    tc.CpuState.pc = 0x2002;
    tc.TraceLog.traceLength = 0;
    TraceInstruction(tc);
    EXPECT_EQ(Trace(), "\n[2002] BRK");
}

TEST_F(TraceLines, AFrameWithoutTracingAddsNothing) {
    // NOP followed by JMP 8000 loops, so the run stays within these four bytes.
    m.Poke(0x8000, {0xEA, 0x4C, 0x00, 0x80});
    tc.CpuState.pc = 0x8000;
    RunCycles(tc, 29868);
    EXPECT_EQ(tc.TraceLog.traceLength, 0u);
}

TEST_F(TraceLines, TracingOnAddsALinePerInstruction) {
    m.Poke(0x8000, {0xEA, 0xEA, 0xEA});
    tc.CpuState.pc = 0x8000;
    SetTraceActive(tc, true);
    // A NOP takes two cycles, so six cycles run three of them.
    RunCycles(tc, 6);
    SetTraceActive(tc, false);
    EXPECT_EQ(Trace(), "\n[8000] NOP\n[8001] NOP\n[8002] NOP");
}

TEST_F(TraceLines, TheBufferNeverOverflows) {
    // Three bytes are left, so TraceAppend stores three characters and drops the rest.
    tc.TraceLog.traceLength = TraceCapacity - 3;
    TraceAppend(tc, "\nfrom 4031\n");
    EXPECT_EQ(tc.TraceLog.traceLength, TraceCapacity);
}

TEST_F(TraceLines, SoundRegisterDumpLetters) {
    ApuRegistersRecord saved = tc.ApuRegisters;
    // 1F sets bits 4 to 0, giving PNTSS; B0 is 10110000, so its upper four bits print as DdCA.
    tc.ApuRegisters.channelEnable = 0x1F;
    tc.ApuRegisters.SQR1CNTL1 = 0xB0;
    tc.TraceLog.traceLength = 0;
    DumpApuRegisters(tc);
    const std::string t = Trace();
    EXPECT_NE(t.find("\n    $4015W: ---PNTSS"), std::string::npos) << t;
    EXPECT_NE(t.find("\n\n    SQR1CNTL1: DdCA----"), std::string::npos) << t;
    EXPECT_NE(t.find("\n    RNDFRQ2: --------"), std::string::npos);
    tc.ApuRegisters = saved;
}

}  // namespace
