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
#include "trace/trace.h"

namespace {

using test::BareMachine;

// Drives the bus by direct reads and writes, and once through a real store instruction, then
// checks the bytes that come back, what landed in LowMemory or a program window, and the trace
// text. The trace serves as the witness that a write reached a board or the disk adapter. The
// state involved is global, so the fixture resets it around each test. The BareMachine member is
// built before the constructor body runs, so RAM and windows are fresh by then.
class Bus : public testing::Test {
protected:
    Bus() {
        std::memset(&InputState, 0, sizeof InputState);
        ControllerPort.readIndex = 0;
        MapperNumber = 0;
        TraceLog.traceActive = false;
        TraceLog.traceLength = 0;
    }
    ~Bus() override {
        std::memset(&InputState, 0, sizeof InputState);
        MapperNumber = 0;
        TraceLog.traceActive = false;
    }
    std::string Trace() const { return std::string(TraceLog.buffer, TraceLog.traceLength); }
    BareMachine m;
};

// Bit 6 is set in every value, so a released button reads $40 and a held one $41. A comes first
// and Start fourth; the ninth read gives $41 again.
TEST_F(Bus, StrobeThenEightReadsOfController1) {
    InputState.pad1[PadA] = 0x80;
    InputState.pad1[PadStart] = 0x80;
    BusWrite(1, 0x4016);
    BusWrite(0, 0x4016);
    const std::vector<uint8_t> expected = {0x41, 0x40, 0x40, 0x41, 0x40, 0x40, 0x40, 0x40, 0x41};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(BusRead(0x4016), expected[i]) << "read " << i;
}

// No strobe is needed because the fixture leaves the read position at 0. $44 is $40 plus the
// microphone's $04 with A released; $45 adds B, the second button.
TEST_F(Bus, MicrophoneSetsBit2OnEveryRead) {
    InputState.keys[ScanCode::M] = 0x80;
    InputState.pad1[PadB] = 0x80;
    EXPECT_EQ(BusRead(0x4016), 0x44);
    EXPECT_EQ(BusRead(0x4016), 0x45);
}

// Only bit 0 of the value counts: $02 is not zero, yet its bit 0 is clear, so it rewinds the
// position.
TEST_F(Bus, WriteWithBit0SetKeepsTheReadPosition) {
    BusRead(0x4016);
    BusRead(0x4016);
    BusWrite(0x01, 0x4016);
    EXPECT_EQ(ControllerPort.readIndex, 2);
    BusWrite(0x02, 0x4016);
    EXPECT_EQ(ControllerPort.readIndex, 0);
}

// Controller 1 A wins over its B, then come controller 2 A and B. With controller 1 A and
// controller 2 B both held, only $02 is reported.
TEST_F(Bus, ExpansionBitsReportOneButtonByPriority) {
    struct Case {
        bool a1, b1, a2, b2;
        uint8_t expected;
    };
    const Case cases[] = {
        {false, false, false, false, 0x00}, {true, false, false, true, 0x02}, {false, true, true, true, 0x04},
        {false, false, true, true, 0x08},   {false, false, false, true, 0x10},
    };
    for (const Case& c : cases) {
        InputState.pad1[PadA] = c.a1 ? 0x80 : 0;
        InputState.pad1[PadB] = c.b1 ? 0x80 : 0;
        InputState.pad2[PadA] = c.a2 ? 0x80 : 0;
        InputState.pad2[PadB] = c.b2 ? 0x80 : 0;
        EXPECT_EQ(BusRead(0x4017), c.expected);
    }
}

TEST_F(Bus, UndecodedRegistersReadZero) {
    // Written first, so the zeros below show that these values are not read back.
    BusWrite(0x80, 0x2008);
    BusWrite(0x12, 0x4000);
    for (uint32_t address : {0x2008u, 0x2000u, 0x3FFFu, 0x4000u, 0x4010u, 0x4018u, 0x4030u, 0x4032u})
        EXPECT_EQ(BusRead(address), 0) << std::hex << address;
    EXPECT_EQ(BusRead(0x4033), 0x80);
}

TEST_F(Bus, WritesFrom4020AreShadowedAndReachTheBoard) {
    TraceLog.traceActive = true;
    BusWrite(0x5A, 0x5123);
    EXPECT_EQ(BusRead(0x5123), 0x5A);
    EXPECT_NE(Trace().find("5A to 5123"), std::string::npos);
}

TEST_F(Bus, ProgramRamWritesLandInLowMemoryWhateverTheWindowShows) {
    CpuWrite(0x6000, 0x33);
    EXPECT_EQ(CpuRead(0x6000), 0x33);
    uint8_t own[0x2000 + FetchSlack] = {0x77};
    PrgBankTable[0] = own;
    CpuWrite(0x6000, 0x44);
    EXPECT_EQ(CpuRead(0x6000), 0x77);
    EXPECT_EQ(LowMemory[0x6000], 0x44);
    // The table is global and own is a local array, so the window must stop pointing at it before
    // the test returns.
    PrgBankTable[0] = LowMemory + 0x6000;
}

TEST_F(Bus, WritesToProgramRomReachTheBoardOnly) {
    // Poke stores through the window pointer and bypasses the bus, which is how the ROM byte gets
    // its value.
    m.Poke(0x8000, {0xAB});
    TraceLog.traceActive = true;
    CpuWrite(0x8000, 0x01);
    EXPECT_EQ(CpuRead(0x8000), 0xAB);
    EXPECT_NE(Trace().find("01 to 8000"), std::string::npos);
}

TEST_F(Bus, DiskSystemTakesEveryWriteFrom4020) {
    MapperNumber = 20;
    SelectBoard(MapperNumber);
    uint8_t adapterRam[0x2000 + FetchSlack] = {};
    PrgBankTable[0] = adapterRam;
    TraceLog.traceActive = true;
    CpuWrite(0x6000, 0x99);
    CpuWrite(0x4025, 0x98);
    PrgBankTable[0] = LowMemory + 0x6000;
    EXPECT_EQ(adapterRam[0], 0x99);
    EXPECT_EQ(LowMemory[0x6000], 0);
    EXPECT_EQ(LowMemory[0x4025], 0);
    // The adapter's own lines only: the board dispatcher never ran.
    EXPECT_EQ(Trace(), "\n99 to 6000\n\n98 to 4025\n");
    // The destructor resets MapperNumber but does not select a board, so the disk board has to be
    // replaced here.
    SelectBoard(0);
}

TEST_F(Bus, DiskDataReadSwitchesTheTraceOn) {
    BusRead(0x4031);
    EXPECT_TRUE(TraceLog.traceActive);
    EXPECT_EQ(Trace(), "\nfrom 4031\n");
}

TEST_F(Bus, BoardWriteTraceLineCarriesBankTagPcValueAndAddress) {
    // STA $8000 at $8010: the line shows the pc after the store's operand.
    m.Poke(0x8010, {0x8D, 0x00, 0x80});
    CpuState.pc = 0x8010;
    CpuState.a = 0x5C;
    TraceLog.traceActive = true;
    RunOneInstruction();
    const std::string trace = Trace();
    // substr(3) skips the newline and the two tag digits, and would throw on a text shorter than
    // that.
    ASSERT_GE(trace.size(), 4u);
    EXPECT_EQ(trace.substr(3), " 8013: 5C to 8000\n");
}

TEST_F(Bus, NothingIsTracedWhileTracingIsOff) {
    CpuWrite(0x8000, 1);
    CpuWrite(0x5000, 1);
    EXPECT_EQ(TraceLog.traceLength, 0u);
}

}  // namespace
