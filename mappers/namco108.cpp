// Namco 108 and its boards: the MMC3's ancestor, a select/data pair at
// $8000-$9FFF (address bit 0) with eight bank registers, no program layout
// bit, no pattern inversion and no IRQ. R0/R1 are 2 KB pattern banks at
// $0000/$0800, R2-R5 1 KB banks at $1000-$1C00, R6/R7 8 KB program pages at
// $8000/$A000; the last two program pages stay at $C000/$E000. The chip has
// six pattern bank lines (64 KB) and four program ones (128 KB).
//   206 DxROM: name tables fixed by the header.
//   76  Namco 3446: R2-R5 are 2 KB banks covering $0000-$1FFF; R0/R1 unused.
//   95  Namco 3425: bit 5 of R0 and R1 picks the name table of $2000 and $2800.
//   154 Namco 3453: bit 6 of any write from $8000 picks a one-screen page.
// The registers live in the MMC3's group; the windows are set at the write.
#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "save/state_io.h"
#include "video/frame.h"

namespace {

constexpr int ChrMask = 0x3F;  // six pattern bank lines, 1 KB pages
constexpr int PrgMask = 0x0F;  // four program bank lines, 8 KB pages
constexpr int Mapper95ChrMask = 0x1F;
constexpr int Mapper95NameTableBit = 0x20;
constexpr int Mapper154ScreenBit = 0x40;

inline bool InRegisters(uint32_t address) { return address >= 0x8000 && address < 0xA000; }

// What R0-R7 do on each board: `chrMask` bounds the pattern pages; with
// `twoKbHigh` R2-R5 are 2 KB banks over the whole pattern space.
struct Namco108Wiring {
    int chrMask;
    bool twoKbHigh;
};

void Namco108Register(Console& c, int r, int v, const Namco108Wiring& wiring) {
    c.MapperState.mmc3.bank[r] = v;
    if (r >= 6) {
        MapPrgPage(c, r == 6 ? 1 : 2, v & PrgMask);
    } else if (wiring.twoKbHigh) {
        if (r >= 2) MapChr(c, 2 * (r - 2), 2, v & wiring.chrMask);
    } else if (r < 2) {
        const int page = v & wiring.chrMask & ~1;
        MapChrPage(c, 2 * r, page);
        MapChrPage(c, 2 * r + 1, page + 1);
    } else {
        MapChrPage(c, 4 + (r - 2), v & wiring.chrMask);
    }
}

// The select/data pair; true when the write reached register `*r`.
bool Namco108Write(Console& c, uint8_t v, uint32_t address, const Namco108Wiring& wiring, int* r) {
    if (!InRegisters(address)) return false;
    if ((address & 1) == 0) {
        c.MapperState.mmc3.bankSelect = v & 7;
        return false;
    }
    *r = c.MapperState.mmc3.bankSelect;
    Namco108Register(c, *r, v, wiring);
    return true;
}

constexpr Namco108Wiring DxromWiring = {ChrMask, false};
constexpr Namco108Wiring Mapper76Wiring = {ChrMask, true};
constexpr Namco108Wiring Mapper95Wiring = {Mapper95ChrMask, false};

void DxromWrite(Console& c, uint8_t v, uint32_t address) {
    int r;
    Namco108Write(c, v, address, DxromWiring, &r);
}

void Mapper76Write(Console& c, uint8_t v, uint32_t address) {
    int r;
    Namco108Write(c, v, address, Mapper76Wiring, &r);
}

void Mapper95Write(Console& c, uint8_t v, uint32_t address) {
    int r;
    if (!Namco108Write(c, v, address, Mapper95Wiring, &r) || r >= 2) return;
    uint8_t* const page = NameTablePagePointer(c, (v & Mapper95NameTableBit) ? UpperPage : LowerPage);
    SetNameTable(c, 2 * r, page);
    SetNameTable(c, 2 * r + 1, page);
}

void Mapper154Write(Console& c, uint8_t v, uint32_t address) {
    if (address < 0x8000) return;
    int r;
    Namco108Write(c, v, address, DxromWiring, &r);
    SetMirroring(c, (v & Mapper154ScreenBit) ? OneScreenUpper : OneScreenLower);
}

// The registers at 0 name the lower page for both halves.
void Mapper95PowerOn(Console& c) { SetMirroring(c, OneScreenLower); }
void Mapper154PowerOn(Console& c) { SetMirroring(c, OneScreenLower); }

bool Namco108StateValid(const Console& c) {
    const Mmc3Registers& m = c.MapperState.mmc3;
    if (!Within(m.bankSelect, 0, 7)) return false;
    for (int32_t b : m.bank)
        if (!Within(b, 0, 0xFF)) return false;
    return true;
}

constexpr BoardRecord Namco108Board(void (*write)(Console&, uint8_t, uint32_t), void (*powerOn)(Console&) = nullptr) {
    BoardRecord board;
    board.write = write;
    board.powerOn = powerOn;
    board.runFrame = RunGenericFrame;
    board.stateValid = Namco108StateValid;
    return board;
}

}  // namespace

const BoardRecord DxromBoard = Namco108Board(DxromWrite);
const BoardRecord Mapper76Board = Namco108Board(Mapper76Write);
const BoardRecord Mapper95Board = Namco108Board(Mapper95Write, Mapper95PowerOn);
const BoardRecord Mapper154Board = Namco108Board(Mapper154Write, Mapper154PowerOn);
