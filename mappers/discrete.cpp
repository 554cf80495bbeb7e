// Discrete-logic and simple latch boards: a latch stores the last byte
// written to a range and feeds its bits to the ROMs' high address lines, so
// one write selects the banks at once. No state outlives the write.
#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "video/frame.h"
#include "video/ppu.h"

namespace {

inline bool InRom(uint32_t address) { return address >= 0x8000; }

// 16 KB bank b at $8000 or $C000, 32 KB bank b, 8 KB pattern bank b.
inline void Prg16kLow(Console& c, int b) { MapPrg(c, 1, 2, b); }
inline void Prg16kHigh(Console& c, int b) { MapPrg(c, 3, 2, b); }
inline void Prg32k(Console& c, int b) { MapPrg(c, 1, 4, b); }
inline void Chr8k(Console& c, int b) { MapChr(c, 0, 8, b); }

}  // namespace

// 2: UNROM
void UnromWrite(Console& c, uint8_t v, uint32_t address) {
    if (InRom(address)) Prg16kLow(c, v);
}

// 3: CNROM
void CnromWrite(Console& c, uint8_t v, uint32_t address) {
    if (InRom(address)) Chr8k(c, v & 0x0F);
}

// 6: FFE F4 copier format
void Ffe4Write(Console& c, uint8_t v, uint32_t address) {
    if (!InRom(address)) return;
    Prg16kLow(c, (v >> 2) & 0x0F);
    Chr8k(c, v & 3);
}

// 7: AOROM, one-screen name tables picked by bit 4
void AoromWrite(Console& c, uint8_t v, uint32_t address) {
    if (!InRom(address)) return;
    Prg32k(c, v & 0x0F);
    SetMirroring(c, v & 0x10 ? OneScreenUpper : OneScreenLower);
}

// 8: FFE F3 copier format
void Ffe3Write(Console& c, uint8_t v, uint32_t address) {
    if (!InRom(address)) return;
    Prg16kLow(c, v >> 3);
    Chr8k(c, v & 7);
}

// 11: Color Dreams
void ColorDreamsWrite(Console& c, uint8_t v, uint32_t address) {
    if (!InRom(address)) return;
    Prg32k(c, v & 0x0F);
    Chr8k(c, v >> 4);
}

// 15: 100-in-1 multicart. Only $8000-$8003 exactly; b is a 16 KB bank and
// bit 7 swaps the 8 KB halves of each bank.
void Multicart15Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    if (address < 0x8000 || address > 0x8003) return;
    const int b = v & 0x3F;
    const int s = v >> 7;
    const int first = 2 * b + s;        // page shown in the first window of a pair
    const int second = 2 * b + (1 - s); // and in the second
    switch (address) {
        case 0x8000:
            MapPrgPage(c, 1, first);
            MapPrgPage(c, 2, second);
            MapPrgPage(c, 3, first + 2);
            MapPrgPage(c, 4, second + 2);
            SetMirroring(c, v & 0x40 ? Horizontal : Vertical);
            break;
        case 0x8001:
            MapPrgPage(c, 3, first);
            MapPrgPage(c, 4, second);
            break;
        case 0x8002:
            for (int w = 1; w <= 4; ++w) MapPrgPage(c, w, first);
            break;
        case 0x8003:
            MapPrgPage(c, 3, first);
            MapPrgPage(c, 4, second);
            SetMirroring(c, v & 0x40 ? Horizontal : Vertical);
            break;
    }
}

// 34: BNROM ($8000-$FFFF) and NINA-001 ($7FFD-$7FFF)
void BnromWrite(Console& c, uint8_t v, uint32_t address) {
    if (InRom(address) || address == 0x7FFD)
        Prg32k(c, v);
    else if (address == 0x7FFE)
        MapChr(c, 0, 4, v);
    else if (address == 0x7FFF)
        MapChr(c, 4, 4, v);
}

