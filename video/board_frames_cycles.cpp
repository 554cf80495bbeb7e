// Frame runners of the boards whose IRQ counters count CPU cycles, 114 per
// line: Bandai FCG and FFE F8, Sunsoft-3 and FME-7, Jaleco SS88006 and
// Namco 106. Bandai and Sunsoft run some vertical-blank lines twice over
// ("double lines": two line budgets, the counter clocked once), so their
// frames are longer than 262 lines. Lines 0-7 and 232-239 are not drawn and
// the sprite-0 hit is set at the start of a line.
#include "mappers/mapper_state.h"
#include "video/frame.h"
#include "video/frame_steps.h"

using namespace frame_steps;

int32_t bandaiLineCarry;
int32_t jalecoLineCarry;
int32_t namcoLineCarry;
int32_t sunsoftLineCarry;

namespace {

// Where the IRQ lands within the line, in CPU cycles.
constexpr uint32_t BandaiIrqPoint = 60;
constexpr uint32_t SunsoftIrqPoint = 80;
constexpr uint32_t SunsoftLateIrqPoint = 0;  // lines 232-239: after the first instruction

// The down-counters of Bandai and Sunsoft: 114 off per line; once negative
// the IRQ is raised `point` cycles into the line and the counter wraps by
// $FFFF, still enabled. The split line's own overshoot is dropped: the carry
// keeps its old value plus the entry's 7.
inline void CycleCounterStep(int32_t& counter, int32_t enabled, int32_t& carry, uint32_t point) {
    if (enabled) {
        counter -= LineCycles;
        if (counter < 0) {
            carry += InterruptCycles;
            RunSplitWithIrq(point, LineCycles);
            counter += 0xFFFF;
            return;
        }
    }
    RunPlainLine(carry);
}

inline void BandaiCounterStep() {
    CycleCounterStep(MapperState.bandai.irqCounter, MapperState.bandai.irqEnabled, bandaiLineCarry, BandaiIrqPoint);
}

inline void SunsoftCounterStep(uint32_t point) {
    CycleCounterStep(MapperState.sunsoft.irqCounter, MapperState.sunsoft.irqEnabled, sunsoftLineCarry, point);
}

// Once negative: the IRQ at the start of the line, no entry cycles charged,
// and after the line the counter restarts from $FFFF, still enabled.
inline void JalecoCounterStep() {
    if (MapperState.jaleco.irqEnabled) {
        MapperState.jaleco.irqCounter -= LineCycles;
        if (MapperState.jaleco.irqCounter < 0) {
            Irq();
            RunPlainLine(jalecoLineCarry);
            MapperState.jaleco.irqCounter = 0xFFFF;
            return;
        }
    }
    RunPlainLine(jalecoLineCarry);
}

// The Namco counter counts up; past $FFFF it stops at $FFFF and disarms, and
// the IRQ comes at the end of a whole 114-cycle line whose overshoot is
// dropped: the carry stays as it was.
inline void NamcoCounterStep() {
    if (MapperState.namco.irqEnabled) {
        MapperState.namco.irqCounter += LineCycles;
        if (MapperState.namco.irqCounter > 0xFFFF) {
            MapperState.namco.irqEnabled = 0;
            MapperState.namco.irqCounter = 0xFFFF;
            RunSplitWithIrq(LineCycles, LineCycles);
            return;
        }
    }
    RunPlainLine(namcoLineCarry);
}

}  // namespace

// 4 lines, flag + NMI, 21 double lines: 265 lines in 286 line budgets.
void RunBandaiFrame() {
    PpuState.splitLine = 0;
    PpuState.scanline = FirstVblankLine;
    RunLinesTo(FirstVblankLine + 4, BandaiCounterStep);  // 240-243
    VblankFlagAndNmi(bandaiLineCarry);
    RunLinesTo(FirstVblankLine + 25, [] {  // 244-264, double
        RunPlainLine(bandaiLineCarry);
        BandaiCounterStep();
    });

    PpuState.scanline = 0;
    const auto line = [] {
        SpriteZeroAtLineStart();
        BandaiCounterStep();
    };
    RunLinesTo(FirstShownLine, line);
    ClearVblank();
    RunShownLines(line);
    RunLinesTo(PictureLines, line);

    FrameInterruptStep();
}

// The NMI first, then 20 double lines: 260 lines in 280 line budgets. The
// flag rises below the shown picture. When the NMI is taken its instruction
// and the old carry give way to the entry's 7.
void RunSunsoftFrame() {
    PpuState.splitLine = 0;
    PpuState.scanline = FirstVblankLine;
    if (NmiEnabled()) {
        RunOneInstruction();
        Nmi();
        sunsoftLineCarry = InterruptCycles;
    }
    RunLinesTo(FirstVblankLine + 20, [] {  // 240-259, double
        RunPlainLine(sunsoftLineCarry);
        SunsoftCounterStep(SunsoftIrqPoint);
    });

    PpuState.scanline = 0;
    const auto line = [] {
        SpriteZeroAtLineStart();
        SunsoftCounterStep(SunsoftIrqPoint);
    };
    RunLinesTo(FirstShownLine, line);
    ClearVblank();
    RunShownLines(line);
    RaiseVblankFlag();
    RunLinesTo(PictureLines, [] {
        SpriteZeroAtLineStart();
        SunsoftCounterStep(SunsoftLateIrqPoint);
    });

    FrameInterruptStep();
}

// 4 lines, NMI, 20 lines: 264 lines. The flag is up from line 232 to line 7
// and is not raised for the NMI.
void RunJalecoFrame() {
    PpuState.splitLine = 0;
    PpuState.scanline = FirstVblankLine;
    RunLinesTo(FirstVblankLine + 4, JalecoCounterStep);  // 240-243
    NmiWithFreshCarry(jalecoLineCarry);
    RunLinesTo(FirstVblankLine + 24, JalecoCounterStep);  // 244-263

    PpuState.scanline = 0;
    const auto line = [] {
        SpriteZeroAtLineStart();
        JalecoCounterStep();
    };
    RunLinesTo(FirstShownLine, line);
    DropVblankBit();
    RunShownLines(line);
    RaiseVblankFlag();
    RunLinesTo(PictureLines, line);

    FrameInterruptStep();
}

// The counter is disarmed and zeroed as the frame begins, so the game arms it
// anew in every frame; one still armed when the shown picture ends fires
// there. The flag drops as line 0 begins and rises after line 231; the
// sprite-0 hit is cleared only after line 239.
void RunNamcoFrame() {
    PpuState.splitLine = 0;
    PpuState.scanline = FirstVblankLine;
    MapperState.namco.irqEnabled = 0;
    MapperState.namco.irqCounter = 0;
    NmiWithFreshCarry(namcoLineCarry);
    RunLinesTo(FirstVblankLine + VblankLines, NamcoCounterStep);  // 240-261

    PpuState.scanline = 0;
    DropVblankBit();
    const auto line = [] {
        SpriteZeroAtLineStart();
        NamcoCounterStep();
    };
    RunLinesTo(FirstShownLine, line);
    RunShownLines(line);
    if (MapperState.namco.irqEnabled) {
        Irq();
        MapperState.namco.irqEnabled = 0;
        MapperState.namco.irqCounter = 0;
    }
    PpuState.status |= StatusVblank;
    RunLinesTo(PictureLines, line);
    PpuState.status &= static_cast<uint8_t>(~StatusSpriteZero);

    FrameInterruptStep();
}
