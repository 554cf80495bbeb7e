// The adapter's frame: the disk timer raises an interrupt every 20 lines,
// counted across frames, and each taken interrupt moves the read position
// one byte on. The NMI comes at the start of the frame; the vertical-blank
// flag is up from the end of line 231 to the end of line 7.
#include "cpu/cpu.h"
#include "disk/disk.h"
#include "trace/trace.h"
#include "video/frame.h"
#include "video/frame_steps.h"

using namespace frame_steps;

namespace {

constexpr int32_t TimerLines = 20;
// The line count wraps at a multiple of the timer period, long before it
// could overflow, so the rhythm runs on unbroken.
constexpr int32_t LineCountWrap = TimerLines * 100'000'000;

void RunDiskLineAfterSpriteZero() {
    SpriteZeroAtLineStart();
    RunDiskLine();
}

}  // namespace

void RunDiskLine() {
    DiskStateRecord& d = DiskState;
    d.diskLineCount = d.diskLineCount >= LineCountWrap - 1 ? 0 : d.diskLineCount + 1;
    // With I set the timer's turn is missed: nothing is queued.
    if (d.diskIrqEnabled && !(CpuState.p & FlagI) && d.diskLineCount % TimerLines == 0) {
        if (TraceLog.traceActive) TraceAppend("\nirq\n");
        Irq();  // at the start of the line; its entry is not charged
        d.diskLineCarry = RunCycles(LineCycles - d.diskLineCarry);
        // After the line: the handler run in it reads the byte before.
        ++d.diskPosition;
    } else {
        d.diskLineCarry = RunCycles(LineCycles - d.diskLineCarry);
    }
}

void RunDiskFrame() {
    PpuState.splitLine = 0;
    PpuState.scanline = FirstVblankLine;
    NmiWithFreshCarry(DiskState.diskLineCarry);
    RunLinesTo(FirstVblankLine + VblankLines, RunDiskLine);  // 240-261

    PpuState.scanline = 0;
    RunLinesTo(FirstShownLine, RunDiskLineAfterSpriteZero);  // 0-7, not drawn
    DropVblankBit();
    RunShownLines(RunDiskLineAfterSpriteZero);  // 8-231
    RaiseVblankFlag();
    RunLinesTo(PictureLines, RunDiskLineAfterSpriteZero);  // 232-239, not drawn
    FrameInterruptStep();
}
