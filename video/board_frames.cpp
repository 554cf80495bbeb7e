// Frame runners of the boards that count scanlines (MMC3, Taito TC0190, the
// Konami VRC family), compare them (MMC5), or only need the frame to reset
// their pattern latches (MMC4). Each is the generic frame with its own line
// arrangement, vertical-blank placement, cycle carry and counter step.
// Only the generic runner draws lines 0-7 and 232-239 in full; here they are
// not drawn (MMC4: background only), and the sprite-0 hit is set at the start
// of a line rather than timed inside it (MMC4 excepted).
#include "mappers/mapper_state.h"
#include "video/frame.h"
#include "video/frame_steps.h"
#include "console/machine.h"

using namespace frame_steps;

namespace {

// Where the MMC3's IRQ lands within the line, in CPU cycles: a little
// earlier on the shown lines than on the unshown ones.
constexpr uint32_t Mmc3ShownIrqPoint = 55;
constexpr uint32_t Mmc3UnshownIrqPoint = 60;
// VRC and TC0190: right after the line's first instruction.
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

// The VRC counter moves on every counted line whether or not anything is
// rendered. It fires at exactly 0 and runs on below it, so it fires again
// only once a latch, control or acknowledge write reloads it.
inline void VrcCounterStep(Console& c, int32_t& carry) {
    // Wraps (modulo 2^32) rather than overflowing after some 38 hours of play
    // without a reload.
    if (c.MapperState.vrc.irqEnabled &&
        (c.MapperState.lineIrqCounter = static_cast<int32_t>(static_cast<uint32_t>(c.MapperState.lineIrqCounter) - 1)) == 0) {
        c.MapperState.lineIrqEnabled = 0;  // the VRC enable itself stays set
        carry += RunSplitWithIrq(c, FirstInstructionIrqPoint, LineCycles);
    } else {
        RunPlainLine(c, carry);
    }
}

// The MMC5 compares the picture line with its target; the enable stays set
// when the IRQ fires, and no entry cycles are charged.
inline void Mmc5CompareStep(Console& c, int32_t& carry) {
    if (c.MapperState.mmc5.irqEnabled && c.PpuState.scanline == c.MapperState.mmc5.irqLine) Irq(c);
    RunPlainLine(c, carry);
}

}  // namespace

// 6 lines, flag + NMI, 16 lines; the split position is dropped at line 0.
void frame_steps::Mmc3FrameLines(Console& c, int32_t& carry) {
    c.PpuState.scanline = FirstVblankLine;
    RunPlainLines(c, carry, 6);  // 240-245
    VblankFlagAndNmi(c, carry);
    RunPlainLines(c, carry, 16);  // 246-261

    c.PpuState.splitLine = 0;
    const auto unshownLine = [&] {
        SpriteZeroAtLineStart(c);
        SplitLineCounterStep(c, carry, Mmc3UnshownIrqPoint);
    };
    RunPictureLines(c, FlagFall::ClearAfterLine7, FlagRise::None, unshownLine,
                    [&] {
                        SpriteZeroAtLineStart(c);
                        SplitLineCounterStep(c, carry, Mmc3ShownIrqPoint);
                    },
                    unshownLine);
    FrameInterruptStep(c);
}

// The TC0190 counts lines 0-231 only; the vertical-blank flag drops as line
// 0 begins.
void frame_steps::Mapper33FrameLines(Console& c, int32_t& carry) {
    c.PpuState.scanline = FirstVblankLine;
    RunPlainLines(c, carry, 6);  // 240-245
    VblankFlagAndNmi(c, carry);
    RunPlainLines(c, carry, 16);  // 246-261

    c.PpuState.splitLine = 0;
    const auto countedLine = [&] {
        SpriteZeroAtLineStart(c);
        SplitLineCounterStep(c, carry, FirstInstructionIrqPoint);
    };
    RunPictureLines(c, FlagFall::ClearAtLine0, FlagRise::None, countedLine, countedLine, [&] {
        SpriteZeroAtLineStart(c);
        RunPlainLine(c, carry);
    });
    FrameInterruptStep(c);
}

// The vertical-blank flag and the NMI come as late as the board's last
// acknowledge asks: 22 - n plain lines, flag + NMI, then n lines counted
// before the picture (n = vblankIrqLines: 20, 15 or 22). The NMI's entry is
// not charged.
void frame_steps::VrcFrameLines(Console& c, int32_t& carry) {
    c.PpuState.scanline = FirstVblankLine;
    RunPlainLines(c, carry, VblankLines - c.MapperState.vrc.vblankIrqLines);
    RaiseVblankFlag(c);
    if (NmiEnabled(c)) {
        carry += RunOneInstruction(c);
        Nmi(c);
    }
    RunLinesTo(c, FirstVblankLine + VblankLines, [&] { VrcCounterStep(c, carry); });

    c.PpuState.splitLine = 0;
    const auto countedLine = [&] {
        SpriteZeroAtLineStart(c);
        VrcCounterStep(c, carry);
    };
    RunPictureLines(c, FlagFall::ClearAfterLine7, FlagRise::None, countedLine, countedLine, countedLine);
    FrameInterruptStep(c);
}

// No counter. The unshown lines draw only their background, so the pattern
// latches see its tiles there; the sprite-0 hit is timed inside the line as
// in the generic frame, but not on lines 0-7. The flag's fall leaves the
// $2005 toggle alone.
void frame_steps::Mmc4FrameLines(Console& c, int32_t& carry) {
    c.PpuState.splitLine = 0;
    c.PpuState.scanline = FirstVblankLine;
    RunPlainLines(c, carry, 6);  // 240-245
    // Both latches fall back to $FD; the pattern windows are not repointed.
    c.MapperState.latches.latch0 = 0;
    c.MapperState.latches.latch1 = 0;
    VblankFlagAndNmi(c, carry);
    RunPlainLines(c, carry, 16);  // 246-261

    RunPictureLines(c, 
        FlagFall::DropAfterLine7, FlagRise::None,
        [&] {
            RenderBackgroundLine(c);
            RunPlainLine(c, carry);
        },
        [&] { SpriteZeroStepAndRun(c, carry); },
        [&] {
            RenderBackgroundLine(c);
            SpriteZeroStepAndRun(c, carry);
        });
    FrameInterruptStep(c);
}

// The NMI comes first, at line 240, and the flag only rises below the shown
// picture (it is up from line 232 to line 7).
void frame_steps::Mmc5FrameLines(Console& c, int32_t& carry) {
    c.PpuState.splitLine = 0;
    c.PpuState.scanline = FirstVblankLine;
    NmiWithFreshCarry(c, carry);
    RunPlainLines(c, carry, VblankLines);  // 240-261, not compared

    const auto line = [&] {
        SpriteZeroAtLineStart(c);
        Mmc5CompareStep(c, carry);
    };
    RunPictureLines(c, FlagFall::DropAfterLine7, FlagRise::AfterLine231, line, line, line);
    FrameInterruptStep(c);
}
