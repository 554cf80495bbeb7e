// The shared banking operations. A switch resolves page indexes to window
// pointers at the moment of the write; nothing is resolved later.
#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "mappers/mapper.h"
#include "video/ppu.h"

// Turns bank numbers into page numbers and points the console's memory windows at those pages. A
// bank is pageCount consecutive pages, so bank 3 with two pages fills its windows with pages 6 and
// 7.
void MapPrg(Console& c, int firstWindow, int pageCount, int bank) {
    for (int i = 0; i < pageCount; ++i) MapPrgPage(c, firstWindow + i, bank * pageCount + i);
}

void MapChr(Console& c, int firstWindow, int pageCount, int bank) {
    for (int i = 0; i < pageCount; ++i) MapChrPage(c, firstWindow + i, bank * pageCount + i);
}

// The enumerator's numeric value is the multiplier, one 1 KB step per page from offset 0x2000.
uint8_t* NameTablePagePointer(Console& c, NameTablePage page) {
    return c.PpuState.videoMemory + 0x2000 + 0x400 * page;
}

void SetNameTable(Console& c, int slot, uint8_t* page) { c.NameTableWindows[slot] = page; }

void SetMirroring(Console& c, Arrangement arrangement) {
    // Rows are indexed by the Arrangement value, so their order has to follow that enumeration.
    static constexpr NameTablePage Layout[5][4] = {
        {LowerPage, UpperPage, LowerPage, UpperPage},  // Vertical
        {LowerPage, LowerPage, UpperPage, UpperPage},  // Horizontal
        {LowerPage, LowerPage, LowerPage, LowerPage},  // OneScreenLower
        {UpperPage, UpperPage, UpperPage, UpperPage},  // OneScreenUpper
        {LowerPage, UpperPage, ThirdPage, FourthPage}, // FourScreen
    };
    for (int slot = 0; slot < 4; ++slot) SetNameTable(c, slot, NameTablePagePointer(c, Layout[arrangement][slot]));
}

// Compares page pointers, not contents; a window on memory outside the program ROM pages gives -1.
int PrgPageOf(Console& c, int window) {
    const uint8_t* block = MappedPrgPage(c, window);
    for (int page = 0; page < c.CartridgeImage.prgPageCount; ++page)
        if (c.CartridgeImage.prgPages[page] == block) return page;
    return -1;
}
