// The generic frame runner: 262 lines of 114 CPU cycles, the picture drawn
// one line at a time just before the CPU runs that line. The picture unit and
// the CPU meet once per line, plus at one split point inside a line for the
// sprite-0 hit. Below it, the table of every runner.
#include "video/frame.h"

#include "cpu/input.h"
#include "mappers/board.h"
#include "mappers/mapper_state.h"
#include "video/frame_steps.h"
#include "console/machine.h"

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

void frame_steps::GenericFrameLines(Console& c, int32_t& carry) {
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

namespace {

// Board registers the runners reset as their frame begins: the MMC5's line
// compare and the Namco counter must be armed anew in every frame.
void Mmc5FrameStart(Console& c) { c.MapperState.mmc5.irqEnabled = 0; }

void NamcoFrameStart(Console& c) {
    c.MapperState.namco.irqEnabled = 0;
    c.MapperState.namco.irqCounter = 0;
}

struct FrameRunnerRow {
    void (*lines)(Console& c, int32_t& carry);
    int32_t LineCarryRecord::*carry;
    bool carryRestarts;              // the carry starts at 0 in every frame
    void (*frameStart)(Console& c);  // per-frame resets of board registers
};

enum RunnerIndex { Generic, Mmc3, Mmc5, Mmc4, Bandai, Jaleco, Namco, Vrc, Mapper33, Sunsoft, RunnerCount };

// Every runner, in RunnerIndex order: its lines, its carry, its per-frame
// resets.
const FrameRunnerRow FrameRunners[] = {
    {GenericFrameLines, &LineCarryRecord::generic, false, nullptr},
    {Mmc3FrameLines, &LineCarryRecord::mmc3, false, nullptr},
    {Mmc5FrameLines, &LineCarryRecord::mmc5, false, Mmc5FrameStart},
    {Mmc4FrameLines, &LineCarryRecord::mmc4, true, nullptr},
    {BandaiFrameLines, &LineCarryRecord::bandai, false, nullptr},
    {JalecoFrameLines, &LineCarryRecord::jaleco, false, nullptr},
    {NamcoFrameLines, &LineCarryRecord::namco, false, NamcoFrameStart},
    {VrcFrameLines, &LineCarryRecord::vrc, false, nullptr},
    {Mapper33FrameLines, &LineCarryRecord::mapper33, true, nullptr},
    {SunsoftFrameLines, &LineCarryRecord::sunsoft, false, nullptr},
};

static_assert(sizeof FrameRunners / sizeof FrameRunners[0] == RunnerCount);

inline void Run(Console& c, RunnerIndex index) {
    const FrameRunnerRow& row = FrameRunners[index];
    int32_t& carry = c.LineCarry.*row.carry;
    if (row.carryRestarts) carry = 0;
    if (row.frameStart) row.frameStart(c);
    row.lines(c, carry);
}

}  // namespace

void RunGenericFrame(Console& c) { Run(c, Generic); }
void RunMmc3Frame(Console& c) { Run(c, Mmc3); }
void RunMmc5Frame(Console& c) { Run(c, Mmc5); }
void RunMmc4Frame(Console& c) { Run(c, Mmc4); }
void RunBandaiFrame(Console& c) { Run(c, Bandai); }
void RunJalecoFrame(Console& c) { Run(c, Jaleco); }
void RunNamcoFrame(Console& c) { Run(c, Namco); }
void RunVrcFrame(Console& c) { Run(c, Vrc); }
void RunMapper33Frame(Console& c) { Run(c, Mapper33); }
void RunSunsoftFrame(Console& c) { Run(c, Sunsoft); }

FrameRunner FrameRunnerFor(int mapper) { return BoardFor(mapper).runFrame; }
