// MMC1 (mapper 1): four 5-bit registers loaded a bit per write, least
// significant first, through a serial port at $8000-$FFFF. Images above
// 256 KB take the 256 KB block from bit 4 of the pattern registers.
#include "cartridge/cartridge.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "video/frame.h"

namespace {

MapperStateRecord& M = MapperState;

int BankCount() { return M.mmc1.bankCount; }

// Points a window pair ($8000/$A000 at 1, $C000/$E000 at 3) at 16 KB bank n;
// a bank the image does not have leaves the pair as it was.
void ShowBank(int firstWindow, int bank) {
    if (bank < 0 || bank >= BankCount()) return;
    MapPrg(firstWindow, 2, bank);
}

int LastBank() { return BankCount() <= 16 ? BankCount() - 1 : 16 * M.mmc1.block + 15; }

void ApplyBlock() {
    if (BankCount() == 32)
        M.mmc1.block = M.mmc1.blockBit1;
    else if (M.mmc1.chrMode)
        M.mmc1.block = M.mmc1.blockBit1 + 2 * M.mmc1.blockBit2;
    else
        M.mmc1.block = M.mmc1.blockBit1 ? 3 : 0;
}

// After a block change the program windows follow the current mode.
void ReapplyProgramWindows() {
    const int base = 16 * M.mmc1.block;
    switch (M.mmc1.prgMode) {
        case 0:
            ShowBank(1, base + M.mmc1.bank32k);
            ShowBank(3, base + M.mmc1.bank32k + 1);
            break;
        case 1:
            ShowBank(1, base);
            ShowBank(3, base + M.mmc1.bankMode1);
            break;
        default:
            ShowBank(1, base + M.mmc1.bankMode3);
            ShowBank(3, base + 15);
            break;
    }
}

void WriteControl(int v) {
    static constexpr Arrangement Mirroring[4] = {OneScreenLower, OneScreenUpper, Vertical, Horizontal};
    SetMirroring(Mirroring[v & 3]);
    M.mmc1.chrMode = (v >> 4) & 1;
    const int mode = ((v >> 3) & 1) + 2 * ((v >> 2) & 1);
    // Mode 2 (32 KB with bit 2 alone) is the same 32 KB switching as mode 0.
    M.mmc1.prgMode = mode == 2 ? 0 : static_cast<uint8_t>(mode);
}

void WriteChr0(int v) {
    if (BankCount() <= 16) {
        MapChr(0, 4, v);
        if (!M.mmc1.chrMode) MapChr(4, 4, v + 1);  // 8 KB may start on any 4 KB boundary
        return;
    }
    M.mmc1.blockBit1 = (v >> 4) & 1;
    ApplyBlock();
    ReapplyProgramWindows();
}

void WriteChr1(int v) {
    if (BankCount() <= 32) {
        if (M.mmc1.chrMode) MapChr(4, 4, v);
        return;
    }
    M.mmc1.blockBit2 = (v >> 4) & 1;
    ApplyBlock();
    if (M.mmc1.chrMode) ReapplyProgramWindows();
}

void WritePrg(int v) {
    const int base = 16 * M.mmc1.block;
    if (M.mmc1.prgMode == 0 || M.mmc1.prgMode == 1) {
        if (BankCount() > 16) M.mmc1.prgMask = 0x0F;
        if (M.mmc1.prgMode == 0) {
            const int k = (v & ~1) & M.mmc1.prgMask;
            if (base + k >= BankCount()) return;
            ShowBank(1, base + k);
            ShowBank(3, base + k + 1);
            M.mmc1.bank32k = k;
        } else {
            const int k = v & M.mmc1.prgMask;
            if (base + k >= BankCount()) return;
            ShowBank(1, base);
            ShowBank(3, base + k);
            M.mmc1.bankMode1 = k;
        }
        return;
    }
    const int k = BankCount() <= 16 ? (v & M.mmc1.prgMask) : (v & 0x0F);
    if (base + k >= BankCount()) return;
    ShowBank(1, base + k);
    ShowBank(3, LastBank());
    M.mmc1.bankMode3 = k;
}

}  // namespace

void Mmc1PowerOn() {
    // The last 16 KB of the first 256 KB.
    if (CartridgeImage.prg16kCount >= 16) {
        MapPrgPage(3, 30);
        MapPrgPage(4, 31);
    }
    M.mmc1.prgMode = 3;
    M.mmc1.prgMask = 0x1F;
    M.mmc1.bankCount = static_cast<uint8_t>(CartridgeImage.prg16kCount);
    M.mmc1.block = 0;
}

void Mmc1ConsoleReset() {
    MapPrgPage(1, 0);
    MapPrgPage(2, 1);
    MapPrgPage(3, CartridgeImage.prgPageCount - 2);
    MapPrgPage(4, CartridgeImage.prgPageCount - 1);
}

void Mmc1Write(uint8_t value, uint32_t address) {
    if (address < 0x8000) return;
    if (value & 0x80) {
        // Reset of the serial port: mode 3, last bank fixed at $C000.
        for (int r = 0; r < 4; ++r) M.mmc1.shift[r] = M.mmc1.shiftCount[r] = 0;
        if (M.mmc1.prgMode == 1) {
            const int page = PrgPageOf(3);
            if (page >= 0) {
                MapPrgPage(1, page);
                MapPrgPage(2, page + 1);
            }
        }
        ShowBank(3, LastBank());
        M.mmc1.prgMode = 3;
        return;
    }
    const int r = (address >> 13) & 3;
    M.mmc1.shift[r] |= (value & 1) << M.mmc1.shiftCount[r];
    if (++M.mmc1.shiftCount[r] < 5) return;

    const int v = M.mmc1.shift[r];
    switch (r) {
        case 0: WriteControl(v); break;
        case 1: WriteChr0(v); break;
        case 2: WriteChr1(v); break;
        case 3: WritePrg(v); break;
    }
    // The other accumulators keep their bits, only the counts restart.
    M.mmc1.shift[r] = 0;
    for (int i = 0; i < 4; ++i) M.mmc1.shiftCount[i] = 0;
}

const BoardRecord Mmc1Board = {
    .write = Mmc1Write, .powerOn = Mmc1PowerOn, .consoleReset = Mmc1ConsoleReset, .runFrame = RunGenericFrame};
