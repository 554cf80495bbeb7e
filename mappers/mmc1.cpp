// MMC1 (mapper 1): four 5-bit registers loaded a bit per write, least
// significant first, through a serial port at $8000-$FFFF. Images above
// 256 KB take the 256 KB block from bit 4 of the pattern registers.
#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "video/frame.h"

namespace {


int BankCount(Console& c) { return c.MapperState.mmc1.bankCount; }

// Points a window pair ($8000/$A000 at 1, $C000/$E000 at 3) at 16 KB bank n;
// a bank the image does not have leaves the pair as it was.
void ShowBank(Console& c, int firstWindow, int bank) {
    if (bank < 0 || bank >= BankCount(c)) return;
    MapPrg(c, firstWindow, 2, bank);
}

int LastBank(Console& c) { return BankCount(c) <= 16 ? BankCount(c) - 1 : 16 * c.MapperState.mmc1.block + 15; }

void ApplyBlock(Console& c) {
    if (BankCount(c) == 32)
        c.MapperState.mmc1.block = c.MapperState.mmc1.blockBit1;
    else if (c.MapperState.mmc1.chrMode)
        c.MapperState.mmc1.block = c.MapperState.mmc1.blockBit1 + 2 * c.MapperState.mmc1.blockBit2;
    else
        c.MapperState.mmc1.block = c.MapperState.mmc1.blockBit1 ? 3 : 0;
}

// After a block change the program windows follow the current mode.
void ReapplyProgramWindows(Console& c) {
    const int base = 16 * c.MapperState.mmc1.block;
    switch (c.MapperState.mmc1.prgMode) {
        case 0:
            ShowBank(c, 1, base + c.MapperState.mmc1.bank32k);
            ShowBank(c, 3, base + c.MapperState.mmc1.bank32k + 1);
            break;
        case 1:
            ShowBank(c, 1, base);
            ShowBank(c, 3, base + c.MapperState.mmc1.bankMode1);
            break;
        default:
            ShowBank(c, 1, base + c.MapperState.mmc1.bankMode3);
            ShowBank(c, 3, base + 15);
            break;
    }
}

void WriteControl(Console& c, int v) {
    static constexpr Arrangement Mirroring[4] = {OneScreenLower, OneScreenUpper, Vertical, Horizontal};
    SetMirroring(c, Mirroring[v & 3]);
    c.MapperState.mmc1.chrMode = (v >> 4) & 1;
    const int mode = ((v >> 3) & 1) + 2 * ((v >> 2) & 1);
    // Mode 2 (32 KB with bit 2 alone) is the same 32 KB switching as mode 0.
    c.MapperState.mmc1.prgMode = mode == 2 ? 0 : static_cast<uint8_t>(mode);
}

void WriteChr0(Console& c, int v) {
    if (BankCount(c) <= 16) {
        MapChr(c, 0, 4, v);
        if (!c.MapperState.mmc1.chrMode) MapChr(c, 4, 4, v + 1);  // 8 KB may start on any 4 KB boundary
        return;
    }
    c.MapperState.mmc1.blockBit1 = (v >> 4) & 1;
    ApplyBlock(c);
    ReapplyProgramWindows(c);
}

void WriteChr1(Console& c, int v) {
    if (BankCount(c) <= 32) {
        if (c.MapperState.mmc1.chrMode) MapChr(c, 4, 4, v);
        return;
    }
    c.MapperState.mmc1.blockBit2 = (v >> 4) & 1;
    ApplyBlock(c);
    if (c.MapperState.mmc1.chrMode) ReapplyProgramWindows(c);
}

void WritePrg(Console& c, int v) {
    const int base = 16 * c.MapperState.mmc1.block;
    if (c.MapperState.mmc1.prgMode == 0 || c.MapperState.mmc1.prgMode == 1) {
        if (BankCount(c) > 16) c.MapperState.mmc1.prgMask = 0x0F;
        if (c.MapperState.mmc1.prgMode == 0) {
            const int k = (v & ~1) & c.MapperState.mmc1.prgMask;
            if (base + k >= BankCount(c)) return;
            ShowBank(c, 1, base + k);
            ShowBank(c, 3, base + k + 1);
            c.MapperState.mmc1.bank32k = k;
        } else {
            const int k = v & c.MapperState.mmc1.prgMask;
            if (base + k >= BankCount(c)) return;
            ShowBank(c, 1, base);
            ShowBank(c, 3, base + k);
            c.MapperState.mmc1.bankMode1 = k;
        }
        return;
    }
    const int k = BankCount(c) <= 16 ? (v & c.MapperState.mmc1.prgMask) : (v & 0x0F);
    if (base + k >= BankCount(c)) return;
    ShowBank(c, 1, base + k);
    ShowBank(c, 3, LastBank(c));
    c.MapperState.mmc1.bankMode3 = k;
}

}  // namespace

