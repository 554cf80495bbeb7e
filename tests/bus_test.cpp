// The bus: controller ports, undecoded mirrors, the shadow bytes and the
// hand-offs to the board and the disk adapter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cpu/cpu.h"
#include "cpu/input.h"
#include "mappers/board.h"
#include "tests/cpu_fixture.h"
#include "tests/test_console.h"
#include "trace/trace.h"

namespace {

using test::BareMachine;

// Drives the shared console `tc` through BusRead and BusWrite, or through CpuRead and CpuWrite,
// and checks what comes back, what lands in memory and what the trace log says. The log is how a
// test sees a write that leaves no mark in memory, so tests that need it switch it on first. Since
// `tc` outlives a test, the fixture resets input, mapper number and tracing before and after; a
// test that repoints a program window or selects a board puts that back itself.
class Bus : public testing::Test {
protected:
    Bus() {
        std::memset(&tc.InputState, 0, sizeof tc.InputState);
        tc.ControllerPort.readIndex = 0;
        tc.MapperNumber = 0;
        SetTraceActive(tc, false);
        tc.TraceLog.traceLength = 0;
    }
    ~Bus() override {
        std::memset(&tc.InputState, 0, sizeof tc.InputState);
        tc.MapperNumber = 0;
        SetTraceActive(tc, false);
    }
    // Cut at traceLength, so text left in the buffer by an earlier test stays out and no
    // terminator is needed.
    std::string Trace() const { return std::string(tc.TraceLog.buffer.get(), tc.TraceLog.traceLength); }
    BareMachine m;
};

TEST_F(Bus, StrobeThenEightReadsOfController1) {
    tc.InputState.pad1[PadA] = 0x80;
    tc.InputState.pad1[PadStart] = 0x80;
    BusWrite(tc, 1, 0x4016);
    BusWrite(tc, 0, 0x4016);
    // Bit 6 is set throughout and bit 0 carries the button: A at read 0 and Start at read 3 give
    // 0x41. The ninth read is past the eight buttons and returns a 1 though nothing more is held.
    const std::vector<uint8_t> expected = {0x41, 0x40, 0x40, 0x41, 0x40, 0x40, 0x40, 0x40, 0x41};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(BusRead(tc, 0x4016), expected[i]) << "read " << i;
}

TEST_F(Bus, MicrophoneSetsBit2OnEveryRead) {
    tc.InputState.keys[ScanCode::M] = 0x80;
    tc.InputState.pad1[PadB] = 0x80;
    EXPECT_EQ(BusRead(tc, 0x4016), 0x44);
    EXPECT_EQ(BusRead(tc, 0x4016), 0x45);
}

TEST_F(Bus, WriteWithBit0SetKeepsTheReadPosition) {
    BusRead(tc, 0x4016);
    BusRead(tc, 0x4016);
    BusWrite(tc, 0x01, 0x4016);
    EXPECT_EQ(tc.ControllerPort.readIndex, 2);
    // 0x02 is not zero, but its bit 0 is clear, and that alone decides: the position goes from 2
    // back to 0.
    BusWrite(tc, 0x02, 0x4016);
    EXPECT_EQ(tc.ControllerPort.readIndex, 0);
}

TEST_F(Bus, ExpansionBitsReportOneButtonByPriority) {
    struct Case {
        bool a1, b1, a2, b2;
        uint8_t expected;
    };
    // Priority runs A1, B1, A2, B2. Row two holds A1 and B2 and reports 0x02 only, not 0x12.
    const Case cases[] = {
        {false, false, false, false, 0x00}, {true, false, false, true, 0x02}, {false, true, true, true, 0x04},
        {false, false, true, true, 0x08},   {false, false, false, true, 0x10},
    };
    for (const Case& c : cases) {
        tc.InputState.pad1[PadA] = c.a1 ? 0x80 : 0;
        tc.InputState.pad1[PadB] = c.b1 ? 0x80 : 0;
        tc.InputState.pad2[PadA] = c.a2 ? 0x80 : 0;
        tc.InputState.pad2[PadB] = c.b2 ? 0x80 : 0;
        EXPECT_EQ(BusRead(tc, 0x4017), c.expected);
    }
}

TEST_F(Bus, UndecodedRegistersReadZero) {
    // Written first, so that a register that kept its value would show it in the reads below.
    BusWrite(tc, 0x80, 0x2008);
    BusWrite(tc, 0x12, 0x4000);
    for (uint32_t address : {0x2008u, 0x2000u, 0x3FFFu, 0x4000u, 0x4010u, 0x4018u, 0x4030u, 0x4032u})
        EXPECT_EQ(BusRead(tc, address), 0) << std::hex << address;
    EXPECT_EQ(BusRead(tc, 0x4033), 0x80);
}

TEST_F(Bus, WritesFrom4020AreShadowedAndReachTheBoard) {
    SetTraceActive(tc, true);
    BusWrite(tc, 0x5A, 0x5123);
    EXPECT_EQ(BusRead(tc, 0x5123), 0x5A);
    EXPECT_NE(Trace().find("5A to 5123"), std::string::npos);
}

TEST_F(Bus, ProgramRamWritesLandInLowMemoryWhateverTheWindowShows) {
    CpuWrite(tc, 0x6000, 0x33);
    EXPECT_EQ(CpuRead(tc, 0x6000), 0x33);
    uint8_t own[0x2000 + FetchSlack] = {0x77};
    tc.PrgBankTable[0] = own;
    CpuWrite(tc, 0x6000, 0x44);
    EXPECT_EQ(CpuRead(tc, 0x6000), 0x77);
    EXPECT_EQ(tc.LowMemory[0x6000], 0x44);
    // `own` dies with this test, so the window must not be left pointing at it.
    tc.PrgBankTable[0] = tc.LowMemory + 0x6000;
}

TEST_F(Bus, WritesToProgramRomReachTheBoardOnly) {
    m.Poke(0x8000, {0xAB});
    SetTraceActive(tc, true);
    CpuWrite(tc, 0x8000, 0x01);
    EXPECT_EQ(CpuRead(tc, 0x8000), 0xAB);
    EXPECT_NE(Trace().find("01 to 8000"), std::string::npos);
}

TEST_F(Bus, DiskSystemTakesEveryWriteFrom4020) {
    tc.MapperNumber = 20;
    // Setting the number alone does not switch boards; the fixture's destructor resets only the
    // number, hence the SelectBoard at the end.
    SelectBoard(tc, tc.MapperNumber);
    uint8_t adapterRam[0x2000 + FetchSlack] = {};
    tc.PrgBankTable[0] = adapterRam;
    SetTraceActive(tc, true);
    CpuWrite(tc, 0x6000, 0x99);
    CpuWrite(tc, 0x4025, 0x98);
    tc.PrgBankTable[0] = tc.LowMemory + 0x6000;
    EXPECT_EQ(adapterRam[0], 0x99);
    EXPECT_EQ(tc.LowMemory[0x6000], 0);
    EXPECT_EQ(tc.LowMemory[0x4025], 0);
    // The adapter's own lines only: the board dispatcher never ran.
    EXPECT_EQ(Trace(), "\n99 to 6000\n\n98 to 4025\n");
    SelectBoard(tc, 0);
}

TEST_F(Bus, DiskDataReadSwitchesTheTraceOn) {
    // Tracing is off here, yet the log already holds this very read: the switch comes before the
    // line is written.
    BusRead(tc, 0x4031);
    EXPECT_TRUE(tc.TraceLog.traceActive);
    EXPECT_EQ(Trace(), "\nfrom 4031\n");
}

TEST_F(Bus, BoardWriteTraceLineCarriesBankTagPcValueAndAddress) {
    // STA $8000 at $8010: the line shows the pc after the store's operand.
    m.Poke(0x8010, {0x8D, 0x00, 0x80});
    tc.CpuState.pc = 0x8010;
    tc.CpuState.a = 0x5C;
    SetTraceActive(tc, true);
    RunOneInstruction(tc);
    const std::string trace = Trace();
    // substr throws when it starts past the end, so a short trace has to stop the test here.
    ASSERT_GE(trace.size(), 4u);
    EXPECT_EQ(trace.substr(3), " 8013: 5C to 8000\n");
}

TEST_F(Bus, NothingIsTracedWhileTracingIsOff) {
    CpuWrite(tc, 0x8000, 1);
    CpuWrite(tc, 0x5000, 1);
    EXPECT_EQ(tc.TraceLog.traceLength, 0u);
}

}  // namespace
