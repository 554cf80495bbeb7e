// The cartridge's part of the console's sequences: its image record, and the
// parts of its memory that a run can change.
#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "console/units.h"
#include "save/state_io.h"

namespace {

constexpr size_t PrgPageSize = 0x2000;
constexpr size_t VideoMemorySize = 0x4000;

void ClearCartridge(Console& c) {
    std::memset(&c.CartridgeImage, 0, sizeof c.CartridgeImage);
    c.MapperNumber = 0;
}

// The program block only where the board writes into it (the disk system's
// RAM and BIOS), the pattern ROM only where something writes into it.
void CartridgeState(Console& c, StateIo& io) {
    if (PrgBlockWritten(c)) io.Raw(c.CartridgeImage.prgRom, PrgBlockBytes(c));
    if (PatternRomWritten(c)) io.Raw(c.CartridgeImage.chrBlock, PatternRomBytes(c));
}

}  // namespace

size_t PrgBlockBytes(const Console& c) {
    int pages = 0;
    while (pages < 256 && c.CartridgeImage.prgPages[pages] &&
           c.CartridgeImage.prgPages[pages] == c.CartridgeImage.prgRom + PrgPageSize * pages)
        ++pages;
    return PrgPageSize * pages;
}

size_t ChrBlockBytes(const Console& c) {
    return static_cast<size_t>(c.PpuState.videoMemory - c.CartridgeImage.chrBlock) + VideoMemorySize;
}

size_t PatternRomBytes(const Console& c) { return ChrBlockBytes(c) - VideoMemorySize; }

int32_t PrgRomOffset(const Console& c, uint32_t address) {
    address &= 0xFFFF;
    const uint8_t* rom = c.CartridgeImage.prgRom;
    if (address < 0x6000 || !rom) return -1;
    // Compared as numbers: the window may point into another block altogether.
    const uintptr_t at = reinterpret_cast<uintptr_t>(MappedPrgPage(c, static_cast<int>((address >> 13) - 3))) +
                           (address & 0x1FFF);
    const uintptr_t start = reinterpret_cast<uintptr_t>(rom);
    const uintptr_t size = static_cast<uintptr_t>(c.CartridgeImage.prg16kCount) * 0x4000;
    if (at < start || at - start >= size) return -1;
    return static_cast<int32_t>(at - start);
}

bool PrgBlockWritten(const Console& c) {
    return c.CurrentBoard->cartridgeWrite != nullptr || (c.CurrentBoard->programFlash && c.CartridgeImage.battery);
}

// Pattern RAM larger than the video memory's 8 KB lies in front of it, where
// pattern ROM would.
bool PatternRomWritten(const Console& c) {
    return PatternRomBytes(c) > 0 && (c.CartridgeImage.chrRom8kCount == 0 || c.CurrentBoard->patternRomWritten ||
                                      c.CurrentBoard->patternRamWithRom);
}

const UnitRecord CartridgeUnit = {
    .name = "cartridge",
    .clear = ClearCartridge,
    .state = CartridgeState,
};