void Mmc1PowerOn(Console& c) {
    // The last 16 KB of the first 256 KB.
    if (c.CartridgeImage.prg16kCount >= 16) {
        MapPrgPage(c, 3, 30);
        MapPrgPage(c, 4, 31);
    }
    c.MapperState.mmc1.prgMode = 3;
    c.MapperState.mmc1.prgMask = 0x1F;
    c.MapperState.mmc1.bankCount = static_cast<uint8_t>(c.CartridgeImage.prg16kCount);
    c.MapperState.mmc1.block = 0;
}

void Mmc1ConsoleReset(Console& c) {
    MapPrgPage(c, 1, 0);
    MapPrgPage(c, 2, 1);
    MapPrgPage(c, 3, c.CartridgeImage.prgPageCount - 2);
    MapPrgPage(c, 4, c.CartridgeImage.prgPageCount - 1);
}

void Mmc1Write(Console& c, uint8_t value, uint32_t address) {
    if (address < 0x8000) return;
    if (value & 0x80) {
        // Reset of the serial port: mode 3, last bank fixed at $C000.
        for (int r = 0; r < 4; ++r) c.MapperState.mmc1.shift[r] = c.MapperState.mmc1.shiftCount[r] = 0;
        if (c.MapperState.mmc1.prgMode == 1) {
            const int page = PrgPageOf(c, 3);
            if (page >= 0) {
                MapPrgPage(c, 1, page);
                MapPrgPage(c, 2, page + 1);
            }
        }
        ShowBank(c, 3, LastBank(c));
        c.MapperState.mmc1.prgMode = 3;
        return;
    }
    const int r = (address >> 13) & 3;
    c.MapperState.mmc1.shift[r] |= (value & 1) << c.MapperState.mmc1.shiftCount[r];
    if (++c.MapperState.mmc1.shiftCount[r] < 5) return;

    const int v = c.MapperState.mmc1.shift[r];
    switch (r) {
        case 0: WriteControl(c, v); break;
        case 1: WriteChr0(c, v); break;
        case 2: WriteChr1(c, v); break;
        case 3: WritePrg(c, v); break;
    }
    // The other accumulators keep their bits, only the counts restart.
    c.MapperState.mmc1.shift[r] = 0;
    for (int i = 0; i < 4; ++i) c.MapperState.mmc1.shiftCount[i] = 0;
}

namespace {

// Five bits at most in each accumulator; the bank count comes from the image.
bool Mmc1StateValid(const Console& c) {
    const Mmc1Registers& m = c.MapperState.mmc1;
    for (int r = 0; r < 4; ++r)
        if (m.shiftCount[r] > 4 || m.shift[r] > 0x1F) return false;
    return m.bankCount == c.CartridgeImage.prg16kCount;
}

}  // namespace

const BoardRecord Mmc1Board = {.write = Mmc1Write,
                               .powerOn = Mmc1PowerOn,
                               .consoleReset = Mmc1ConsoleReset,
                               .runFrame = RunGenericFrame,
                               .stateValid = Mmc1StateValid};
