// Every board register that outlives a write. One image is loaded per run,
// so the fields of the other board families simply keep their power-on values.
#pragma once

#include <cstdint>

#include "cpu/machine.h"

constexpr int Mmc5PrgRamSize = 0x2000;

struct MapperStateRecord {
    // Shared scanline counter (MMC3, VRC, Irem H-3001, Taito X1-017, TC0190).
    int32_t lineIrqCounter;  // signed down-counter, clocked by the frame runners
    int32_t lineIrqEnabled;  // non-zero while the counter may fire

    // MMC1
    uint8_t mmc1Shift[4];       // serial accumulators, one per register
    uint8_t mmc1ShiftCount[4];  // bits received by each accumulator
    uint8_t mmc1PrgMode;        // 0: 32 KB; 1: first bank fixed at $8000; 3: last bank fixed at $C000
    uint8_t mmc1ChrMode;        // 0: one 8 KB bank; 1: two 4 KB banks
    uint8_t mmc1PrgMask;        // $1F, or $0F after a mode-0/1 write on a large image
    uint8_t mmc1BankCount;      // 16 KB banks in the image
    uint8_t mmc1Block;          // selected 256 KB block, 0-3
    uint8_t mmc1BlockBit1;      // bit 4 of the last register-1 value
    uint8_t mmc1BlockBit2;      // bit 4 of the last register-2 value
    int32_t mmc1Bank32k;        // last 32 KB selection, in 16 KB units
    int32_t mmc1BankMode1;      // last mode-1 selection
    int32_t mmc1BankMode3;      // last mode-3 selection

    // MMC3
    int32_t mmc3BankSelect;  // last $8000 value
    int32_t mmc3ChrInvert;   // $80 while the pattern halves are exchanged
    int32_t mmc3Bank[8];     // R0-R7 as last written
    int32_t mmc3IrqLatch;    // last $C000 value
    int32_t mmc3IrqReload;   // last $C001 value

    // MMC5
    int32_t mmc5PrgMode;        // $5100
    int32_t mmc5ChrMode;        // $5101
    int32_t mmc5RamProtect1;    // $5102, write enable part 1 (bit 1)
    int32_t mmc5RamProtect2;    // $5103, write enable part 2 (bit 0)
    int32_t mmc5ExRamMode;      // $5104
    int32_t mmc5RamSelect;      // $5113: RAM block behind the $6000 window
    uint8_t* mmc5BgBanks[4];    // $5128-$512B: background pattern pages
    int32_t mmc5IrqLine;        // $5203: target scanline
    int32_t mmc5IrqEnabled;     // $5203/$5204
    int32_t mmc5Multiplicand;   // $5205
    int32_t mmc5Multiplier;     // $5206
    // Two 8 KB program RAM blocks the $6000 window can show; fetch slack included.
    uint8_t mmc5PrgRam[2][Mmc5PrgRamSize + FetchSlack];

    // MMC2 and MMC4: 4 KB banks for tiles $FD and $FE in each pattern half.
    int32_t mmc2ChrFd0, mmc2ChrFe0, mmc2ChrFd1, mmc2ChrFe1;
    int32_t mmc2Latch;  // 0 after tile $FD, 1 after tile $FE
    int32_t mmc4ChrFd0, mmc4ChrFe0, mmc4ChrFd1, mmc4ChrFe1;
    int32_t mmc4Latch0;  // latch of the $0000 half
    int32_t mmc4Latch1;  // latch of the $1000 half

    // Konami VRC
    int32_t vrcChr[8];            // VRC2/VRC4 pattern registers, nibble-assembled
    int32_t vrcPrgSwap;           // bit 1 redirects the $8000 register to $C000
    int32_t vrcIrqLatchNibbles;   // latch being assembled
    int32_t vrcIrqLatch;          // latch in force
    int32_t vrcIrqControl;        // bit 0 enable after acknowledge, bit 1 enable now
    int32_t vrcIrqEnabled;        // the VRC runner counts lines
    int32_t vrcVblankIrqLines;    // vertical-blank lines counted after the NMI
    int32_t vrc6Swap;             // $80: second and third registers of $D/$E/$F trade places
    int32_t vrc6LatchPending;     // a latch write awaits its control write
    int32_t vrc1ChrHigh0;         // 16 or 0: extra 4 KB bank bit of the $0000 half
    int32_t vrc1ChrHigh1;         // the same for the $1000 half

    // Bandai FCG and FFE F8 cycle counter
    int32_t cycleIrqCounter;
    int32_t cycleIrqEnabled;

    // Jaleco SS88006
    int32_t jalecoPrg[3];
    int32_t jalecoChr[8];
    int32_t jalecoIrqCounter;
    int32_t jalecoIrqEnabled;

    // Namco 106
    uint8_t namcoRam[128];       // chip RAM
    uint8_t namcoRamAddress;     // used AND $7F
    int32_t namcoAutoIncrement;  // non-zero: data accesses step the address
    int32_t namcoIrqCounter;     // cycle up-counter
    int32_t namcoIrqEnabled;
    int32_t namcoIrqLine;        // -1: fire on overflow past $FFFF

    // Sunsoft-3, Sunsoft-4, FME-7
    int32_t sunsoftIrqCounter;
    int32_t sunsoftIrqEnabled;
    int32_t sunsoft4NtPage0;  // pattern ROM pages that can serve as name tables
    int32_t sunsoft4NtPage1;
    int32_t fme7Command;      // selected parameter register

    // Irem and Taito
    int32_t iremPrgMode;          // G-101: the first program register drives $C000
    int32_t taitoMirrorViaPrg;    // TC0190: $8000 bit 6 still sets the name tables
    int32_t taitoAltLayout;       // TC0190: $C003/$E003 bit 0
    int32_t taitoChrShadow[8];    // TC0190: pages last written in the normal layout
    int32_t taitoChrInvert;       // X1-017: exchanges the pattern halves of later writes
    int32_t taitoIrqCycles;       // X1-017: cycle count from $7EFE/$7EFF
};

extern MapperStateRecord MapperState;
