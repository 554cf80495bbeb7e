// More latch boards: one write selects the banks at once. CPROM (13),
// UN1ROM (94), Jaleco JF-11/JF-14 (140), the UNROM with its first bank
// fixed (180), CNROM with pattern disable (185), and the boards of mappers
// 240 and 241.
#include <cstring>

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "video/frame.h"
#include "video/ppu.h"

namespace {

inline bool InRom(uint32_t address) { return address >= 0x8000; }
inline void Prg32k(Console& c, int b) { MapPrg(c, 1, 4, b); }
inline void Chr8k(Console& c, int b) { MapChr(c, 0, 8, b); }

void FirstBankPowerOn(Console& c) { Prg32k(c, 0); }

// 185: while the pattern ROM is off the bus the PPU reads $FF. The page of
// $FF is the video memory's first 1 KB, which pattern RAM would use and an
// image with pattern ROM leaves free.
uint8_t* PatternOffPage(Console& c) { return c.PpuState.videoMemory; }

bool PatternGuarded(const Console& c) { return c.CartridgeImage.chrRom8kCount != 0; }

void PatternGuardLayout(Console& c) {
    if (c.MapperState.latchBoards.patternDisabled && PatternGuarded(c))
        for (int w = 0; w < 8; ++w) c.ChrBankTable[w] = PatternOffPage(c);
    else
        Chr8k(c, 0);
}

void PatternGuardPowerOn(Console& c) {
    if (PatternGuarded(c)) std::memset(PatternOffPage(c), 0xFF, 0x400);
    PatternGuardLayout(c);
}

bool PatternGuardStateValid(const Console& c) {
    const int32_t off = c.MapperState.latchBoards.patternDisabled;
    return off == 0 || off == 1;
}

}  // namespace

// 13: CPROM, 16 KB of pattern RAM: bits 0-1 the 4 KB bank at $1000, the
// first 4 KB fixed at $0000.
void CpromWrite(Console& c, uint8_t v, uint32_t address) {
    if (InRom(address)) MapChr(c, 4, 4, v & 3);
}

// 94: UN1ROM, bits 2-4 the 16 KB bank at $8000.
void Un1romWrite(Console& c, uint8_t v, uint32_t address) {
    if (InRom(address)) MapPrg(c, 1, 2, (v >> 2) & 7);
}

// 140: Jaleco JF-11/JF-14, latch at $6000-$7FFF: bits 4-5 a 32 KB bank,
// bits 0-3 an 8 KB pattern bank.
void JalecoJf11Write(Console& c, uint8_t v, uint32_t address) {
    if (address < 0x6000 || address >= 0x8000) return;
    Prg32k(c, (v >> 4) & 3);
    Chr8k(c, v & 0x0F);
}

// 180: UNROM with the first 16 KB fixed at $8000; the value the bank at $C000.
void Unrom180Write(Console& c, uint8_t v, uint32_t address) {
    if (InRom(address)) MapPrg(c, 3, 2, v);
}

// 185: CNROM whose pattern ROM answers only for its key value: on
// submappers 4-7 bits 0-1 equal to 0-3; on submapper 0 any value with a low
// nibble other than 0, except $13.
void PatternGuardWrite(Console& c, uint8_t v, uint32_t address) {
    if (!InRom(address)) return;
    const int sub = c.CartridgeImage.submapper;
    const bool on = sub >= 4 && sub <= 7 ? (v & 3) == sub - 4 : (v & 0x0F) != 0 && v != 0x13;
    c.MapperState.latchBoards.patternDisabled = on ? 0 : 1;
    PatternGuardLayout(c);
}

// 240: latch at $4020-$5FFF: bits 4-7 a 32 KB bank, bits 0-3 an 8 KB pattern bank.
void Mapper240Write(Console& c, uint8_t v, uint32_t address) {
    if (address >= 0x6000) return;
    Prg32k(c, v >> 4);
    Chr8k(c, v & 0x0F);
}

// 241: the value a 32 KB bank; 8 KB of pattern RAM.
void Mapper241Write(Console& c, uint8_t v, uint32_t address) {
    if (InRom(address)) Prg32k(c, v);
}

const BoardRecord CpromBoard = {
    .write = CpromWrite, .powerOn = FirstBankPowerOn, .runFrame = RunGenericFrame, .patternRamBytes = 0x4000};
const BoardRecord Un1romBoard = {.write = Un1romWrite, .runFrame = RunGenericFrame};
const BoardRecord JalecoJf11Board = {.write = JalecoJf11Write, .powerOn = FirstBankPowerOn, .runFrame = RunGenericFrame};
const BoardRecord Unrom180Board = {.write = Unrom180Write, .runFrame = RunGenericFrame};
const BoardRecord PatternGuardBoard = {.write = PatternGuardWrite,
                                       .powerOn = PatternGuardPowerOn,
                                       .runFrame = RunGenericFrame,
                                       .knownSubmappers = 0b1111'0001,
                                       .stateValid = PatternGuardStateValid};
const BoardRecord Mapper240Board = {.write = Mapper240Write, .powerOn = FirstBankPowerOn, .runFrame = RunGenericFrame};
const BoardRecord Mapper241Board = {.write = Mapper241Write, .powerOn = FirstBankPowerOn, .runFrame = RunGenericFrame};
