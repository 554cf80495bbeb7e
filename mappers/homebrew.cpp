// Boards made for new games: Action 53 (28), UNROM 512 (30) and GTROM (111).
// UNROM 512 and GTROM carry their program in a flash chip the game can
// rewrite to keep its saves; with the header's battery bit the chip takes
// its command sequences and the battery file holds the whole program ROM.
#include <cstring>

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "video/frame.h"
#include "video/ppu.h"

namespace {

constexpr size_t FlashSector = 0x1000;

HomebrewRegisters& Regs(Console& c) { return c.MapperState.homebrew; }
const HomebrewRegisters& Regs(const Console& c) { return c.MapperState.homebrew; }

// The flash chip's view of a CPU write: the program ROM byte the window
// behind `address` shows.
size_t FlashAddress(Console& c, uint32_t address) {
    const uint8_t* window = MappedPrgPage(c, static_cast<int>((address >> 13) - 3));
    return static_cast<size_t>(window - c.CartridgeImage.prgRom) + (address & 0x1FFF);
}

// The flash chip's command sequences: $AA to $5555, $55 to $2AAA, then $A0
// (program one byte: bits can only be cleared) or $80, $AA, $55 and $30 at a
// 4 KB sector or $10 at $5555 (erase to $FF). The chip compares address
// lines A0-A14 only; $F0 or any other byte out of turn ends a sequence. The
// identification mode ($90) is not emulated.
void FlashWrite(Console& c, uint8_t v, uint32_t address) {
    CartridgeImageRecord& cart = c.CartridgeImage;
    const size_t romBytes = static_cast<size_t>(cart.prgPageCount) * 0x2000;
    const size_t at = FlashAddress(c, address) % romBytes;
    const uint32_t command = at & 0x7FFF;
    int32_t& step = Regs(c).flashStep;
    const auto expect = [&](uint32_t place, uint8_t value, int next) { step = command == place && v == value ? next : 0; };
    switch (step) {
        case 0: expect(0x5555, 0xAA, 1); break;
        case 1: expect(0x2AAA, 0x55, 2); break;
        case 2:
            step = command != 0x5555 ? 0 : v == 0xA0 ? 3 : v == 0x80 ? 4 : 0;
            break;
        case 3:
            cart.prgRom[at] &= v;
            RefreshCheatPages(c);
            step = 0;
            break;
        case 4: expect(0x5555, 0xAA, 5); break;
        case 5: expect(0x2AAA, 0x55, 6); break;
        case 6:
            if (v == 0x30)
                std::memset(cart.prgRom + (at & ~(FlashSector - 1)), 0xFF, FlashSector);
            else if (v == 0x10 && command == 0x5555)
                std::memset(cart.prgRom, 0xFF, romBytes);
            RefreshCheatPages(c);
            step = 0;
            break;
        default: step = 0; break;
    }
}

bool FlashWritable(const Console& c) { return c.CartridgeImage.battery != 0; }

bool FlashStepValid(const Console& c) { return Regs(c).flashStep >= 0 && Regs(c).flashStep <= 6; }

// ---------------------------------------------------------------------------
// 28: Action 53. $5000-$5FFF selects a register (value AND $81), $8000-$FFFF
// writes it: $00 pattern RAM bank (bits 0-1), $01 inner program bank (bits
// 0-3), $80 mode (bits 0-1 mirroring: one-screen lower, upper, vertical,
// horizontal; bits 2-3 program mode: 32 KB, 32 KB, $8000 fixed, $C000 fixed;
// bits 4-5 game size 32 KB to 256 KB), $81 outer bank (32 KB units).
// In the one-screen modes bit 4 of a write to $00 or $01 picks the page.

void Action53Layout(Console& c) {
    const HomebrewRegisters& r = Regs(c);
    const int size = (r.mode >> 4) & 3;
    const int programMode = (r.mode >> 2) & 3;
    const int mask = (2 << size) - 1;  // 16 KB bank bits the inner bank drives
    const int outer = r.outerBank << 1;
    int low, high;
    if (programMode < 2) {
        low = (outer & ~mask) | ((r.innerBank << 1) & mask);
        high = low | 1;
    } else {
        const int switched = (outer & ~mask) | (r.innerBank & mask);
        low = programMode == 2 ? outer : switched;
        high = programMode == 2 ? switched : outer | 1;
    }
    MapPrg(c, 1, 2, low);
    MapPrg(c, 3, 2, high);
    MapChr(c, 0, 8, r.chrBank & 3);
    static constexpr Arrangement Mirroring[4] = {OneScreenLower, OneScreenUpper, Vertical, Horizontal};
    SetMirroring(c, Mirroring[r.mode & 3]);
}

void Action53PowerOn(Console& c) {
    // The outer bank starts at all ones: the last 32 KB, where the menu is.
    Regs(c).outerBank = 0xFF;
    Action53Layout(c);
}

bool Action53StateValid(const Console& c) {
    const HomebrewRegisters& r = Regs(c);
    const bool selectValid = r.select == 0x00 || r.select == 0x01 || r.select == 0x80 || r.select == 0x81;
    for (int32_t v : {r.chrBank, r.innerBank, r.mode, r.outerBank})
        if (v < 0 || v > 0xFF) return false;
    return selectValid && r.flashStep == 0;
}

// ---------------------------------------------------------------------------
// 30: UNROM 512. Bits 0-4 a 16 KB bank at $8000 (the last 16 KB fixed at
// $C000), bits 5-6 an 8 KB pattern RAM bank, bit 7 the one-screen page. With
// the battery bit the register answers $C000-$FFFF only and $8000-$BFFF
// reach the flash chip. Header byte 6 bits 0 and 3: horizontal, vertical,
// one-screen by bit 7, or four name tables in the last 8 KB of pattern RAM.

enum Unrom512Mirroring { FixedMirroring, OneScreenSwitch, FourScreenRam };

Unrom512Mirroring Unrom512Kind(const Console& c) {
    if (!c.CartridgeImage.fourScreen) return FixedMirroring;
    return c.CartridgeImage.verticalMirroring ? FourScreenRam : OneScreenSwitch;
}

// The name tables take the pattern block's last 8 KB (what there is of it).
void Unrom512FourScreen(Console& c) {
    const int count = c.CartridgeImage.chrPageCount;
    const int first = count > 8 ? count - 8 : 0;
    for (int slot = 0; slot < 4; ++slot) SetNameTable(c, slot, c.CartridgeImage.chrPages[(first + slot) % count]);
}

void Unrom512PowerOn(Console& c) {
    if (Unrom512Kind(c) == FourScreenRam) Unrom512FourScreen(c);
}

}  // namespace

