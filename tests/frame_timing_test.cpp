// The generic frame runner seen from the CPU: small cartridges record when
// the vertical-blank flag, the NMI, the sprite-0 hit and the scanline IRQ
// arrive within a frame, and how many cycles a frame runs.
#include <gtest/gtest.h>

#include <cstring>

#include "cpu/cpu.h"
#include "cpu/input.h"
#include "mappers/mapper_state.h"
#include "sound/apu.h"
#include "tests/harness.h"
#include "tests/test_console.h"
#include "video/frame.h"
#include "video/ppu.h"
#include "video/render.h"

namespace {

constexpr int LineCycles = 114;
constexpr int VblankLines = 22;  // 240-261 come before picture line 0
constexpr int VblankStart = 6 * LineCycles;  // after lines 240-245

// Start of picture line `line` in cycles from the frame start, while no
// interrupt or sprite-0 split has shifted the line boundaries.
constexpr int LineStart(int line) { return LineCycles * (VblankLines + line); }

class FrameTiming : public testing::Test {
protected:
    ~FrameTiming() override { std::memset(&tc.InputState, 0, sizeof tc.InputState); }

    // The frame starts at the cartridge's reset: cycle 0 is its first instruction.
    void Load(const char* cart) {
        std::memset(&tc.InputState, 0, sizeof tc.InputState);
        test::LoadCart(cart);
        tc.LineCarry.generic = 0;
        // Sprite memory is clear, so this probe forgets any sprite-0 line an
        // earlier test left behind.
        tc.PpuState.scanline = 240;
        SpriteZeroProbe(tc);
    }
    static int Word(int index) { return test::Result(index) | test::Result(index + 1) << 8; }
    // frame_clock: poll n of the clock loop starts 7 + 13n cycles after reset.
    static int ClockCycles(int index) { return 7 + 13 * Word(index); }
};

TEST_F(FrameTiming, VblankFlagRisesAfterSixLinesAndTheNmiFollowsOneInstructionLater) {
    Load("frame_vblank_nmi");
    RunGenericFrame(tc);
    EXPECT_EQ(test::Result(0), 0x80) << "the read just before the NMI must be the first to see the flag";
    const int returnAddress = Word(1);
    const int slide = Word(3);
    ASSERT_EQ((returnAddress - slide) % 3, 0);
    const int reads = (returnAddress - slide) / 3;
    ASSERT_GE(reads, 2);
    // Read i starts 6 + 4i cycles into the frame; the last one before the NMI
    // is the first to start after lines 240-245.
    const int last = reads - 1;
    EXPECT_GE(6 + 4 * last, VblankStart);
    EXPECT_LT(6 + 4 * (last - 1), VblankStart);
}

TEST_F(FrameTiming, VblankFlagDropsAtLine8UnlessReadBefore) {
    Load("frame_vblank_clear");
    for (int frame = 0; frame < 6; ++frame) RunGenericFrame(tc);
    // First reads from lines 4 to 9.
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(test::Result(k) & 0x80, k + 4 < 8 ? 0x80 : 0) << "first read on line " << k + 4;
        EXPECT_EQ(test::Result(8 + k) & 0x80, 0) << "second read on line " << k + 4;
    }
}

TEST_F(FrameTiming, NmiEnabledAfterTheFlagRoseComesOnlyNextFrame) {
    Load("frame_nmi_late");
    RunGenericFrame(tc);
    ASSERT_EQ(test::Result(1), 1) << "the cartridge never saw vertical blank";
    EXPECT_EQ(test::Result(0), 0);
    RunGenericFrame(tc);
    EXPECT_EQ(test::Result(0), 1);
}

struct HitCase {
    uint8_t y, x;  // sprite 0
    int line;      // first line the sprite covers
    int point;     // cycles into that line
};

class SpriteZeroHit : public FrameTiming, public testing::WithParamInterface<HitCase> {};

// Tile 0 is solid in both planes and fills the name table, so sprite 0 meets
// opaque background on every line it covers.
TEST_P(SpriteZeroHit, LandsAtItsCycleWithinTheLine) {
    const HitCase& c = GetParam();
    Load("frame_clock");
    for (int i = 0; i < 16; ++i) tc.PpuState.videoMemory[i] = 0xFF;
    const uint8_t sprite[4] = {c.y, 0, 0, c.x};
    std::memcpy(tc.PpuState.spriteRam, sprite, 4);
    tc.PpuState.control2 = 0x1E;  // background and sprites, left column shown
    RunGenericFrame(tc);
    ASSERT_TRUE(tc.PpuState.status & 0x40) << "no sprite-0 hit";
    ASSERT_NE(Word(0), 0);
    // The flag rises at the first instruction boundary after the point; the
    // next poll (13 cycles) sees it.
    const int at = ClockCycles(0);
    EXPECT_GE(at, LineStart(c.line) + c.point);
    EXPECT_LT(at, LineStart(c.line) + c.point + 19);
}

