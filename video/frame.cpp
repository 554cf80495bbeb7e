// The generic frame runner: 262 lines of 114 CPU cycles, the picture drawn
// one line at a time just before the CPU runs that line. The picture unit and
// the CPU meet once per line, plus at one split point inside a line for the
// sprite-0 hit.
#include "video/frame.h"

#include "cpu/input.h"
#include "mappers/board.h"
#include "mappers/mapper_state.h"
#include "video/frame_steps.h"

using namespace frame_steps;

int32_t lineCarry;

namespace {

// Debugging key: while I is held the scanline counter is disarmed on every
// picture line, so its interrupt never fires.
inline void IKeyTest() {
    if (InputState.keys[ScanCode::I]) MapperState.lineIrqEnabled = 0;
}

// The counter is clocked on picture lines while rendering is on; the board's
// handler reloads and re-enables it.
inline void LineIrqStep() {
    if (MapperState.lineIrqEnabled && RenderingOn()) {
        if (--MapperState.lineIrqCounter == 0) {
            MapperState.lineIrqEnabled = 0;
            lineCarry += InterruptCycles;
            Irq();  // at the start of the line, before its CPU run
        }
    }
}

// Lines 0-7 and 232-239 are drawn into the line buffer, never shown, so that
// sprite-0 hits can happen there.
inline void RenderUnshownLine() {
    RenderBackgroundLine();
    if (PpuState.control2 & MaskSprites) RenderSpriteLine();
}

}  // namespace

void ClearVblank() {
    PpuState.status &= static_cast<uint8_t>(~StatusVblank);
    PpuState.scrollToggle = 0;
}

void SpriteZeroAtLineStart() {
    if (!(PpuState.status & StatusSpriteZero) && QuerySpriteZero()) PpuState.status |= StatusSpriteZero;
}

void RunGenericFrame() {
    PpuState.splitLine = 0;
    PpuState.scanline = FirstVblankLine;
    FrameInterruptStep();

    RunPlainLines(lineCarry, 6);  // 240-245
    VblankFlagAndNmi(lineCarry);
    RunPlainLines(lineCarry, 16);  // 246-261

    PpuState.scanline = 0;
    RunLinesTo(FirstShownLine, [] {
        IKeyTest();
        RenderUnshownLine();
        LineIrqStep();
        SpriteZeroStepAndRun(lineCarry);
    });

    ClearVblank();
    RunShownLines([] {
        IKeyTest();
        LineIrqStep();
        SpriteZeroStepAndRun(lineCarry);
    });

    RunLinesTo(PictureLines, [] {
        IKeyTest();
        LineIrqStep();
        RenderUnshownLine();
        SpriteZeroStepAndRun(lineCarry);
    });
}

FrameRunner FrameRunnerFor(int mapper) { return BoardFor(mapper).runFrame; }