// 66: GNROM. Without a battery the latch answers every address from $4020.
void GnromWrite(Console& c, uint8_t v, uint32_t address) {
    if (!InRom(address) && c.CartridgeImage.battery) return;
    Prg32k(c, (v >> 4) & 3);
    Chr8k(c, v & 3);
}

// 70: 74161 board with 16 KB banks; bit 7 picks the name tables, one-screen
// pages when the image's four-screen flag is set.
void Mapper70Write(Console& c, uint8_t v, uint32_t address) {
    if (!InRom(address)) return;
    Prg16kLow(c, (v >> 4) & 7);
    Chr8k(c, v & 0x0F);
    if (c.CartridgeImage.fourScreen)
        SetMirroring(c, v & 0x80 ? OneScreenLower : OneScreenUpper);
    else
        SetMirroring(c, v & 0x80 ? Horizontal : Vertical);
}

// 72: Jaleco JF-17, every address from $4020; bit 7 latches the program
// bank, bit 6 the pattern bank.
void JalecoJf17Write(Console& c, uint8_t v, uint32_t) {
    if (v & 0x80) Prg16kLow(c, v & 0x3F);
    if (v & 0x40) Chr8k(c, v & 0x3F);
}

// 77: 74161 board with four name tables and 6 KB of pattern RAM
void Mapper77Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    if (!InRom(address)) return;
    Prg32k(c, v & 0x0F);
    MapChr(c, 0, 2, v >> 4);  // windows 2-7 stay on the pattern RAM
}

// 78: 74161 board with switchable mirroring
void Mapper78Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    if (!InRom(address)) return;
    Prg16kLow(c, v & 7);
    Chr8k(c, v >> 4);
    SetMirroring(c, v & 0x08 ? Vertical : Horizontal);
}

// 86: Jaleco JF-13, latch at $6000 only
void JalecoJf13Write(Console& c, uint8_t v, uint32_t address) {
    if (address != 0x6000) return;
    Prg32k(c, (v >> 4) & 3);
    Chr8k(c, ((v & 0x40) >> 4) | (v & 3));
}

// 87: 74139 latch at $6000; only bit 1 reaches the pattern ROM
void Mapper87Write(Console& c, uint8_t v, uint32_t address) {
    if (address == 0x6000) Chr8k(c, (v >> 1) & 1);
}

// 88, 89: Sunsoft-2 on the Sunsoft-3 board
void Sunsoft2Write(Console& c, uint8_t v, uint32_t address) {
    if (!InRom(address)) return;
    Prg16kLow(c, (v >> 4) & 7);
    Chr8k(c, ((v & 0x80) >> 4) | (v & 7));
    SetMirroring(c, v & 0x08 ? OneScreenUpper : OneScreenLower);
}

// 90: simplified board, one 8 KB page per register at $8000-$8003
void Mapper90Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    if (address >= 0x8000 && address <= 0x8003) MapPrgPage(c, 1 + static_cast<int>(address - 0x8000), v);
}

// 91: 2 KB pattern banks at $6000-$6FFF, 8 KB program pages at $7000-$7FFF
void Mapper91Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    if (address >= 0x6000 && address < 0x7000) {
        const uint32_t r = address & 7;  // bit 3 ignored
        if (r < 4) {
            MapChr(c, 2 * static_cast<int>(r), 2, v);
            return;
        }
    } else if (address >= 0x7000 && address < 0x8000) {
        const uint32_t nibble = address & 0x0F;
        if (nibble == 6 || nibble == 7) return;  // no effect and no second line
        if ((address & 4) == 0) {
            MapPrgPage(c, address & 1 ? 2 : 1, v);
            return;
        }
    }
    // Writes the board leaves without effect are traced a second time.
    TraceBoardWrite(c, v, address);
}

// 92: Jaleco JF-19, as JF-17 but the program bank goes to $C000
void JalecoJf19Write(Console& c, uint8_t v, uint32_t) {
    if (v & 0x80) Prg16kHigh(c, v & 0x3F);
    if (v & 0x40) Chr8k(c, v & 0x3F);
}

