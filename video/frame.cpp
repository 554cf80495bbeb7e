// The generic frame runner: 262 lines of 114 CPU cycles, the picture drawn
// one line at a time just before the CPU runs that line. The picture unit and
// the CPU meet once per line, plus at one split point inside a line for the
// sprite-0 hit.
#include "video/frame.h"

#include "console/machine.h"
#include "cpu/input.h"
#include "mappers/board.h"
#include "mappers/mapper_state.h"
#include "video/frame_steps.h"

using namespace frame_steps;

namespace {

// Debugging key: while I is held the scanline counter is disarmed on every
// picture line, so its interrupt never fires.
inline void IKeyTest(Console& c) {
    if (c.InputState.keys[ScanCode::I]) c.MapperState.lineIrqEnabled = 0;
}

// The counter is clocked on picture lines while rendering is on; the board's
// handler reloads and re-enables it.
inline void LineIrqStep(Console& c, int32_t& carry) {
    if (c.MapperState.lineIrqEnabled && RenderingOn(c)) {
        if (--c.MapperState.lineIrqCounter == 0) {
            c.MapperState.lineIrqEnabled = 0;
            carry += InterruptCycles;
            Irq(c);  // at the start of the line, before its CPU run
        }
    }
}

// Lines 0-7 and 232-239 are drawn into the line buffer, never shown, so that
// sprite-0 hits can happen there.
inline void RenderUnshownLine(Console& c) {
    RenderBackgroundLine(c);
    if (c.PpuState.control2 & MaskSprites) RenderSpriteLine(c);
}

}  // namespace

void ClearVblank(Console& c) {
    c.PpuState.status &= static_cast<uint8_t>(~StatusVblank);
    c.PpuState.scrollToggle = 0;
}

void SpriteZeroAtLineStart(Console& c) {
    if (!(c.PpuState.status & StatusSpriteZero) && QuerySpriteZero(c)) c.PpuState.status |= StatusSpriteZero;
}

namespace frame_steps {

void GenericFrameLines(Console& c, int32_t& carry) {
    c.PpuState.splitLine = 0;
    c.PpuState.scanline = FirstVblankLine;
    FrameInterruptStep(c);

    RunPlainLines(c, carry, 6);  // 240-245
    VblankFlagAndNmi(c, carry);
    RunPlainLines(c, carry, 16);  // 246-261

    RunPictureLines(c, 
        FlagFall::ClearAfterLine7, FlagRise::None,
        [&] {
            IKeyTest(c);
            RenderUnshownLine(c);
            LineIrqStep(c, carry);
            SpriteZeroStepAndRun(c, carry);
        },
        [&] {
            IKeyTest(c);
            LineIrqStep(c, carry);
            SpriteZeroStepAndRun(c, carry);
        },
        [&] {
            IKeyTest(c);
            LineIrqStep(c, carry);
            RenderUnshownLine(c);
            SpriteZeroStepAndRun(c, carry);
        });
}

}  // namespace frame_steps

void RunGenericFrame(Console& c) { GenericFrameLines(c, c.LineCarry.generic); }

FrameRunner FrameRunnerFor(int mapper) { return BoardFor(mapper).runFrame; }
