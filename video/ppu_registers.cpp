// The picture unit's CPU-side registers, its 16 KB address space and sprite
// DMA. There is no internal scroll register: $2005 and $2006 land in separate
// fields, and a $2006 write while the picture is drawn is recorded as a split
// line from which the background follows the address instead of the scroll.
#include <cstring>

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "console/units.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "save/state_io.h"
#include "video/ppu.h"


namespace {

constexpr uint32_t PaletteBase = 0x3F00;

inline bool InRange(int32_t line, int32_t first, int32_t last) { return line >= first && line <= last; }

// Boards that keep pattern RAM behind some windows although the image has
// pattern ROM: 77 (74161 with 6 KB RAM) and 20 (the disk system).
inline bool PatternWritable(Console& c) {
    return c.CartridgeImage.chrRom8kCount == 0 || c.CurrentBoard->patternRamWithRom;
}

inline void StepAddress(Console& c) {
    c.PpuState.ppuAddress = static_cast<uint16_t>(c.PpuState.ppuAddress + ((c.PpuState.control1 & CtrlStep32) ? 32 : 1));
}

// The eight entry-0 bytes ($3F00, $3F04 ... $3F1C) share the backdrop colour:
// only $3F00 and $3F10 set it, the other six ignore writes.
void PaletteWrite(Console& c, uint8_t value, uint32_t address) {
    uint8_t* palette = c.PpuState.videoMemory + PaletteBase;
    const uint32_t entry = address & 0x1F;
    value &= 0x3F;  // 64 colour numbers
    if (entry & 3) {
        palette[entry] = value;
    } else if (entry == 0x00 || entry == 0x10) {
        for (uint32_t e = 0; e < 0x20; e += 4) palette[e] = value;
    }
}

void WriteControl1(Console& c, uint8_t value) {
    // While lines are drawn the vertical name-table bit is held; it moves only
    // with the vertical scroll between frames.
    if (InRange(c.PpuState.scanline, 1, 239) && RenderingOn(c))
        c.PpuState.control1 = static_cast<uint8_t>((c.PpuState.control1 & CtrlVerticalTable) | (value & ~CtrlVerticalTable));
    else
        c.PpuState.control1 = value;
}

void WriteControl2(Console& c, uint8_t value) {
    // Rendering switched on mid-picture after a split: the split restarts at
    // the line before this one.
    if (InRange(c.PpuState.scanline, 8, 223) && !RenderingOn(c) && (value & MaskRenderBits) && c.PpuState.splitLine != 0)
        c.PpuState.splitLine = c.PpuState.scanline - 1;
    c.PpuState.control2 = value;
}

void WriteScroll(Console& c, uint8_t value) {
    if (c.PpuState.scrollToggle == 0) {
        c.PpuState.hScroll = value;
        c.PpuState.scrollToggle = 1;
    } else {
        // Mid-picture with rendering on only the horizontal scroll moves.
        if (!(InRange(c.PpuState.scanline, 8, 223) && RenderingOn(c))) c.PpuState.vScroll = value;
        c.PpuState.scrollToggle = 0;
    }
    if (c.PpuState.scanline <= 7 || c.PpuState.scanline >= 224) c.PpuState.splitLine = 0;
    c.PpuState.addressToggle = 0;
}

void WriteAddress(Console& c, uint8_t value) {
    const bool midPicture = InRange(c.PpuState.scanline, 8, 231);
    if (c.PpuState.addressToggle == 0) {
        c.PpuState.ppuAddress = static_cast<uint16_t>((value << 8) | (c.PpuState.ppuAddress & 0x00FF));
        c.PpuState.addressToggle = 1;
    } else {
        c.PpuState.ppuAddress = static_cast<uint16_t>((c.PpuState.ppuAddress & 0xFF00) | value);
        c.PpuState.addressToggle = 0;
        if (midPicture) {
            if (c.CurrentBoard->tileRowSplit)
                c.PpuState.splitLine = c.PpuState.renderLine - 2;
            else
                // A write late in the line takes effect from the next line on.
                c.PpuState.splitLine = (c.CpuState.cycles + c.CpuState.splitPoint > 70) ? c.PpuState.renderLine
                                                                                   : c.PpuState.renderLine - 1;
        }
    }
    if (!midPicture) c.PpuState.splitLine = -1;
    c.PpuState.hScroll = 0;
    c.PpuState.vScroll = 0;
    c.PpuState.scrollToggle = 0;
    c.PpuState.control1 &= static_cast<uint8_t>(~CtrlNameTableBits);
}

}  // namespace

uint8_t VramRead(Console& c, uint32_t address) {
    address &= 0x3FFF;
    if (address < 0x2000) return c.ChrBankTable[address >> 10][address & 0x3FF];
    if (address < 0x3000) return c.NameTableWindows[(address >> 10) - 8][address & 0x3FF];
    // $3000-$3FFF: the video memory itself, mirrors not decoded.
    return c.PpuState.videoMemory[address];
}

