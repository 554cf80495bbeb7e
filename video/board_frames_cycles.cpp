// Frame runners of the boards whose IRQ counters count CPU cycles, 114 per
// line: Bandai FCG and FFE F8, Sunsoft-3 and FME-7, Jaleco SS88006 and
// Namco 106. Bandai and Sunsoft run some vertical-blank lines twice over
// ("double lines": two line budgets, the counter clocked once), so their
// frames are longer than 262 lines. Lines 0-7 and 232-239 are not drawn and
// the sprite-0 hit is set at the start of a line.
#include "mappers/mapper_state.h"
#include "video/frame.h"
#include "video/frame_steps.h"

using namespace frame_steps;

namespace {

// Where the IRQ lands within the line, in CPU cycles.
constexpr uint32_t BandaiIrqPoint = 60;
constexpr uint32_t SunsoftIrqPoint = 80;
constexpr uint32_t SunsoftLateIrqPoint = 0;  // lines 232-239: after the first instruction

// The down-counters of Bandai and Sunsoft: 114 off per line; once negative
// the IRQ is raised `point` cycles into the line and the counter wraps by
// $FFFF, still enabled. The split line's own overshoot is dropped: the carry
// keeps its old value plus the entry's 7.
inline void CycleCounterStep(int32_t& counter, int32_t enabled, int32_t& carry, uint32_t point) {
    if (enabled) {
        counter -= LineCycles;
        if (counter < 0) {
            carry += InterruptCycles;
            RunSplitWithIrq(point, LineCycles);
            counter += 0xFFFF;
            return;
        }
    }
    RunPlainLine(carry);
}

inline void BandaiCounterStep(int32_t& carry) {
    CycleCounterStep(MapperState.bandai.irqCounter, MapperState.bandai.irqEnabled, carry, BandaiIrqPoint);
}

inline void SunsoftCounterStep(int32_t& carry, uint32_t point) {
    CycleCounterStep(MapperState.sunsoft.irqCounter, MapperState.sunsoft.irqEnabled, carry, point);
}

// Once negative: the IRQ at the start of the line, no entry cycles charged,
// and after the line the counter restarts from $FFFF, still enabled.
inline void JalecoCounterStep(int32_t& carry) {
    if (MapperState.jaleco.irqEnabled) {
        MapperState.jaleco.irqCounter -= LineCycles;
        if (MapperState.jaleco.irqCounter < 0) {
            Irq();
            RunPlainLine(carry);
            MapperState.jaleco.irqCounter = 0xFFFF;
            return;
        }
    }
    RunPlainLine(carry);
}

// The Namco counter counts up; past $FFFF it stops at $FFFF and disarms, and
// the IRQ comes at the end of a whole 114-cycle line whose overshoot is
// dropped: the carry stays as it was.
inline void NamcoCounterStep(int32_t& carry) {
    if (MapperState.namco.irqEnabled) {
        MapperState.namco.irqCounter += LineCycles;
        if (MapperState.namco.irqCounter > 0xFFFF) {
            MapperState.namco.irqEnabled = 0;
            MapperState.namco.irqCounter = 0xFFFF;
            RunSplitWithIrq(LineCycles, LineCycles);
            return;
        }
    }
    RunPlainLine(carry);
}

}  // namespace

// 4 lines, flag + NMI, 21 double lines: 265 lines in 286 line budgets.
void frame_steps::BandaiFrameLines(int32_t& carry) {
    PpuState.splitLine = 0;
    PpuState.scanline = FirstVblankLine;
    RunLinesTo(FirstVblankLine + 4, [&] { BandaiCounterStep(carry); });  // 240-243
    VblankFlagAndNmi(carry);
    RunLinesTo(FirstVblankLine + 25, [&] {  // 244-264, double
        RunPlainLine(carry);
        BandaiCounterStep(carry);
    });

    const auto line = [&] {
        SpriteZeroAtLineStart();
        BandaiCounterStep(carry);
    };
    RunPictureLines(FlagFall::ClearAfterLine7, FlagRise::None, line, line, line);
    FrameInterruptStep();
}

// The NMI first, then 20 double lines: 260 lines in 280 line budgets. The
// flag rises below the shown picture. When the NMI is taken its instruction
// and the old carry give way to the entry's 7.
void frame_steps::SunsoftFrameLines(int32_t& carry) {
    PpuState.splitLine = 0;
    PpuState.scanline = FirstVblankLine;
    if (NmiEnabled()) {
        RunOneInstruction();
        Nmi();
        carry = InterruptCycles;
    }
    RunLinesTo(FirstVblankLine + 20, [&] {  // 240-259, double
        RunPlainLine(carry);
        SunsoftCounterStep(carry, SunsoftIrqPoint);
    });

    const auto line = [&] {
        SpriteZeroAtLineStart();
        SunsoftCounterStep(carry, SunsoftIrqPoint);
    };
    RunPictureLines(FlagFall::ClearAfterLine7, FlagRise::AfterLine231, line, line, [&] {
        SpriteZeroAtLineStart();
        SunsoftCounterStep(carry, SunsoftLateIrqPoint);
    });
    FrameInterruptStep();
}

// 4 lines, NMI, 20 lines: 264 lines. The flag is up from line 232 to line 7
// and is not raised for the NMI.
void frame_steps::JalecoFrameLines(int32_t& carry) {
    PpuState.splitLine = 0;
    PpuState.scanline = FirstVblankLine;
    RunLinesTo(FirstVblankLine + 4, [&] { JalecoCounterStep(carry); });  // 240-243
    NmiWithFreshCarry(carry);
    RunLinesTo(FirstVblankLine + 24, [&] { JalecoCounterStep(carry); });  // 244-263

    const auto line = [&] {
        SpriteZeroAtLineStart();
        JalecoCounterStep(carry);
    };
    RunPictureLines(FlagFall::DropAfterLine7, FlagRise::AfterLine231, line, line, line);
    FrameInterruptStep();
}

// A counter still armed when the shown picture ends fires there. The flag
// drops as line 0 begins and rises, alone, after line 231; the sprite-0 hit
// is cleared only after line 239.
void frame_steps::NamcoFrameLines(int32_t& carry) {
    PpuState.splitLine = 0;
    PpuState.scanline = FirstVblankLine;
    NmiWithFreshCarry(carry);
    RunLinesTo(FirstVblankLine + VblankLines, [&] { NamcoCounterStep(carry); });  // 240-261

    const auto line = [&] {
        SpriteZeroAtLineStart();
        NamcoCounterStep(carry);
    };
    RunPictureLines(FlagFall::DropAtLine0, FlagRise::None, line, line, line, [] {
        if (MapperState.namco.irqEnabled) {
            Irq();
            MapperState.namco.irqEnabled = 0;
            MapperState.namco.irqCounter = 0;
        }
        PpuState.status |= StatusVblank;
    });
    PpuState.status &= static_cast<uint8_t>(~StatusSpriteZero);
    FrameInterruptStep();
}
