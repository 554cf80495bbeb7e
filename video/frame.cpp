// The generic frame runner: 262 lines of 114 CPU cycles, the picture drawn
// one line at a time just before the CPU runs that line. The picture unit and
// the CPU meet once per line, plus at one split point inside a line for the
// sprite-0 hit.
#include "video/frame.h"

#include "cpu/input.h"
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

// The one place where a mapper number picks its runner.
FrameRunner FrameRunnerFor(int mapper) {
    switch (mapper) {
        case 4: return RunMmc3Frame;
        case 5: return RunMmc5Frame;
        case 10: return RunMmc4Frame;
        case 16: case 17: return RunBandaiFrame;
        case 18: return RunJalecoFrame;
        case 19: return RunNamcoFrame;
        case 21: case 23: case 24: case 25: case 73: case 85: return RunVrcFrame;
        case 33: return RunMapper33Frame;
        case 67: case 69: return RunSunsoftFrame;
        default: return RunGenericFrame;  // mapper 20 included, until the disk system has its runner
    }
}