INSTANTIATE_TEST_SUITE_P(Positions, SpriteZeroHit,
                         testing::Values(HitCase{39, 128, 40, 39},  // (128 x 78) >> 8
                                         HitCase{39, 255, 40, 77},
                                         HitCase{39, 0, 40, 0},
                                         HitCase{2, 128, 3, 39},    // unshown top lines are timed alike
                                         HitCase{234, 0, 235, 57},  // lines 232-239: mid-line whatever X
                                         HitCase{234, 255, 235, 57}));

TEST_F(FrameTiming, SpriteZeroAtLineStartSetsTheHitWhenTheProbeFoundOne) {
    Load("frame_clock");
    for (int i = 0; i < 16; ++i) tc.PpuState.videoMemory[i] = 0xFF;
    const uint8_t sprite[4] = {39, 0, 0, 100};
    std::memcpy(tc.PpuState.spriteRam, sprite, 4);
    tc.PpuState.control2 = 0x1E;
    tc.PpuState.scanline = 40;
    RenderBackgroundLine(tc);
    RenderSpriteLine(tc);
    tc.PpuState.status = 0x80;
    SpriteZeroAtLineStart(tc);
    EXPECT_EQ(tc.PpuState.status, 0xC0);

    tc.PpuState.scanline = 60;  // past the sprite
    SpriteZeroProbe(tc);
    tc.PpuState.status = 0x00;
    SpriteZeroAtLineStart(tc);
    EXPECT_EQ(tc.PpuState.status, 0x00);
}

struct LineIrqCase {
    int counter;
    int line;  // the IRQ comes at this line's start
};

class ScanlineIrq : public FrameTiming, public testing::WithParamInterface<LineIrqCase> {};

TEST_P(ScanlineIrq, FiresAtTheStartOfTheLineWhereTheCounterReachesZero) {
    const LineIrqCase& c = GetParam();
    Load("frame_clock");
    tc.MapperState.lineIrqCounter = c.counter;
    tc.MapperState.lineIrqEnabled = 1;
    tc.PpuState.control2 = 0x18;
    RunGenericFrame(tc);
    ASSERT_EQ(test::Result(4), 1) << "IRQs taken";
    EXPECT_EQ(tc.MapperState.lineIrqEnabled, 0);
    EXPECT_EQ(tc.MapperState.lineIrqCounter, 0);
    // The count read in the handler places the IRQ within 8 cycles.
    const int at = ClockCycles(2);
    EXPECT_GE(at, LineStart(c.line) - 8);
    EXPECT_LT(at, LineStart(c.line) + 9);
}

INSTANTIATE_TEST_SUITE_P(Counters, ScanlineIrq,
                         testing::Values(LineIrqCase{1, 0}, LineIrqCase{5, 4}, LineIrqCase{100, 99},
                                         LineIrqCase{240, 239}));

TEST_F(FrameTiming, ScanlineCounterStandsStillWithRenderingOff) {
    Load("frame_clock");
    tc.MapperState.lineIrqCounter = 1;
    tc.MapperState.lineIrqEnabled = 1;
    tc.PpuState.control2 = 0x06;
    RunGenericFrame(tc);
    EXPECT_EQ(test::Result(4), 0);
    EXPECT_EQ(tc.MapperState.lineIrqCounter, 1);
    EXPECT_NE(tc.MapperState.lineIrqEnabled, 0);
}

TEST_F(FrameTiming, HoldingIDisarmsTheScanlineCounter) {
    Load("frame_clock");
    tc.MapperState.lineIrqCounter = 1;
    tc.MapperState.lineIrqEnabled = 1;
    tc.PpuState.control2 = 0x18;
    tc.InputState.keys[ScanCode::I] = 0x80;
    RunGenericFrame(tc);
    EXPECT_EQ(test::Result(4), 0);
    EXPECT_EQ(tc.MapperState.lineIrqEnabled, 0);
    EXPECT_EQ(tc.MapperState.lineIrqCounter, 1);
}

