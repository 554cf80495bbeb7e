// The picture unit's registers and memories as the CPU sees them, with the
// bits of its three flag registers.
#pragma once

#include <cstdint>

struct PpuStateRecord {
    uint8_t control1;       // $2000 PPUCTRL: the Ctrl bits below
    uint8_t control2;       // $2001 PPUMASK: the Mask bits below
    uint8_t status;         // $2002 PPUSTATUS: the Status bits below, bits 0-5 always 0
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

// $2000 PPUCTRL, PpuState.control1
constexpr uint8_t CtrlHorizontalTable = 0x01;  // name table at $2400 rather than $2000
constexpr uint8_t CtrlVerticalTable = 0x02;    // name table at $2800 rather than $2000
constexpr uint8_t CtrlNameTableBits = 0x03;    // both name-table selects
constexpr uint8_t CtrlStep32 = 0x04;           // $2007 steps the address by 32, else 1
constexpr uint8_t CtrlSpriteHalf = 0x08;       // 8x8 sprite patterns at $1000
constexpr uint8_t CtrlBackgroundHalf = 0x10;   // background patterns at $1000
constexpr uint8_t CtrlTallSprites = 0x20;      // 8x16 sprites
constexpr uint8_t CtrlNmi = 0x80;              // NMI at the start of vertical blank

// $2001 PPUMASK, PpuState.control2
constexpr uint8_t MaskMonochrome = 0x01;      // colours from the grey set
constexpr uint8_t MaskShowLeftColumn = 0x02;  // clear: pixels 0-7 forced to the backdrop
constexpr uint8_t MaskBackground = 0x08;      // background enabled
constexpr uint8_t MaskSprites = 0x10;         // sprites enabled
constexpr uint8_t MaskRenderBits = 0x18;      // background or sprites enabled
constexpr int MaskEmphasisShift = 5;          // bits 5-7: blue, green, red emphasis

// $2002 PPUSTATUS, PpuState.status
constexpr uint8_t StatusSpriteZero = 0x40;  // sprite-0 hit
constexpr uint8_t StatusVblank = 0x80;      // vertical blank

