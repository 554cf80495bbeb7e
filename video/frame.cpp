// The generic frame runner: 262 lines of 114 CPU cycles, the picture drawn
// one line at a time just before the CPU runs that line. The picture unit and
// the CPU meet once per line, plus at one split point inside a line for the
// sprite-0 hit.
#include "video/frame.h"

#include "cpu/cpu.h"
#include "mappers/mapper_state.h"
#include "shell/input.h"
#include "sound/apu.h"
#include "video/display.h"
#include "video/ppu.h"
#include "video/render.h"

int32_t lineCarry;

namespace {

constexpr int32_t LineCycles = 114;
// Interrupt entry costs the CPU 7 cycles; the runner charges them to its carry.
constexpr int32_t InterruptCycles = 7;
// Sprite-0 hits on the unshown lines 232-239 land mid-line whatever X is.
constexpr uint32_t LateLineHitPoint = 57;

// $2000 PPUCTRL bit 7: NMI at the start of vertical blank.
constexpr uint8_t CtrlNmi = 0x80;
// $2001 PPUMASK
constexpr uint8_t MaskSprites = 0x10;     // sprites enabled
constexpr uint8_t MaskRenderBits = 0x18;  // background or sprites enabled
// $2002 PPUSTATUS
constexpr uint8_t StatusVblank = 0x80;      // vertical blank
constexpr uint8_t StatusSpriteZero = 0x40;  // sprite-0 hit

inline void RunPlainLine() { lineCarry = RunCycles(LineCycles - lineCarry); }

void RunBlankLines(int count) {
    for (int i = 0; i < count; ++i) {
        RunPlainLine();
        ++PpuState.scanline;
    }
}

// Debugging key: while I is held the scanline counter is disarmed on every
// picture line, so its interrupt never fires.
inline void IKeyTest() {
    if (InputState.keys[ScanCode::I]) MapperState.lineIrqEnabled = 0;
}

// The counter is clocked on picture lines while rendering is on; the board's
// handler reloads and re-enables it.
inline void LineIrqStep() {
    if (MapperState.lineIrqEnabled && (PpuState.control2 & MaskRenderBits)) {
        if (--MapperState.lineIrqCounter == 0) {
            MapperState.lineIrqEnabled = 0;
            lineCarry += InterruptCycles;
            Irq();  // at the start of the line, before its CPU run
        }
    }
}

// On a hit line the CPU runs to the pixel's cycle, the flag rises, and the
// rest of a full line follows; the previous carry is not subtracted there.
// Pixels 0-255 map onto cycles 0-77.
inline void SpriteZeroStepAndRun() {
    if (!(PpuState.status & StatusSpriteZero) && QuerySpriteZero()) {
        if (PpuState.scanline < 232) {
            const uint32_t point = (static_cast<uint32_t>(PpuState.spriteRam[3]) * 78) >> 8;
            lineCarry = RunSplitWithSpriteZeroHit(&PpuState.status, point, LineCycles);
        } else {
            lineCarry = RunSplitWithSpriteZeroHit(&PpuState.status, LateLineHitPoint,
                                                  static_cast<uint32_t>(LineCycles - lineCarry));
        }
    } else {
        RunPlainLine();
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
    PpuState.scanline = 240;

    // The sound unit's frame interrupt; with it disabled, a deferred IRQ of
    // any source is dropped here.
    if (ApuRegisters.frameIrqEnabled) {
        ApuRegisters.frameIrqFlag = 0x40;
        Irq();
    } else {
        CpuState.pendingIrq = 0;
        ApuRegisters.frameIrqFlag = 0;
    }

    RunBlankLines(6);  // 240-245

    // Start of vertical blank. One more instruction runs after the flag rises
    // and before the NMI is taken; both it and the entry are charged to the
    // next line.
    PpuState.status = static_cast<uint8_t>((PpuState.status | StatusVblank) & ~StatusSpriteZero);
    if (PpuState.control1 & CtrlNmi) {
        lineCarry += RunOneInstruction();
        Nmi();
        lineCarry += InterruptCycles;
    }

    RunBlankLines(16);  // 246-261

    PpuState.scanline = 0;
    for (; PpuState.scanline < 8; ++PpuState.scanline) {
        IKeyTest();
        RenderUnshownLine();
        LineIrqStep();
        SpriteZeroStepAndRun();
    }

    ClearVblank();
    LockFrameSurface();
    // Line 8 + r goes to row r of the frame surface.
    for (; PpuState.scanline < 232; ++PpuState.scanline) {
        DrawPictureLine();
        IKeyTest();
        LineIrqStep();
        SpriteZeroStepAndRun();
    }
    PresentFrame();

    for (; PpuState.scanline < 240; ++PpuState.scanline) {
        IKeyTest();
        LineIrqStep();
        RenderUnshownLine();
        SpriteZeroStepAndRun();
    }
}

// The one place where a mapper number picks its runner.
FrameRunner FrameRunnerFor(int) { return RunGenericFrame; }