void VramWrite(Console& c, uint8_t value, uint32_t address) {
    address &= 0x3FFF;
    if (address < 0x2000) {
        if (PatternWritable(c)) {
            c.ChrBankTable[address >> 10][address & 0x3FF] = value;
            PatternMemoryWritten(c);
        }
    } else if (address < 0x3000) {
        uint8_t* page = c.NameTableWindows[(address >> 10) - 8];
        page[address & 0x3FF] = value;
        // A board may show a page of pattern memory as a name table.
        if (InPatternMemory(c, page)) PatternMemoryWritten(c);
    } else if (address >= PaletteBase && address < PaletteBase + 0x20) {
        PaletteWrite(c, value, address);
    }
    // $3000-$3EFF and $3F20-$3FFF: ignored.
}

void PpuRegisterWrite(Console& c, uint8_t value, uint32_t address) {
    switch (address & 7) {
        case 0: WriteControl1(c, value); break;  // $2000 PPUCTRL
        case 1: WriteControl2(c, value); break;  // $2001 PPUMASK
        case 2: break;                        // $2002 PPUSTATUS: read only
        case 3: c.PpuState.spriteAddress = value; break;  // $2003 OAMADDR
        case 4:                                         // $2004 OAMDATA
            c.PpuState.spriteRam[c.PpuState.spriteAddress] = value;
            SpriteMemoryWritten(c);
            c.PpuState.spriteAddress = static_cast<uint8_t>(c.PpuState.spriteAddress + 1);
            break;
        case 5: WriteScroll(c, value); break;   // $2005 PPUSCROLL
        case 6: WriteAddress(c, value); break;  // $2006 PPUADDR
        case 7:                              // $2007 PPUDATA
            // A write also loads the read latch.
            c.PpuState.readBuffer = value;
            VramWrite(c, value, c.PpuState.ppuAddress);
            StepAddress(c);
            break;
    }
}

uint8_t PpuRegisterRead(Console& c, uint32_t address) {
    uint8_t result = 0;
    if (address == 0x2002) {
        result = c.PpuState.status;
        // The sprite-0 hit stays until the next vertical blank.
        c.PpuState.status &= static_cast<uint8_t>(~StatusVblank);
        c.PpuState.scrollToggle = 0;
        c.PpuState.addressToggle = 0;
    } else if (address == 0x2007) {
        // Every address, the palette included, reads one access late.
        result = c.PpuState.readBuffer;
        c.PpuState.readBuffer = VramRead(c, c.PpuState.ppuAddress);
        StepAddress(c);
    }
    return result;
}

bool PpuStatusReadIsQuiet(Console& c) {
    return !(c.PpuState.status & StatusVblank) && c.PpuState.scrollToggle == 0 && c.PpuState.addressToggle == 0;
}

void SpriteDma(Console& c, uint8_t page) {
    const uint32_t source = static_cast<uint32_t>(page) << 8;
    const uint8_t* from;
    if (page < 0x20)
        from = c.LowMemory + (source & 0x7FF);
    else if (page < 0x80)
        from = c.PrgBankTable[0] + (source & 0x1FFF);  // every page of $2000-$7FFF reads the $6000 window
    else
        from = c.PrgBankTable[(source >> 13) - 3] + (source & 0x1FFF);
    // Always the whole of sprite memory from entry 0, whatever $2003 holds.
    std::memcpy(c.PpuState.spriteRam, from, 256);
    SpriteMemoryWritten(c);
}

namespace {

constexpr size_t VideoMemorySize = 0x4000;
constexpr size_t SpriteRamSize = 256;

void ClearPicture(Console& c) {
    c.PpuState = {};
    c.spriteZeroOnLine = false;
}

// The registers start clear; scanline and split follow from the first frame.
void PowerOnPicture(Console& c) {
    PpuStateRecord& p = c.PpuState;
    p.control1 = p.control2 = p.status = 0;
    p.spriteAddress = p.hScroll = p.vScroll = 0;
    p.scrollToggle = 0;
    p.addressToggle = 0;
    p.ppuAddress = 0;
    p.readBuffer = 0;
    p.splitLine = 0;
    PictureMemoryReplaced(c);
}

// The reset button clears PPUCTRL, PPUMASK and PPUSTATUS.
void ResetPicture(Console& c) {
    c.PpuState.status = 0;
    c.PpuState.control1 = 0;
    c.PpuState.control2 = 0;
}

void PictureState(Console& c, StateIo& io) {
    PpuStateRecord& p = c.PpuState;
    io.Value(p.control1), io.Value(p.control2), io.Value(p.status), io.Value(p.spriteAddress);
    io.Value(p.hScroll), io.Value(p.vScroll), io.Value(p.scrollToggle), io.Value(p.addressToggle);
    io.Value(p.ppuAddress), io.Value(p.readBuffer), io.Value(p.splitLine), io.Value(p.scanline);
    io.Value(p.renderLine);
    io.Raw(p.videoMemory, VideoMemorySize);
    io.Raw(p.spriteRam, SpriteRamSize);
    if (io.Loading()) PictureMemoryReplaced(c);
    io.Flag(c.spriteZeroOnLine);
}

bool PictureStateValid(const Console& c) {
    const PpuStateRecord& p = c.PpuState;
    return Within(p.scanline, 0, 262) && Within(p.renderLine, 0, 262) && Within(p.splitLine, -1, 262);
}

}  // namespace

const UnitRecord PictureUnit = {
    .name = "picture unit",
    .clear = ClearPicture,
    .powerOn = PowerOnPicture,
    .reset = ResetPicture,
    .state = PictureState,
    .stateValid = PictureStateValid,
};
