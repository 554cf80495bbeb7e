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

using namespace frame_steps;

int32_t mmc3LineCarry;
int32_t mmc5LineCarry;
int32_t mmc4LineCarry;
int32_t vrcLineCarry;
int32_t mapper33LineCarry;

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
inline void SplitLineCounterStep(int32_t& carry, uint32_t point) {
    if (MapperState.lineIrqEnabled && RenderingOn() && --MapperState.lineIrqCounter == 0) {
        MapperState.lineIrqEnabled = 0;
        carry += RunSplitWithIrq(point, LineCycles);
    } else {
        RunPlainLine(carry);
    }
}

// The VRC counter moves on every counted line whether or not anything is
// rendered. It fires at exactly 0 and runs on below it, so it fires again
// only once a latch, control or acknowledge write reloads it.
inline void VrcCounterStep() {
    // Wraps (modulo 2^32) rather than overflowing after some 38 hours of play
    // without a reload.
    if (MapperState.vrc.irqEnabled &&
        (MapperState.lineIrqCounter = static_cast<int32_t>(static_cast<uint32_t>(MapperState.lineIrqCounter) - 1)) == 0) {
        MapperState.lineIrqEnabled = 0;  // the VRC enable itself stays set
        vrcLineCarry += RunSplitWithIrq(FirstInstructionIrqPoint, LineCycles);
    } else {
        RunPlainLine(vrcLineCarry);
    }
}

// The MMC5 compares the picture line with its target; the enable stays set
// when the IRQ fires, and no entry cycles are charged.
inline void Mmc5CompareStep() {
    if (MapperState.mmc5.irqEnabled && PpuState.scanline == MapperState.mmc5.irqLine) Irq();
    RunPlainLine(mmc5LineCarry);
}

}  // namespace

// 6 lines, flag + NMI, 16 lines; the split position is dropped at line 0.
void RunMmc3Frame() {
    PpuState.scanline = FirstVblankLine;
    RunPlainLines(mmc3LineCarry, 6);  // 240-245
    VblankFlagAndNmi(mmc3LineCarry);
    RunPlainLines(mmc3LineCarry, 16);  // 246-261

    PpuState.scanline = 0;
    PpuState.splitLine = 0;
    const auto unshownLine = [] {
        SpriteZeroAtLineStart();
        SplitLineCounterStep(mmc3LineCarry, Mmc3UnshownIrqPoint);
    };
    RunLinesTo(FirstShownLine, unshownLine);
    ClearVblank();
    RunShownLines([] {
        SpriteZeroAtLineStart();
        SplitLineCounterStep(mmc3LineCarry, Mmc3ShownIrqPoint);
    });
    RunLinesTo(PictureLines, unshownLine);

    FrameInterruptStep();
}

// The TC0190 counts lines 0-231 only; the carry starts at 0 in every frame
// and the vertical-blank flag drops as line 0 begins.
void RunMapper33Frame() {
    mapper33LineCarry = 0;
    PpuState.scanline = FirstVblankLine;
    RunPlainLines(mapper33LineCarry, 6);  // 240-245
    VblankFlagAndNmi(mapper33LineCarry);
    RunPlainLines(mapper33LineCarry, 16);  // 246-261

    PpuState.scanline = 0;
    PpuState.splitLine = 0;
    ClearVblank();
    const auto countedLine = [] {
        SpriteZeroAtLineStart();
        SplitLineCounterStep(mapper33LineCarry, FirstInstructionIrqPoint);
    };
    RunLinesTo(FirstShownLine, countedLine);
    RunShownLines(countedLine);
    RunLinesTo(PictureLines, [] {
        SpriteZeroAtLineStart();
        RunPlainLine(mapper33LineCarry);
    });

    FrameInterruptStep();
}

// The vertical-blank flag and the NMI come as late as the board's last
// acknowledge asks: 22 - n plain lines, flag + NMI, then n lines counted
// before the picture (n = vrcVblankIrqLines: 20, 15 or 22). The NMI's
// entry is not charged.
void RunVrcFrame() {
    PpuState.scanline = FirstVblankLine;
    RunPlainLines(vrcLineCarry, VblankLines - MapperState.vrc.vblankIrqLines);
    RaiseVblankFlag();
    if (NmiEnabled()) {
        vrcLineCarry += RunOneInstruction();
        Nmi();
    }
    RunLinesTo(FirstVblankLine + VblankLines, VrcCounterStep);

    PpuState.scanline = 0;
    PpuState.splitLine = 0;
    const auto countedLine = [] {
        SpriteZeroAtLineStart();
        VrcCounterStep();
    };
    RunLinesTo(FirstShownLine, countedLine);
    ClearVblank();
    RunShownLines(countedLine);
    RunLinesTo(PictureLines, countedLine);

    FrameInterruptStep();
}

// No counter. The carry starts at 0 in every frame. The unshown lines draw
// only their background, so the pattern latches see its tiles there; the
// sprite-0 hit is timed inside the line as in the generic frame, but not on
// lines 0-7. The flag's fall leaves the $2005 toggle alone.
void RunMmc4Frame() {
    mmc4LineCarry = 0;
    PpuState.splitLine = 0;
    PpuState.scanline = FirstVblankLine;
    RunPlainLines(mmc4LineCarry, 6);  // 240-245
    // Both latches fall back to $FD; the pattern windows are not repointed.
    MapperState.latches.latch0 = 0;
    MapperState.latches.latch1 = 0;
    VblankFlagAndNmi(mmc4LineCarry);
    RunPlainLines(mmc4LineCarry, 16);  // 246-261

    PpuState.scanline = 0;
    RunLinesTo(FirstShownLine, [] {
        RenderBackgroundLine();
        RunPlainLine(mmc4LineCarry);
    });
    DropVblankBit();
    RunShownLines([] { SpriteZeroStepAndRun(mmc4LineCarry); });
    RunLinesTo(PictureLines, [] {
        RenderBackgroundLine();
        SpriteZeroStepAndRun(mmc4LineCarry);
    });

    FrameInterruptStep();
}

// The NMI comes first, at line 240, and the flag only rises below the shown
// picture (it is up from line 232 to line 7). The game must enable the line
// compare anew in every frame.
void RunMmc5Frame() {
    PpuState.splitLine = 0;
    PpuState.scanline = FirstVblankLine;
    MapperState.mmc5.irqEnabled = 0;
    NmiWithFreshCarry(mmc5LineCarry);
    RunPlainLines(mmc5LineCarry, VblankLines);  // 240-261, not compared

    PpuState.scanline = 0;
    const auto line = [] {
        SpriteZeroAtLineStart();
        Mmc5CompareStep();
    };
    RunLinesTo(FirstShownLine, line);
    DropVblankBit();
    RunShownLines(line);
    RaiseVblankFlag();
    RunLinesTo(PictureLines, line);

    FrameInterruptStep();
}
