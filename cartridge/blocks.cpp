/*
 * Turns host pointers into page counts and unit indexes by address arithmetic against the start of
 * a block, without reading the memory pointed to.
 */
#include "cartridge/blocks.h"

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "video/ppu.h"

namespace {

constexpr size_t PrgPageSize = 0x2000;
constexpr size_t ChrPageSize = 0x400;
constexpr size_t VideoMemorySize = 0x4000;

}  // namespace

int ProgramBlockPages(Console& c) {
    int pages = 0;
    while (pages < 256 && c.CartridgeImage.prgPages[pages] &&
           c.CartridgeImage.prgPages[pages] == c.CartridgeImage.prgRom + PrgPageSize * pages)
        ++pages;
    return pages;
}

int PatternBlockPages(Console& c) {
    const uintptr_t rom = reinterpret_cast<uintptr_t>(c.PpuState.videoMemory) -
                          reinterpret_cast<uintptr_t>(c.CartridgeImage.chrBlock);
    // With 8 KB in front of the video memory this is (0x2000 + 0x4000) / 0x400 = 24.
    return static_cast<int>((rom + VideoMemorySize) / ChrPageSize);
}

int UnitInBlock(const uint8_t* window, const uint8_t* block, int units, size_t unitSize) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(window);
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    // Testing at < start first keeps the unsigned subtraction from wrapping. An offset of 0x2100
    // in 0x2000-byte units gives 1.
    if (!window || !block || units <= 0 || at < start || at - start >= unitSize * static_cast<size_t>(units))
        return -1;
    return static_cast<int>((at - start) / unitSize);
}
