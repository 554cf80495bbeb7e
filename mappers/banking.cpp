// The shared banking operations. A switch resolves page indexes to window
// pointers at the moment of the write; nothing is resolved later.
#include "cartridge/cartridge.h"
#include "mappers/mapper.h"
#include "video/ppu.h"

namespace {

inline int Wrap(int page, int count) {
    // Page counts are mostly powers of two, where a mask does what the
    // division would; games switch banks many times a frame.
    if (count > 0 && (count & (count - 1)) == 0) return page & (count - 1);
    const int r = page % count;
    return r < 0 ? r + count : r;
}

}  // namespace

void MapPrg(int firstWindow, int pageCount, int bank) {
    for (int i = 0; i < pageCount; ++i) MapPrgPage(firstWindow + i, bank * pageCount + i);
}

void MapPrgPage(int window, int page) {
    PrgBankTable[window] = CartridgeImage.prgPages[Wrap(page, CartridgeImage.prgPageCount)];
}

void MapChr(int firstWindow, int pageCount, int bank) {
    for (int i = 0; i < pageCount; ++i) MapChrPage(firstWindow + i, bank * pageCount + i);
}

void MapChrPage(int window, int page) {
    ChrBankTable[window] = CartridgeImage.chrPages[Wrap(page, CartridgeImage.chrPageCount)];
}

uint8_t* NameTablePagePointer(NameTablePage page) {
    return PpuState.videoMemory + 0x2000 + 0x400 * page;
}

void SetNameTable(int slot, uint8_t* page) { NameTableWindows[slot] = page; }

void SetMirroring(Arrangement arrangement) {
    static constexpr NameTablePage Layout[5][4] = {
        {LowerPage, UpperPage, LowerPage, UpperPage},  // Vertical
        {LowerPage, LowerPage, UpperPage, UpperPage},  // Horizontal
        {LowerPage, LowerPage, LowerPage, LowerPage},  // OneScreenLower
        {UpperPage, UpperPage, UpperPage, UpperPage},  // OneScreenUpper
        {LowerPage, UpperPage, ThirdPage, FourthPage}, // FourScreen
    };
    for (int slot = 0; slot < 4; ++slot) SetNameTable(slot, NameTablePagePointer(Layout[arrangement][slot]));
}

int PrgPageOf(int window) {
    const uint8_t* block = PrgBankTable[window];
    for (int page = 0; page < CartridgeImage.prgPageCount; ++page)
        if (CartridgeImage.prgPages[page] == block) return page;
    return -1;
}
