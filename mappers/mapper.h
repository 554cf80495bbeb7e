// Cartridge boards: the register dispatch by mapper number and the banking
// operations every board handler is written in.
#pragma once

#include <cstdint>

#include "cheats/cheats.h"
#include "console/machine.h"
#include "mappers/board.h"
#include "mappers/mapper_state.h"

// The board-register place `offset` (a BoardRecord field) of a console; null
// for NoBoardPlace.
template <class T>
inline T* BoardPlace(Console& c, size_t offset) {
    if (offset == NoBoardPlace) return nullptr;
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(&c.MapperState) + offset);
}

// Name-table arrangements; the four-way mirroring values of several boards
// are 0 Vertical, 1 Horizontal, 2 OneScreenLower, 3 OneScreenUpper.
enum Arrangement { Vertical, Horizontal, OneScreenLower, OneScreenUpper, FourScreen };

// Name-table pages of the video memory: the console's two, and the third and
// fourth that four-screen boards supply.
enum NameTablePage { LowerPage, UpperPage, ThirdPage, FourthPage };

// A board memory block of a console: where it lies and its size.
struct BoardBlock {
    uint8_t* data;
    size_t size;
};

inline BoardBlock BoardBlockOf(Console& c, const BoardMemory& m) { return {BoardPlace<uint8_t>(c, m.offset), m.size}; }

using MapperHandler = void (*)(Console& c, uint8_t value, uint32_t address);

// The trace line of a board write.
void TraceMapperWrite(Console& c, uint8_t value, uint32_t address);
// Every CPU write to $4020-$FFFF unless the disk system is loaded. Inline:
// every bank switch comes through here, straight from the instruction loop.
inline void MapperWrite(Console& c, uint8_t value, uint32_t address) {
    if (c.TraceLog.traceActive) TraceMapperWrite(c, value, address);
    if (const MapperHandler handler = c.CurrentBoard->write) handler(c, value, address);
}

// Banking operations. Windows: program 0 = $6000, 1 = $8000 ... 4 = $E000;
// pattern 0-7 = PPU $0000 ... $1C00. Every page index wraps modulo the count.
// Inline: games switch banks hundreds of times a frame.
inline int WrapPage(int page, int count) {
    // Page counts are mostly powers of two, where a mask does what the
    // division would.
    if (count > 0 && (count & (count - 1)) == 0) return page & (count - 1);
    const int r = page % count;
    return r < 0 ? r + count : r;
}
void MapPrg(Console& c, int firstWindow, int pageCount, int bank);
inline void MapPrgPage(Console& c, int window, int page) {
    uint8_t* mapped = c.CartridgeImage.prgPages[WrapPage(page, c.CartridgeImage.prgPageCount)];
    c.PrgBankTable[window] = mapped;
    if (!c.Cheats.romReads.empty() && window > 0) [[unlikely]]
        CheatWindow(c, window, mapped);
}
void MapChr(Console& c, int firstWindow, int pageCount, int bank);
inline void MapChrPage(Console& c, int window, int page) {
    c.ChrBankTable[window] = c.CartridgeImage.chrPages[WrapPage(page, c.CartridgeImage.chrPageCount)];
}
void SetMirroring(Console& c, Arrangement arrangement);
void SetNameTable(Console& c, int slot, uint8_t* page);
uint8_t* NameTablePagePointer(Console& c, NameTablePage page);

// The 8 KB program page a window shows, or -1 when it shows no program ROM.
int PrgPageOf(Console& c, int window);

// Selects the board of MapperNumber, then applies the power-on bank layout:
// the default for every board, then the board's own.
void MapperPowerOn(Console& c);
// What a console reset does to the board (only MMC1 reacts).
void MapperConsoleReset(Console& c);

// Register reads answered by boards: $5000-$5FFF on mapper 5,
// $4800/$5000/$5800 on mapper 19.
uint8_t Mmc5Read(Console& c, uint32_t address);
uint8_t Namco106Read(Console& c, uint32_t address);

// CHR latches of MMC2 (mapper 9) and MMC4 (mapper 10): the background pass
// calls the board's hook with every tile number right after drawing it; only
// tiles $FD and $FE move a latch.
void Mmc2LatchHook(Console& c, uint8_t tile);
void Mmc4LatchHook(Console& c, uint8_t tile);

// Appends "\n%02X to %04X\n" while tracing: the entry line of most boards.
void TraceBoardWrite(Console& c, uint8_t value, uint32_t address);
