// The adapter's frame: the disk timer raises an interrupt every 20 lines,
// counted across frames, and each taken interrupt moves the read position
// one byte on. The NMI comes at the start of the frame; the vertical-blank
// flag is up from the end of line 231 to the end of line 7.
#include "console/machine.h"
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

void RunDiskLineAfterSpriteZero(Console& c) {
    SpriteZeroAtLineStart(c);
    RunDiskLine(c);
}

}  // namespace

void RunDiskLine(Console& c) {
    DiskStateRecord& d = c.DiskState;
    d.diskLineCount = d.diskLineCount >= LineCountWrap - 1 ? 0 : d.diskLineCount + 1;
    // With I set the timer's turn is missed: nothing is queued.
    if (d.diskIrqEnabled && !(c.CpuState.p & FlagI) && d.diskLineCount % TimerLines == 0) {
        if (c.TraceLog.traceActive) TraceAppend(c, "\nirq\n");
        Irq(c);  // at the start of the line; its entry is not charged
        d.diskLineCarry = RunCycles(c, LineCycles - d.diskLineCarry);
        // After the line: the handler run in it reads the byte before.
        ++d.diskPosition;
    } else {
        d.diskLineCarry = RunCycles(c, LineCycles - d.diskLineCarry);
    }
}

void RunDiskFrame(Console& c) {
    c.PpuState.splitLine = 0;
    c.PpuState.scanline = FirstVblankLine;
    NmiWithFreshCarry(c, c.DiskState.diskLineCarry);
    RunLinesTo(c, FirstVblankLine + VblankLines, [&c] { RunDiskLine(c); });  // 240-261

    c.PpuState.scanline = 0;
    RunLinesTo(c, FirstShownLine, [&c] { RunDiskLineAfterSpriteZero(c); });  // 0-7, not drawn
    DropVblankBit(c);
    RunShownLines(c, [&c] { RunDiskLineAfterSpriteZero(c); });  // 8-231
    RaiseVblankFlag(c);
    RunLinesTo(c, PictureLines, [&c] { RunDiskLineAfterSpriteZero(c); });  // 232-239, not drawn
    FrameInterruptStep(c);
}
