// Frame runners of the boards whose IRQ counters count CPU cycles, 114 per
// line: Bandai FCG and FFE F8, Sunsoft-3 and FME-7, Jaleco SS88006 and
// Namco 106. Bandai and Sunsoft run some vertical-blank lines twice over
// ("double lines": two line budgets, the counter clocked once), so their
// frames are longer than 262 lines. Lines 0-7 and 232-239 are not drawn and
// the sprite-0 hit is set at the start of a line.
#include "mappers/mapper_state.h"
#include "video/frame.h"
#include "video/frame_steps.h"
#include "console/machine.h"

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
inline void CycleCounterStep(Console& c, int32_t& counter, int32_t enabled, int32_t& carry, uint32_t point) {
    if (enabled) {
        counter -= LineCycles;
        if (counter < 0) {
            carry += InterruptCycles;
            RunSplitWithIrq(c, point, LineCycles);
            counter += 0xFFFF;
            return;
        }
    }
    RunPlainLine(c, carry);
}

inline void BandaiCounterStep(Console& c, int32_t& carry) {
    CycleCounterStep(c, c.MapperState.bandai.irqCounter, c.MapperState.bandai.irqEnabled, carry, BandaiIrqPoint);
}

inline void SunsoftCounterStep(Console& c, int32_t& carry, uint32_t point) {
    CycleCounterStep(c, c.MapperState.sunsoft.irqCounter, c.MapperState.sunsoft.irqEnabled, carry, point);
}

// Once negative: the IRQ at the start of the line, no entry cycles charged,
// and after the line the counter restarts from $FFFF, still enabled.
inline void JalecoCounterStep(Console& c, int32_t& carry) {
    if (c.MapperState.jaleco.irqEnabled) {
        c.MapperState.jaleco.irqCounter -= LineCycles;
        if (c.MapperState.jaleco.irqCounter < 0) {
            Irq(c);
            RunPlainLine(c, carry);
            c.MapperState.jaleco.irqCounter = 0xFFFF;
            return;
        }
    }
    RunPlainLine(c, carry);
}

// The Namco counter counts up; past $FFFF it stops at $FFFF and disarms, and
// the IRQ comes at the end of a whole 114-cycle line whose overshoot is
// dropped: the carry stays as it was.
inline void NamcoCounterStep(Console& c, int32_t& carry) {
    if (c.MapperState.namco.irqEnabled) {
        c.MapperState.namco.irqCounter += LineCycles;
        if (c.MapperState.namco.irqCounter > 0xFFFF) {
            c.MapperState.namco.irqEnabled = 0;
            c.MapperState.namco.irqCounter = 0xFFFF;
            RunSplitWithIrq(c, LineCycles, LineCycles);
            return;
        }
    }
    RunPlainLine(c, carry);
}

}  // namespace

// 4 lines, flag + NMI, 21 double lines: 265 lines in 286 line budgets.
void frame_steps::BandaiFrameLines(Console& c, int32_t& carry) {
    c.PpuState.splitLine = 0;
    c.PpuState.scanline = FirstVblankLine;
    RunLinesTo(c, FirstVblankLine + 4, [&] { BandaiCounterStep(c, carry); });  // 240-243
    VblankFlagAndNmi(c, carry);
    RunLinesTo(c, FirstVblankLine + 25, [&] {  // 244-264, double
        RunPlainLine(c, carry);
        BandaiCounterStep(c, carry);
    });

    const auto line = [&] {
        SpriteZeroAtLineStart(c);
        BandaiCounterStep(c, carry);
    };
    RunPictureLines(c, FlagFall::ClearAfterLine7, FlagRise::None, line, line, line);
    FrameInterruptStep(c);
}

// The NMI first, then 20 double lines: 260 lines in 280 line budgets. The
// flag rises below the shown picture. When the NMI is taken its instruction
// and the old carry give way to the entry's 7.
void frame_steps::SunsoftFrameLines(Console& c, int32_t& carry) {
    c.PpuState.splitLine = 0;
    c.PpuState.scanline = FirstVblankLine;
    if (NmiEnabled(c)) {
        RunOneInstruction(c);
        Nmi(c);
        carry = InterruptCycles;
    }
    RunLinesTo(c, FirstVblankLine + 20, [&] {  // 240-259, double
        RunPlainLine(c, carry);
        SunsoftCounterStep(c, carry, SunsoftIrqPoint);
    });

    const auto line = [&] {
        SpriteZeroAtLineStart(c);
        SunsoftCounterStep(c, carry, SunsoftIrqPoint);
    };
    RunPictureLines(c, FlagFall::ClearAfterLine7, FlagRise::AfterLine231, line, line, [&] {
        SpriteZeroAtLineStart(c);
        SunsoftCounterStep(c, carry, SunsoftLateIrqPoint);
    });
    FrameInterruptStep(c);
}

// 4 lines, NMI, 20 lines: 264 lines. The flag is up from line 232 to line 7
// and is not raised for the NMI.
void frame_steps::JalecoFrameLines(Console& c, int32_t& carry) {
    c.PpuState.splitLine = 0;
    c.PpuState.scanline = FirstVblankLine;
    RunLinesTo(c, FirstVblankLine + 4, [&] { JalecoCounterStep(c, carry); });  // 240-243
    NmiWithFreshCarry(c, carry);
    RunLinesTo(c, FirstVblankLine + 24, [&] { JalecoCounterStep(c, carry); });  // 244-263

    const auto line = [&] {
        SpriteZeroAtLineStart(c);
        JalecoCounterStep(c, carry);
    };
    RunPictureLines(c, FlagFall::DropAfterLine7, FlagRise::AfterLine231, line, line, line);
    FrameInterruptStep(c);
}

// A counter still armed when the shown picture ends fires there. The flag
// drops as line 0 begins and rises, alone, after line 231; the sprite-0 hit
// is cleared only after line 239.
void frame_steps::NamcoFrameLines(Console& c, int32_t& carry) {
    c.PpuState.splitLine = 0;
    c.PpuState.scanline = FirstVblankLine;
    NmiWithFreshCarry(c, carry);
    RunLinesTo(c, FirstVblankLine + VblankLines, [&] { NamcoCounterStep(c, carry); });  // 240-261

    const auto line = [&] {
        SpriteZeroAtLineStart(c);
        NamcoCounterStep(c, carry);
    };
    RunPictureLines(c, FlagFall::DropAtLine0, FlagRise::None, line, line, line, [&c] {
        if (c.MapperState.namco.irqEnabled) {
            Irq(c);
            c.MapperState.namco.irqEnabled = 0;
            c.MapperState.namco.irqCounter = 0;
        }
        c.PpuState.status |= StatusVblank;
    });
    c.PpuState.status &= static_cast<uint8_t>(~StatusSpriteZero);
    FrameInterruptStep(c);
}
