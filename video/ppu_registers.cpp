// The picture unit's CPU-side registers, its 16 KB address space and sprite
// DMA. There is no internal scroll register: $2005 and $2006 land in separate
// fields, and a $2006 write while the picture is drawn is recorded as a split
// line from which the background follows the address instead of the scroll.
#include <cstring>

#include "cartridge/cartridge.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "video/ppu.h"

PpuStateRecord PpuState;

namespace {

constexpr uint32_t PaletteBase = 0x3F00;

inline bool InRange(int32_t line, int32_t first, int32_t last) { return line >= first && line <= last; }

// Boards that keep pattern RAM behind some windows although the image has
// pattern ROM: 77 (74161 with 6 KB RAM) and 20 (the disk system).
inline bool PatternWritable() {
    return CartridgeImage.chrRom8kCount == 0 || CurrentBoard->patternRamWithRom;
}

inline void StepAddress() {
    PpuState.ppuAddress = static_cast<uint16_t>(PpuState.ppuAddress + ((PpuState.control1 & CtrlStep32) ? 32 : 1));
}

// The eight entry-0 bytes ($3F00, $3F04 ... $3F1C) share the backdrop colour:
// only $3F00 and $3F10 set it, the other six ignore writes.
void PaletteWrite(uint8_t value, uint32_t address) {
    uint8_t* palette = PpuState.videoMemory + PaletteBase;
    const uint32_t entry = address & 0x1F;
    value &= 0x3F;  // 64 colour numbers
    if (entry & 3) {
        palette[entry] = value;
    } else if (entry == 0x00 || entry == 0x10) {
        for (uint32_t e = 0; e < 0x20; e += 4) palette[e] = value;
    }
}

void WriteControl1(uint8_t value) {
    // While lines are drawn the vertical name-table bit is held; it moves only
    // with the vertical scroll between frames.
    if (InRange(PpuState.scanline, 1, 239) && RenderingOn())
        PpuState.control1 = static_cast<uint8_t>((PpuState.control1 & CtrlVerticalTable) | (value & ~CtrlVerticalTable));
    else
        PpuState.control1 = value;
}

void WriteControl2(uint8_t value) {
    // Rendering switched on mid-picture after a split: the split restarts at
    // the line before this one.
    if (InRange(PpuState.scanline, 8, 223) && !RenderingOn() && (value & MaskRenderBits) && PpuState.splitLine != 0)
        PpuState.splitLine = PpuState.scanline - 1;
    PpuState.control2 = value;
}

void WriteScroll(uint8_t value) {
    if (PpuState.scrollToggle == 0) {
        PpuState.hScroll = value;
        PpuState.scrollToggle = 1;
    } else {
        // Mid-picture with rendering on only the horizontal scroll moves.
        if (!(InRange(PpuState.scanline, 8, 223) && RenderingOn())) PpuState.vScroll = value;
        PpuState.scrollToggle = 0;
    }
    if (PpuState.scanline <= 7 || PpuState.scanline >= 224) PpuState.splitLine = 0;
    PpuState.addressToggle = 0;
}

void WriteAddress(uint8_t value) {
    const bool midPicture = InRange(PpuState.scanline, 8, 231);
    if (PpuState.addressToggle == 0) {
        PpuState.ppuAddress = static_cast<uint16_t>((value << 8) | (PpuState.ppuAddress & 0x00FF));
        PpuState.addressToggle = 1;
    } else {
        PpuState.ppuAddress = static_cast<uint16_t>((PpuState.ppuAddress & 0xFF00) | value);
        PpuState.addressToggle = 0;
        if (midPicture) {
            if (CurrentBoard->tileRowSplit)
                PpuState.splitLine = PpuState.renderLine - 2;
            else
                // A write late in the line takes effect from the next line on.
                PpuState.splitLine = (CpuState.cycles + CpuState.splitPoint > 70) ? PpuState.renderLine
                                                                                   : PpuState.renderLine - 1;
        }
    }
    if (!midPicture) PpuState.splitLine = -1;
    PpuState.hScroll = 0;
    PpuState.vScroll = 0;
    PpuState.scrollToggle = 0;
    PpuState.control1 &= static_cast<uint8_t>(~CtrlNameTableBits);
}

}  // namespace

uint8_t VramRead(uint32_t address) {
    address &= 0x3FFF;
    if (address < 0x2000) return ChrBankTable[address >> 10][address & 0x3FF];
    if (address < 0x3000) return NameTableWindows[(address >> 10) - 8][address & 0x3FF];
    // $3000-$3FFF: the video memory itself, mirrors not decoded.
    return PpuState.videoMemory[address];
}

void VramWrite(uint8_t value, uint32_t address) {
    address &= 0x3FFF;
    if (address < 0x2000) {
        if (PatternWritable()) ChrBankTable[address >> 10][address & 0x3FF] = value;
    } else if (address < 0x3000) {
        NameTableWindows[(address >> 10) - 8][address & 0x3FF] = value;
    } else if (address >= PaletteBase && address < PaletteBase + 0x20) {
        PaletteWrite(value, address);
    }
    // $3000-$3EFF and $3F20-$3FFF: ignored.
}

void PpuRegisterWrite(uint8_t value, uint32_t address) {
    switch (address & 7) {
        case 0: WriteControl1(value); break;  // $2000 PPUCTRL
        case 1: WriteControl2(value); break;  // $2001 PPUMASK
        case 2: break;                        // $2002 PPUSTATUS: read only
        case 3: PpuState.spriteAddress = value; break;  // $2003 OAMADDR
        case 4:                                         // $2004 OAMDATA
            PpuState.spriteRam[PpuState.spriteAddress] = value;
            PpuState.spriteAddress = static_cast<uint8_t>(PpuState.spriteAddress + 1);
            break;
        case 5: WriteScroll(value); break;   // $2005 PPUSCROLL
        case 6: WriteAddress(value); break;  // $2006 PPUADDR
        case 7:                              // $2007 PPUDATA
            // A write also loads the read latch.
            PpuState.readBuffer = value;
            VramWrite(value, PpuState.ppuAddress);
            StepAddress();
            break;
    }
}

uint8_t PpuRegisterRead(uint32_t address) {
    uint8_t result = 0;
    if (address == 0x2002) {
        result = PpuState.status;
        // The sprite-0 hit stays until the next vertical blank.
        PpuState.status &= static_cast<uint8_t>(~StatusVblank);
        PpuState.scrollToggle = 0;
        PpuState.addressToggle = 0;
    } else if (address == 0x2007) {
        // Every address, the palette included, reads one access late.
        result = PpuState.readBuffer;
        PpuState.readBuffer = VramRead(PpuState.ppuAddress);
        StepAddress();
    }
    return result;
}

bool PpuStatusReadIsQuiet() {
    return !(PpuState.status & StatusVblank) && PpuState.scrollToggle == 0 && PpuState.addressToggle == 0;
}

void SpriteDma(uint8_t page) {
    const uint32_t source = static_cast<uint32_t>(page) << 8;
    const uint8_t* from;
    if (page < 0x20)
        from = LowMemory + (source & 0x7FF);
    else if (page < 0x80)
        from = PrgBankTable[0] + (source & 0x1FFF);  // every page of $2000-$7FFF reads the $6000 window
    else
        from = PrgBankTable[(source >> 13) - 3] + (source & 0x1FFF);
    // Always the whole of sprite memory from entry 0, whatever $2003 holds.
    std::memcpy(PpuState.spriteRam, from, 256);
}
