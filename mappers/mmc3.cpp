// MMC3 (mapper 4): eight bank registers behind a select/data pair, two
// switchable 8 KB program windows with the second-to-last page fixed in the
// other, exchangeable pattern halves, and a one-shot scanline counter that
// the MMC3 frame runner, at the end, clocks. Its board variants (MMC6,
// TxSROM, TQROM) differ in how a pattern register reaches the windows and
// the name tables, and in the MMC6's RAM; they are in mmc3_variants.cpp.
#include "mappers/mmc3.h"

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "video/frame.h"
#include "video/frame_steps.h"

using namespace frame_steps;

namespace {


// Registers decode from address bits 13, 14 and 0.
enum : uint32_t {
    BankSelect = 0x8000,  // bits 0-2 register, bit 6 program layout, bit 7 pattern invert
    BankData = 0x8001,
    MirroringReg = 0xA000,
    IrqLatch = 0xC000,    // counter and latch loaded at once
    IrqReload = 0xC001,   // the value $E001 falls back on when the latch is 0
    IrqDisable = 0xE000,
    IrqEnable = 0xE001,
};

bool Inverted(Console& c) { return (c.MapperState.mmc3.bankSelect & 0x80) != 0; }

// R0/R1 drive 2 KB pairs, R2-R5 single pages; inversion swaps the halves.
void LayOutPatternRegister(Console& c, const Mmc3Wiring& wiring, int r, bool inverted) {
    const int half = inverted ? 4 : 0;
    if (r < 2) {
        const int page = c.MapperState.mmc3.bank[r] & ~1;
        wiring.patternPage(c, half + 2 * r, page);
        wiring.patternPage(c, half + 2 * r + 1, page + 1);
    } else {
        wiring.patternPage(c, (4 - half) + (r - 2), c.MapperState.mmc3.bank[r]);
    }
}

void LayOutProgram(Console& c, int select) {
    const int secondToLast = c.CartridgeImage.prgPageCount - 2;
    if (select & 0x40) {
        MapPrgPage(c, 1, secondToLast);
        MapPrgPage(c, 3, c.MapperState.mmc3.bank[6]);
    } else {
        MapPrgPage(c, 1, c.MapperState.mmc3.bank[6]);
        MapPrgPage(c, 3, secondToLast);
    }
}

void WriteBankSelect(Console& c, const Mmc3Wiring& wiring, int v) {
    if ((v & 0x80) != c.MapperState.mmc3.chrInvert)
        for (int r = 0; r < 6; ++r) LayOutPatternRegister(c, wiring, r, (v & 0x80) != 0);
    LayOutProgram(c, v);
    c.MapperState.mmc3.bankSelect = v;
    c.MapperState.mmc3.chrInvert = v & 0x80;
    if (wiring.patternMoved) wiring.patternMoved(c);
}

void WriteBankData(Console& c, const Mmc3Wiring& wiring, int v) {
    const int r = c.MapperState.mmc3.bankSelect & 7;
    if (r < 2) {
        c.MapperState.mmc3.bank[r] = v & 0xFE;
        LayOutPatternRegister(c, wiring, r, Inverted(c));
    } else if (r < 6) {
        c.MapperState.mmc3.bank[r] = v;
        LayOutPatternRegister(c, wiring, r, Inverted(c));
    } else if (r == 6) {
        c.MapperState.mmc3.bank[6] = v;
        LayOutProgram(c, c.MapperState.mmc3.bankSelect);
    } else {
        c.MapperState.mmc3.bank[7] = v;
        MapPrgPage(c, 2, v);
        MapPrgPage(c, c.MapperState.mmc3.bankSelect & 0x40 ? 1 : 3, c.CartridgeImage.prgPageCount - 2);
    }
    if (r < 6 && wiring.patternMoved) wiring.patternMoved(c);
}

}  // namespace

const Mmc3Wiring Mmc3PlainWiring = {.patternPage = MapChrPage, .patternMoved = nullptr, .mirroringRegister = true};

void Mmc3WiredWrite(Console& c, uint8_t value, uint32_t address, const Mmc3Wiring& wiring) {
    if (address < 0x8000) return;
    switch (address & 0xE001) {
        case BankSelect: WriteBankSelect(c, wiring, value); break;
        case BankData: WriteBankData(c, wiring, value); break;
        case MirroringReg:
            if (!wiring.mirroringRegister) break;
            // With the four-screen flag the board is wired for one-screen pages.
            if (c.CartridgeImage.fourScreen)
                SetMirroring(c, value & 1 ? OneScreenUpper : OneScreenLower);
            else
                SetMirroring(c, value & 1 ? Horizontal : Vertical);
            break;
        case IrqLatch:
            c.MapperState.mmc3.irqLatch = value;
            c.MapperState.lineIrqCounter = value;
            break;
        case IrqReload: c.MapperState.mmc3.irqReload = value; break;
        case IrqDisable: c.MapperState.lineIrqEnabled = 0; break;
        case IrqEnable:
            c.MapperState.lineIrqCounter = c.MapperState.mmc3.irqLatch != 0 ? c.MapperState.mmc3.irqLatch : c.MapperState.mmc3.irqReload;
            c.MapperState.lineIrqEnabled = c.MapperState.lineIrqCounter != 0 ? 1 : 0;
            break;
        default: break;  // $A001
    }
}

void Mmc3Write(Console& c, uint8_t value, uint32_t address) { Mmc3WiredWrite(c, value, address, Mmc3PlainWiring); }

namespace {

// Where the MMC3's IRQ lands within the line, in CPU cycles: a little
// earlier on the shown lines than on the unshown ones.
constexpr uint32_t Mmc3ShownIrqPoint = 55;
constexpr uint32_t Mmc3UnshownIrqPoint = 60;

}  // namespace

namespace frame_steps {

// 6 lines, flag + NMI, 16 lines; the split position is dropped at line 0.
void Mmc3FrameLines(Console& c, int32_t& carry) {
    c.PpuState.scanline = FirstVblankLine;
    RunPlainLines(c, carry, 6);  // 240-245
    VblankFlagAndNmi(c, carry);
    RunPlainLines(c, carry, 16);  // 246-261

    c.PpuState.splitLine = 0;
    const auto unshownLine = [&] {
        SpriteZeroAtLineStart(c);
        SplitLineCounterStep(c, carry, Mmc3UnshownIrqPoint);
    };
    RunPictureLines(c, FlagFall::ClearAfterLine7, FlagRise::None, unshownLine,
                    [&] {
                        SpriteZeroAtLineStart(c);
                        SplitLineCounterStep(c, carry, Mmc3ShownIrqPoint);
                    },
                    unshownLine);
    FrameInterruptStep(c);
}

}  // namespace frame_steps

// The carry runs on from frame to frame.
void RunMmc3Frame(Console& c) { Mmc3FrameLines(c, c.LineCarry.mmc3); }

const BoardRecord Mmc3Board = {.write = Mmc3Write, .runFrame = RunMmc3Frame};
