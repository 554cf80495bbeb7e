// Every board register that outlives a write, grouped by board family. One
// image is loaded per run, so the groups of the other families simply keep
// their power-on values.
#pragma once

#include <cstdint>

#include "cpu/machine.h"

constexpr int Mmc5PrgRamSize = 0x2000;

struct Mmc1Registers {
    uint8_t shift[4];       // serial accumulators, one per register
    uint8_t shiftCount[4];  // bits received by each accumulator
    uint8_t prgMode;        // 0: 32 KB; 1: first bank fixed at $8000; 3: last bank fixed at $C000
    uint8_t chrMode;        // 0: one 8 KB bank; 1: two 4 KB banks
    uint8_t prgMask;        // $1F, or $0F after a mode-0/1 write on a large image
    uint8_t bankCount;      // 16 KB banks in the image
    uint8_t block;          // selected 256 KB block, 0-3
    uint8_t blockBit1;      // bit 4 of the last register-1 value
    uint8_t blockBit2;      // bit 4 of the last register-2 value
    int32_t bank32k;        // last 32 KB selection, in 16 KB units
    int32_t bankMode1;      // last mode-1 selection
    int32_t bankMode3;      // last mode-3 selection
};

struct Mmc3Registers {
    int32_t bankSelect;  // last $8000 value
    int32_t chrInvert;   // $80 while the pattern halves are exchanged
    int32_t bank[8];     // R0-R7 as last written
    int32_t irqLatch;    // last $C000 value
    int32_t irqReload;   // last $C001 value
};

// MMC6: 1 KB of RAM inside the chip and its two enables.
constexpr int Mmc6RamSize = 0x400;
struct Mmc6Registers {
    uint8_t ram[Mmc6RamSize];  // $7000-$73FF, mirrored up to $7FFF
    int32_t ramEnable;         // $8000 bit 5
    int32_t protect;           // $A001 bits 7-4: read/write $7200-$73FF, read/write $7000-$71FF
};

// Tengen RAMBO-1: sixteen bank registers and its own IRQ counter.
struct Rambo1Registers {
    int32_t bankSelect;    // last $8000 value
    int32_t bank[16];      // R0-RF as last written
    int32_t irqLatch;      // $C000
    int32_t irqCycleMode;  // $C001 bit 0: clocked by CPU cycles / 4 rather than lines
    int32_t irqReload;     // a $C001 write waits for the next clock
    int32_t irqCounter;
    int32_t irqEnabled;    // $E001 / $E000
    int32_t prescaler;     // CPU cycles since the last clock in cycle mode, 0-3
};

struct Mmc5Registers {
    int32_t prgMode;        // $5100
    int32_t chrMode;        // $5101
    int32_t ramProtect1;    // $5102, write enable part 1 (bit 1)
    int32_t ramProtect2;    // $5103, write enable part 2 (bit 0)
    int32_t exRamMode;      // $5104
    int32_t ramSelect;      // $5113: RAM block behind the $6000 window
    uint8_t* bgBanks[4];    // $5128-$512B: background pattern pages
    int32_t irqLine;        // $5203: target scanline
    int32_t irqEnabled;     // $5203/$5204
    int32_t multiplicand;   // $5205
    int32_t multiplier;     // $5206
    // Two 8 KB program RAM blocks the $6000 window can show; fetch slack included.
    uint8_t prgRam[2][Mmc5PrgRamSize + FetchSlack];
};

// MMC2 and MMC4: 4 KB banks for tiles $FD and $FE in each pattern half, and
// the latch of each half (0 after tile $FD, 1 after tile $FE). The MMC2 has a
// single latch and keeps both copies equal.
struct PatternLatchRegisters {
    int32_t chrFd0, chrFe0, chrFd1, chrFe1;
    int32_t latch0;  // latch of the $0000 half
    int32_t latch1;  // latch of the $1000 half
};

struct VrcRegisters {
    int32_t chr[8];            // VRC2/VRC4 pattern registers, nibble-assembled
    int32_t prgSwap;           // bit 1 redirects the $8000 register to $C000
    int32_t irqLatchNibbles;   // latch being assembled
    int32_t irqLatch;          // latch in force
    int32_t irqControl;        // bit 0 enable after acknowledge, bit 1 enable now
    int32_t irqEnabled;        // the VRC runner counts lines
    int32_t vblankIrqLines;    // vertical-blank lines counted after the NMI
    int32_t vrc6Swap;          // $80: second and third registers of $D/$E/$F trade places
    int32_t vrc6LatchPending;  // a latch write awaits its control write
    int32_t vrc1ChrHigh0;      // 16 or 0: extra 4 KB bank bit of the $0000 half
    int32_t vrc1ChrHigh1;      // the same for the $1000 half
};

