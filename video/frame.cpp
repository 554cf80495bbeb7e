// The generic frame runner: 262 lines of 114 CPU cycles, the picture drawn
// one line at a time just before the CPU runs that line. The picture unit and
// the CPU meet once per line, plus at one split point inside a line for the
// sprite-0 hit. Below it, the table of every runner.
#include "video/frame.h"

#include "cpu/input.h"
#include "mappers/board.h"
#include "mappers/mapper_state.h"
#include "video/frame_steps.h"

using namespace frame_steps;

LineCarryRecord LineCarry;

namespace {

// Debugging key: while I is held the scanline counter is disarmed on every
// picture line, so its interrupt never fires.
inline void IKeyTest() {
    if (InputState.keys[ScanCode::I]) MapperState.lineIrqEnabled = 0;
}

// The counter is clocked on picture lines while rendering is on; the board's
// handler reloads and re-enables it.
inline void LineIrqStep(int32_t& carry) {
    if (MapperState.lineIrqEnabled && RenderingOn()) {
        if (--MapperState.lineIrqCounter == 0) {
            MapperState.lineIrqEnabled = 0;
            carry += InterruptCycles;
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

void frame_steps::GenericFrameLines(int32_t& carry) {
    PpuState.splitLine = 0;
    PpuState.scanline = FirstVblankLine;
    FrameInterruptStep();

    RunPlainLines(carry, 6);  // 240-245
    VblankFlagAndNmi(carry);
    RunPlainLines(carry, 16);  // 246-261

    RunPictureLines(
        FlagFall::ClearAfterLine7, FlagRise::None,
        [&] {
            IKeyTest();
            RenderUnshownLine();
            LineIrqStep(carry);
            SpriteZeroStepAndRun(carry);
        },
        [&] {
            IKeyTest();
            LineIrqStep(carry);
            SpriteZeroStepAndRun(carry);
        },
        [&] {
            IKeyTest();
            LineIrqStep(carry);
            RenderUnshownLine();
            SpriteZeroStepAndRun(carry);
        });
}

namespace {

// Board registers the runners reset as their frame begins: the MMC5's line
// compare and the Namco counter must be armed anew in every frame.
void Mmc5FrameStart() { MapperState.mmc5.irqEnabled = 0; }

void NamcoFrameStart() {
    MapperState.namco.irqEnabled = 0;
    MapperState.namco.irqCounter = 0;
}

struct FrameRunnerRow {
    void (*lines)(int32_t& carry);
    int32_t* carry;
    bool carryRestarts;     // the carry starts at 0 in every frame
    void (*frameStart)();   // per-frame resets of board registers
};

enum RunnerIndex { Generic, Mmc3, Mmc5, Mmc4, Bandai, Jaleco, Namco, Vrc, Mapper33, Sunsoft, RunnerCount };

// Every runner, in RunnerIndex order: its lines, its carry, its per-frame
// resets.
const FrameRunnerRow FrameRunners[] = {
    {GenericFrameLines, &LineCarry.generic, false, nullptr},
    {Mmc3FrameLines, &LineCarry.mmc3, false, nullptr},
    {Mmc5FrameLines, &LineCarry.mmc5, false, Mmc5FrameStart},
    {Mmc4FrameLines, &LineCarry.mmc4, true, nullptr},
    {BandaiFrameLines, &LineCarry.bandai, false, nullptr},
    {JalecoFrameLines, &LineCarry.jaleco, false, nullptr},
    {NamcoFrameLines, &LineCarry.namco, false, NamcoFrameStart},
    {VrcFrameLines, &LineCarry.vrc, false, nullptr},
    {Mapper33FrameLines, &LineCarry.mapper33, true, nullptr},
    {SunsoftFrameLines, &LineCarry.sunsoft, false, nullptr},
};

static_assert(sizeof FrameRunners / sizeof FrameRunners[0] == RunnerCount);

inline void Run(RunnerIndex index) {
    const FrameRunnerRow& row = FrameRunners[index];
    if (row.carryRestarts) *row.carry = 0;
    if (row.frameStart) row.frameStart();
    row.lines(*row.carry);
}

}  // namespace

void RunGenericFrame() { Run(Generic); }
void RunMmc3Frame() { Run(Mmc3); }
void RunMmc5Frame() { Run(Mmc5); }
void RunMmc4Frame() { Run(Mmc4); }
void RunBandaiFrame() { Run(Bandai); }
void RunJalecoFrame() { Run(Jaleco); }
void RunNamcoFrame() { Run(Namco); }
void RunVrcFrame() { Run(Vrc); }
void RunMapper33Frame() { Run(Mapper33); }
void RunSunsoftFrame() { Run(Sunsoft); }

FrameRunner FrameRunnerFor(int mapper) { return BoardFor(mapper).runFrame; }