// 93: Sunsoft-2, 74161 variant
void Mapper93Write(Console& c, uint8_t v, uint32_t address) {
    if (InRom(address)) Prg16kLow(c, v >> 4);
}

namespace {

// 218: no registers and no pattern memory of its own; the console's 2 KB of
// name-table memory is the pattern memory too. The header picks the PPU
// address line that drives its page select: A10 (vertical), A11
// (horizontal), and with the four-screen flag A12 (alone) or A13 (with the
// vertical bit), the two one-screen forms.
void Mapper218PowerOn(Console& c) {
    const bool vertical = c.CartridgeImage.verticalMirroring;
    const int line = c.CartridgeImage.fourScreen ? (vertical ? 13 : 12) : (vertical ? 10 : 11);
    const auto pageAt = [&](uint32_t address) {
        return NameTablePagePointer(c, ((address >> line) & 1) ? UpperPage : LowerPage);
    };
    for (int w = 0; w < 8; ++w) c.ChrBankTable[w] = pageAt(0x400u * w);
    for (int slot = 0; slot < 4; ++slot) SetNameTable(c, slot, pageAt(0x2000u + 0x400u * slot));
}

// Power-on: 32 KB bank 0 at $8000-$FFFF.
void FirstBankPowerOn(Console& c) { Prg32k(c, 0); }

void AoromPowerOn(Console& c) {
    Prg32k(c, 0);
    SetMirroring(c, OneScreenLower);
}

// Windows 0-1 on ROM pages 0-1; 2-7 on 6 KB of the board's pattern RAM.
void Mapper77PowerOn(Console& c) {
    Prg32k(c, 0);
    for (int w = 2; w < 8; ++w) c.ChrBankTable[w] = c.PpuState.videoMemory + 0x400 * w;
    SetMirroring(c, FourScreen);
}

// A latch board: its register write, an optional power-on layout, the
// generic frame.
constexpr BoardRecord Latch(void (*write)(Console&, uint8_t, uint32_t), void (*powerOn)(Console&) = nullptr) {
    BoardRecord board;
    board.write = write;
    board.powerOn = powerOn;
    board.runFrame = RunGenericFrame;
    return board;
}

}  // namespace

const BoardRecord UnromBoard = Latch(UnromWrite);
const BoardRecord CnromBoard = Latch(CnromWrite);
const BoardRecord Ffe4Board = Latch(Ffe4Write, FirstBankPowerOn);
const BoardRecord AoromBoard = Latch(AoromWrite, AoromPowerOn);
const BoardRecord Ffe3Board = Latch(Ffe3Write, FirstBankPowerOn);
const BoardRecord ColorDreamsBoard = Latch(ColorDreamsWrite);
const BoardRecord Multicart15Board = Latch(Multicart15Write, FirstBankPowerOn);
const BoardRecord BnromBoard = Latch(BnromWrite, FirstBankPowerOn);
const BoardRecord GnromBoard = Latch(GnromWrite, FirstBankPowerOn);
const BoardRecord Mapper70Board = Latch(Mapper70Write);
const BoardRecord JalecoJf17Board = Latch(JalecoJf17Write);
const BoardRecord Mapper77Board = {
    .write = Mapper77Write, .powerOn = Mapper77PowerOn, .runFrame = RunGenericFrame, .patternRamWithRom = true};
const BoardRecord Mapper78Board = Latch(Mapper78Write);
const BoardRecord JalecoJf13Board = Latch(JalecoJf13Write, FirstBankPowerOn);
const BoardRecord Mapper87Board = Latch(Mapper87Write);
const BoardRecord Sunsoft2Board = Latch(Sunsoft2Write);
const BoardRecord Mapper90Board = Latch(Mapper90Write);
const BoardRecord Mapper91Board = Latch(Mapper91Write);
const BoardRecord JalecoJf19Board = Latch(JalecoJf19Write);
const BoardRecord Mapper93Board = Latch(Mapper93Write);
const BoardRecord Mapper218Board = Latch(nullptr, Mapper218PowerOn);