// Bandai FCG and FFE F8: the CPU-cycle down-counter.
struct BandaiRegisters {
    int32_t irqCounter;
    int32_t irqEnabled;
};

struct JalecoRegisters {
    int32_t prg[3];
    int32_t chr[8];
    int32_t irqCounter;  // CPU-cycle down-counter
    int32_t irqEnabled;
};

struct NamcoRegisters {
    uint8_t ram[128];       // chip RAM
    uint8_t ramAddress;     // used AND $7F
    int32_t autoIncrement;  // non-zero: data accesses step the address
    int32_t irqCounter;     // cycle up-counter
    int32_t irqEnabled;
    int32_t irqLine;        // -1: fire on overflow past $FFFF
};

// Namco 175 (mapper 210): 8 KB of program RAM behind an enable.
struct Namco175Registers {
    uint8_t prgRam[0x2000 + FetchSlack];  // shown at $6000-$7FFF while enabled; fetch slack included
    int32_t prgRamEnable;    // $C000 bit 0
};

// Sunsoft-3, Sunsoft-4, FME-7
struct SunsoftRegisters {
    int32_t irqCounter;   // CPU-cycle down-counter
    int32_t irqEnabled;
    int32_t ntPage0;      // Sunsoft-4: pattern ROM pages that can serve as name tables
    int32_t ntPage1;
    int32_t fme7Command;  // FME-7: selected parameter register
};

struct IremRegisters {
    int32_t prgMode;  // G-101: the first program register drives $C000
};

struct TaitoRegisters {
    int32_t mirrorViaPrg;   // TC0190: $8000 bit 6 still sets the name tables
    int32_t altLayout;      // TC0190: $C003/$E003 bit 0
    int32_t chrShadow[8];   // TC0190: pages last written in the normal layout
    int32_t chrInvert;      // X1-017: exchanges the pattern halves of later writes
    int32_t irqCycles;      // X1-017: cycle count from $7EFE/$7EFF
    int32_t irqLatch;       // TC0690: $C000
    int32_t irqReload;      // TC0690: a $C001 write waits for the next line
};

// Action 53, UNROM 512 and GTROM; the flash command sequence of the last two.
struct HomebrewRegisters {
    int32_t select;     // Action 53: $5000 register select, $00 $01 $80 or $81
    int32_t chrBank;    // Action 53 register $00
    int32_t innerBank;  // register $01
    int32_t mode;       // register $80
    int32_t outerBank;  // register $81
    int32_t flashStep;  // flash: command bytes seen so far, 0-5
};

// Latch boards whose state outlives a write: Camerica BF909x (71) and
// Quattro (232), CNROM with pattern disable (185).
struct LatchBoardRegisters {
    int32_t oneScreen;        // 71: a one-screen write has been seen
    int32_t outerBlock;       // 232: 64 KB block
    int32_t innerBank;        // 232: 16 KB bank within it
    int32_t patternDisabled;  // 185: the pattern ROM is off the bus
};

struct MapperStateRecord {
    // The scanline counter shared by MMC3, VRC, Irem H-3001, Taito X1-017 and
    // TC0190, clocked by the frame runners.
    int32_t lineIrqCounter;  // signed down-counter
    int32_t lineIrqEnabled;  // non-zero while the counter may fire

    Mmc1Registers mmc1;
    Mmc3Registers mmc3;  // and the Namco 108 boards
    Mmc6Registers mmc6;
    Rambo1Registers rambo1;
    Mmc5Registers mmc5;
    PatternLatchRegisters latches;  // MMC2, MMC4
    VrcRegisters vrc;
    BandaiRegisters bandai;
    JalecoRegisters jaleco;
    NamcoRegisters namco;
    Namco175Registers namco175;
    SunsoftRegisters sunsoft;
    IremRegisters irem;
    TaitoRegisters taito;
    HomebrewRegisters homebrew;
    LatchBoardRegisters latchBoards;
};

