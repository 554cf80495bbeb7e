// The picture unit as the CPU sees it: registers $2000-$2007, sprite DMA,
// the 16 KB PPU address space and the sprite memory.
#pragma once

#include <cstdint>

struct PpuStateRecord {
    // $2000 PPUCTRL: bits 0-1 name table (bit 0 horizontal, bit 1 vertical),
    // bit 2 address step 32, bit 3 8x8 sprite patterns at $1000, bit 4
    // background patterns at $1000, bit 5 8x16 sprites, bit 7 NMI at vblank.
    uint8_t control1;
    // $2001 PPUMASK: bit 0 monochrome, bit 1 left column shown, bit 3
    // background, bit 4 sprites, bits 5-7 colour emphasis.
    uint8_t control2;
    uint8_t status;         // $2002: bit 7 vertical blank, bit 6 sprite-0 hit
    uint8_t spriteAddress;  // $2003
    uint8_t hScroll;        // first $2005 write of a pair
    uint8_t vScroll;        // second $2005 write of a pair
    uint8_t scrollToggle;   // 0: next $2005 write is the first of a pair
    uint32_t addressToggle; // 0: next $2006 write is the high byte
    uint16_t ppuAddress;    // $2006/$2007 address, masked to 14 bits on access
    uint8_t readBuffer;     // the $2007 read latch
    int32_t splitLine;      // 0 none; -1 from the first line; L counting rows from line L
    int32_t scanline;       // the line the frame runner is on
    int32_t renderLine;     // the line most recently prepared by the renderer
    uint8_t* spriteRam;     // 64 entries of Y, tile, attributes, X
    uint8_t* videoMemory;   // image of PPU $0000-$3FFF
};

extern PpuStateRecord PpuState;

// $2000-$2007, exact addresses.
void PpuRegisterWrite(uint8_t value, uint32_t address);
// $2002 and $2007.
uint8_t PpuRegisterRead(uint32_t address);
// The $4014 write: copies CPU page `page` to sprite memory.
void SpriteDma(uint8_t page);

// One byte of the PPU address space, through the pattern and name-table windows.
uint8_t VramRead(uint32_t address);
void VramWrite(uint8_t value, uint32_t address);
