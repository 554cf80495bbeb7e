// The steps every frame runner is built from: plain CPU lines, the block of
// shown picture lines, the vertical-blank flag with its NMI, the timed
// sprite-0 hit, the sound unit's frame interrupt and the counter steps that
// more than one board family shares. Each runner keeps its own cycle carry
// and passes it in.
#pragma once

#include <cstdint>

#include "console/machine.h"
#include "cpu/cpu.h"
#include "sound/apu.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/ppu.h"
#include "video/render.h"

namespace frame_steps {

constexpr int32_t LineCycles = 114;
// Interrupt entry costs the CPU 7 cycles; the runner charges them to its carry.
constexpr int32_t InterruptCycles = 7;
// Sprite-0 hits on the unshown lines 232-239 land mid-line whatever X is.
constexpr uint32_t LateLineHitPoint = 57;

constexpr int FirstShownLine = 8;
constexpr int FirstLateLine = 232;  // first unshown line below the picture
constexpr int PictureLines = 240;
constexpr int FirstVblankLine = 240;
constexpr int VblankLines = 22;  // 240-261 in a 262-line frame

inline void RunPlainLine(Console& c, int32_t& carry) { carry = RunCycles(c, LineCycles - carry); }

inline void RunPlainLines(Console& c, int32_t& carry, int count) {
    for (int i = 0; i < count; ++i) {
        RunPlainLine(c, carry);
        ++c.PpuState.scanline;
    }
}

// The vertical-blank flag rises and takes the sprite-0 hit down with it.
inline void RaiseVblankFlag(Console& c) {
    c.PpuState.status = static_cast<uint8_t>((c.PpuState.status | StatusVblank) & ~StatusSpriteZero);
}

// Only bit 7 drops; the $2005 toggle is kept, unlike ClearVblank.
inline void DropVblankBit(Console& c) { c.PpuState.status &= static_cast<uint8_t>(~StatusVblank); }

// One more instruction runs after the flag rises and before the NMI is
// taken; both it and the entry are charged to the next line.
inline void VblankFlagAndNmi(Console& c, int32_t& carry) {
    RaiseVblankFlag(c);
    if (NmiEnabled(c)) {
        carry += RunOneInstruction(c);
        Nmi(c);
        carry += InterruptCycles;
    }
}

// The NMI of the boards whose vertical-blank flag rises below the picture:
// its extra instruction is not charged, and the carry restarts at 7 whether
// or not the NMI was taken.
inline void NmiWithFreshCarry(Console& c, int32_t& carry) {
    if (NmiEnabled(c)) {
        RunOneInstruction(c);
        Nmi(c);
    }
    carry = InterruptCycles;
}

// The sound unit's frame interrupt; with it disabled, a deferred IRQ of any
// source is dropped here.
inline void FrameInterruptStep(Console& c) {
    if (c.ApuRegisters.frameIrqEnabled) {
        c.ApuRegisters.frameIrqFlag = ApuStatusFrameIrq;
        Irq(c);
    } else {
        c.CpuState.pendingIrq = 0;
        c.ApuRegisters.frameIrqFlag = 0;
    }
}

// The sprite-0 hit timed inside the line. On a hit line the CPU runs to the
// pixel's cycle, the flag rises, and the rest of a full line follows; the
// previous carry is not subtracted there. Pixels 0-255 map onto cycles 0-77.
// Below the picture the hit lands mid-line.
inline void SpriteZeroStepAndRun(Console& c, int32_t& carry) {
    if (!(c.PpuState.status & StatusSpriteZero) && QuerySpriteZero(c)) {
        if (c.PpuState.scanline < FirstLateLine) {
            const uint32_t point = (static_cast<uint32_t>(c.PpuState.spriteRam[3]) * 78) >> 8;
            carry = RunSplitWithSpriteZeroHit(c, &c.PpuState.status, point, LineCycles);
        } else {
            carry = RunSplitWithSpriteZeroHit(c, &c.PpuState.status, LateLineHitPoint,
                                              static_cast<uint32_t>(LineCycles - carry));
        }
    } else {
        RunPlainLine(c, carry);
    }
}

// Lines `scanline` up to `end` (exclusive), each running `line`.
template <class Line>
inline void RunLinesTo(Console& c, int end, Line line) {
    for (; c.PpuState.scanline < end; ++c.PpuState.scanline) line();
}

// Lines 8-231, the shown picture: each is drawn and converted into the frame
// surface (line 8 + r into row r) just before `line` runs the CPU for it.
template <class Line>
inline void RunShownLines(Console& c, Line line) {
    LockFrameSurface(c);
    for (; c.PpuState.scanline < FirstLateLine; ++c.PpuState.scanline) {
        DrawPictureLine(c);
        line();
    }
    PresentFrame(c);
}

// Where the vertical-blank flag falls in the picture part of a frame: as
// line 0 begins or after line 7; with ClearVblank (the $2005 toggle too) or
// bit 7 alone.
enum class FlagFall { ClearAtLine0, DropAtLine0, ClearAfterLine7, DropAfterLine7 };
// Whether it rises again below the shown picture, after line 231, taking the
// sprite-0 hit down with it.
enum class FlagRise { None, AfterLine231 };

struct NoStep {
    void operator()() const {}
};

// Picture lines 0-239: `early` runs lines 0-7, `shown` the shown lines
// 8-231, `late` lines 232-239; `endOfShown` runs between the shown picture
// and the flag's rise.
template <class Early, class Shown, class Late, class EndOfShown = NoStep>
inline void RunPictureLines(Console& c, FlagFall fall, FlagRise rise, Early early, Shown shown, Late late,
                            EndOfShown endOfShown = {}) {
    c.PpuState.scanline = 0;
    if (fall == FlagFall::ClearAtLine0) ClearVblank(c);
    if (fall == FlagFall::DropAtLine0) DropVblankBit(c);
    RunLinesTo(c, FirstShownLine, early);
    if (fall == FlagFall::ClearAfterLine7) ClearVblank(c);
    if (fall == FlagFall::DropAfterLine7) DropVblankBit(c);
    RunShownLines(c, shown);
    endOfShown();
    if (rise == FlagRise::AfterLine231) RaiseVblankFlag(c);
    RunLinesTo(c, PictureLines, late);
}

// Each runner's lines, its frame given its carry, are a function in this
// namespace beside the runner (the generic one in video/frame.cpp, a board
// family's in its family file in mappers/). They take the carry by reference
// and stay out of line, so the per-line code does not depend on where the
// runner keeps its carry; the runner passes the carry and does the
// per-frame resets.

// VRC and TC0190: the IRQ lands right after the line's first instruction.
constexpr uint32_t FirstInstructionIrqPoint = 0;

// The one-shot scanline counter of the MMC3 and the TC0190: clocked once per
// line while rendering is on; at 0 it disarms itself and raises the IRQ
// `point` cycles into the line. That line runs a whole 114 cycles without
// the old carry being subtracted, so the old carry goes on to the next line
// together with the new overshoot.
inline void SplitLineCounterStep(Console& c, int32_t& carry, uint32_t point) {
    if (c.MapperState.lineIrqEnabled && RenderingOn(c) && --c.MapperState.lineIrqCounter == 0) {
        c.MapperState.lineIrqEnabled = 0;
        carry += RunSplitWithIrq(c, point, LineCycles);
    } else {
        RunPlainLine(c, carry);
    }
}

// The CPU-cycle down-counters of Bandai and Sunsoft: 114 off per line; once
// negative the IRQ is raised `point` cycles into the line and the counter
// wraps by $FFFF, still enabled. The split line's own overshoot is dropped:
// the carry keeps its old value plus the entry's 7. Both runners also run
// some vertical-blank lines twice over ("double lines": two line budgets,
// the counter clocked once), so their frames are longer than 262 lines.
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

}  // namespace frame_steps
