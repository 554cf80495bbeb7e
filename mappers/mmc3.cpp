// MMC3 (mapper 4): eight bank registers behind a select/data pair, two
// switchable 8 KB program windows with the second-to-last page fixed in the
// other, exchangeable pattern halves, and a one-shot scanline counter that
// the MMC3 frame runner clocks.
#include "cartridge/cartridge.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "video/frame.h"

namespace {

MapperStateRecord& M = MapperState;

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

bool Inverted() { return (M.mmc3.bankSelect & 0x80) != 0; }

// R0/R1 drive 2 KB pairs, R2-R5 single pages; inversion swaps the halves.
void LayOutPatternRegister(int r, bool inverted) {
    const int half = inverted ? 4 : 0;
    if (r < 2)
        MapChr(half + 2 * r, 2, M.mmc3.bank[r] >> 1);
    else
        MapChrPage((4 - half) + (r - 2), M.mmc3.bank[r]);
}

void LayOutProgram(int select) {
    const int secondToLast = CartridgeImage.prgPageCount - 2;
    if (select & 0x40) {
        MapPrgPage(1, secondToLast);
        MapPrgPage(3, M.mmc3.bank[6]);
    } else {
        MapPrgPage(1, M.mmc3.bank[6]);
        MapPrgPage(3, secondToLast);
    }
}

void WriteBankSelect(int v) {
    if ((v & 0x80) != M.mmc3.chrInvert)
        for (int r = 0; r < 6; ++r) LayOutPatternRegister(r, (v & 0x80) != 0);
    LayOutProgram(v);
    M.mmc3.bankSelect = v;
    M.mmc3.chrInvert = v & 0x80;
}

void WriteBankData(int v) {
    const int r = M.mmc3.bankSelect & 7;
    if (r < 2) {
        M.mmc3.bank[r] = v & 0xFE;
        LayOutPatternRegister(r, Inverted());
    } else if (r < 6) {
        M.mmc3.bank[r] = v;
        LayOutPatternRegister(r, Inverted());
    } else if (r == 6) {
        M.mmc3.bank[6] = v;
        LayOutProgram(M.mmc3.bankSelect);
    } else {
        M.mmc3.bank[7] = v;
        MapPrgPage(2, v);
        MapPrgPage(M.mmc3.bankSelect & 0x40 ? 1 : 3, CartridgeImage.prgPageCount - 2);
    }
}

}  // namespace

void Mmc3Write(uint8_t value, uint32_t address) {
    if (address < 0x8000) return;
    switch (address & 0xE001) {
        case BankSelect: WriteBankSelect(value); break;
        case BankData: WriteBankData(value); break;
        case MirroringReg:
            // With the four-screen flag the board is wired for one-screen pages.
            if (CartridgeImage.fourScreen)
                SetMirroring(value & 1 ? OneScreenUpper : OneScreenLower);
            else
                SetMirroring(value & 1 ? Horizontal : Vertical);
            break;
        case IrqLatch:
            M.mmc3.irqLatch = value;
            M.lineIrqCounter = value;
            break;
        case IrqReload: M.mmc3.irqReload = value; break;
        case IrqDisable: M.lineIrqEnabled = 0; break;
        case IrqEnable:
            M.lineIrqCounter = M.mmc3.irqLatch != 0 ? M.mmc3.irqLatch : M.mmc3.irqReload;
            M.lineIrqEnabled = M.lineIrqCounter != 0 ? 1 : 0;
            break;
        default: break;  // $A001
    }
}

const BoardRecord Mmc3Board = {.write = Mmc3Write, .runFrame = RunMmc3Frame};