TEST_F(FrameTiming, FrameInterruptIsRaisedAtTheFrameStart) {
    Load("frame_clock");
    tc.ApuRegisters.frameIrqEnabled = 1;
    RunGenericFrame(tc);
    tc.ApuRegisters.frameIrqEnabled = 0;
    EXPECT_EQ(tc.ApuRegisters.frameIrqFlag, 0x40);
    ASSERT_EQ(test::Result(4), 1);
    EXPECT_EQ(Word(2), 0) << "taken before the first instruction of the frame";
}

TEST_F(FrameTiming, FrameInterruptStepKeepsOrDropsAMaskedRequest) {
    const struct {
        uint8_t enabled;
        uint32_t pendingAfter;
        uint8_t flagAfter;
    } cases[] = {{0, 0, 0x00}, {1, 3, 0x40}};
    for (const auto& c : cases) {
        Load("frame_cycle_slide");  // never touches I
        tc.CpuState.p |= FlagI;
        tc.CpuState.pendingIrq = 2;
        tc.ApuRegisters.frameIrqEnabled = c.enabled;
        tc.ApuRegisters.frameIrqFlag = 0x40 - c.flagAfter;
        RunGenericFrame(tc);
        tc.ApuRegisters.frameIrqEnabled = 0;
        EXPECT_EQ(tc.CpuState.pendingIrq, c.pendingAfter) << "frame interrupt enabled " << int(c.enabled);
        EXPECT_EQ(tc.ApuRegisters.frameIrqFlag, c.flagAfter) << "frame interrupt enabled " << int(c.enabled);
    }
}

struct LengthCase {
    int32_t startCarry;
    bool nmi;      // taken after line 245
    bool lineIrq;  // taken at the start of line 50
};

class FrameLength : public FrameTiming, public testing::WithParamInterface<LengthCase> {};

// Both interrupts enter the cartridge's RTI-only handler (6 cycles) and
// return into the slide; each entry's 7 cycles are charged without running.
TEST_P(FrameLength, Is262LinesPlusTheChangeInCarry) {
    const LengthCase& c = GetParam();
    Load("frame_cycle_slide");
    tc.LineCarry.generic = c.startCarry;
    tc.PpuState.control1 = c.nmi ? 0x80 : 0x00;
    tc.PpuState.control2 = c.lineIrq ? 0x08 : 0x00;
    tc.MapperState.lineIrqCounter = 51;
    tc.MapperState.lineIrqEnabled = c.lineIrq;
    const uint32_t reset = CpuRead(tc, 0xFFFC) | CpuRead(tc, 0xFFFD) << 8;
    RunGenericFrame(tc);
    const int interrupts = c.nmi + c.lineIrq;
    const int32_t ran = static_cast<int32_t>(5 * (tc.CpuState.pc - reset) / 2) + 6 * interrupts;
    EXPECT_EQ(ran + 7 * interrupts, 262 * LineCycles + tc.LineCarry.generic - c.startCarry);
    EXPECT_EQ(tc.CpuState.s, 0x1FFu) << "every interrupt returned";
}

INSTANTIATE_TEST_SUITE_P(Carries, FrameLength,
                         testing::Values(LengthCase{0, false, false}, LengthCase{3, false, false},
                                         LengthCase{4, false, false}, LengthCase{0, true, false},
                                         LengthCase{0, false, true}, LengthCase{2, true, true}));

TEST_F(FrameTiming, FrameClearsSplitHitVblankAndScrollToggle) {
    Load("frame_cycle_slide");
    tc.PpuState.splitLine = 55;
    tc.PpuState.status = 0xC0;
    tc.PpuState.scrollToggle = 1;
    RunGenericFrame(tc);
    EXPECT_EQ(tc.PpuState.splitLine, 0);
    EXPECT_EQ(tc.PpuState.status, 0x00);
    EXPECT_EQ(tc.PpuState.scrollToggle, 0);
    EXPECT_EQ(tc.PpuState.scanline, 240);
}

TEST_F(FrameTiming, ClearVblankLeavesTheSpriteZeroHit) {
    Load("frame_cycle_slide");
    tc.PpuState.status = 0xC0;
    tc.PpuState.scrollToggle = 1;
    ClearVblank(tc);
    EXPECT_EQ(tc.PpuState.status, 0x40);
    EXPECT_EQ(tc.PpuState.scrollToggle, 0);
}

}  // namespace