void Action53Write(Console& c, uint8_t v, uint32_t address) {
    HomebrewRegisters& r = Regs(c);
    if (address >= 0x5000 && address < 0x6000) {
        r.select = v & 0x81;
        return;
    }
    if (address < 0x8000) return;
    switch (r.select) {
        case 0x00: r.chrBank = v; break;
        case 0x01: r.innerBank = v; break;
        case 0x80: r.mode = v; break;
        case 0x81: r.outerBank = v; break;
    }
    if (r.select <= 0x01 && (r.mode & 2) == 0) r.mode = (r.mode & ~1) | ((v >> 4) & 1);
    Action53Layout(c);
}

void Unrom512Write(Console& c, uint8_t v, uint32_t address) {
    if (address < 0x8000) return;
    if (FlashWritable(c) && address < 0xC000) {
        FlashWrite(c, v, address);
        return;
    }
    MapPrg(c, 1, 2, v & 0x1F);
    MapChr(c, 0, 8, (v >> 5) & 3);
    if (Unrom512Kind(c) == OneScreenSwitch) SetMirroring(c, v & 0x80 ? OneScreenUpper : OneScreenLower);
}

// 111: GTROM. The register at $5000-$5FFF and $7000-$7FFF: bits 0-3 a 32 KB
// program bank, bit 4 an 8 KB pattern RAM bank, bit 5 the 8 KB name-table
// page (four name tables in its first 4 KB), bits 6-7 the LEDs (ignored).
// Its 32 KB of RAM: pattern banks in pages 0-15, name-table pages in 16-31.
// $8000-$FFFF reach the flash chip.
void GtromWrite(Console& c, uint8_t v, uint32_t address) {
    if ((address >= 0x5000 && address < 0x6000) || (address >= 0x7000 && address < 0x8000)) {
        MapPrg(c, 1, 4, v & 0x0F);
        MapChr(c, 0, 8, (v >> 4) & 1);
        const int first = 16 + 8 * ((v >> 5) & 1);
        for (int slot = 0; slot < 4; ++slot)
            SetNameTable(c, slot, c.CartridgeImage.chrPages[(first + slot) % c.CartridgeImage.chrPageCount]);
    } else if (address >= 0x8000 && FlashWritable(c)) {
        FlashWrite(c, v, address);
    }
}

namespace {

void GtromPowerOn(Console& c) { GtromWrite(c, 0, 0x5000); }

}  // namespace

const BoardRecord Action53Board = {
    .write = Action53Write,
    .powerOn = Action53PowerOn,
    .runFrame = RunGenericFrame,
    .patternRamBytes = 0x8000,
    .stateValid = Action53StateValid,
};

const BoardRecord Unrom512Board = {
    .write = Unrom512Write,
    .powerOn = Unrom512PowerOn,
    .runFrame = RunGenericFrame,
    .patternRomWritten = true,
    .patternRamBytes = 0x8000,
    .programFlash = true,
    .stateValid = FlashStepValid,
};

const BoardRecord GtromBoard = {
    .write = GtromWrite,
    .powerOn = GtromPowerOn,
    .runFrame = RunGenericFrame,
    .patternRomWritten = true,
    .patternRamBytes = 0x8000,
    .patternRamFixed = true,
    .programFlash = true,
    .stateValid = FlashStepValid,
};
