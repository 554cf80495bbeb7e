// The emulated console's CPU-side state: 6502 registers with the run-loop
// counters, the low 32 KB of the address space and the window tables through
// which the CPU sees program memory and the picture unit sees pattern and
// name-table memory. The records are members of the console (console/machine.h).
#pragma once

#include <cstdint>

struct Console;

struct CpuStateRecord {
    int32_t budget;       // cycles asked of the run call in progress
    uint32_t pc;          // 16-bit program counter; upper bits always 0
    uint32_t p;           // status byte (NV-BDIZC)
    uint32_t a;           // accumulator, always a byte
    uint32_t x;           // index X, always a byte
    uint32_t y;           // index Y, always a byte
    uint32_t s;           // the stack address itself: $100 + S, $100-$1FF
    int32_t cycles;       // cycles charged since the run call began
    uint16_t operand;     // the two bytes after the opcode, little-endian
    uint32_t pendingIrq;  // IRQ requests that arrived while I was set
    int32_t splitPoint;   // split point of a split line run in progress, else 0
};

// Status flags.
constexpr uint32_t FlagN = 0x80;  // negative
constexpr uint32_t FlagV = 0x40;  // overflow
constexpr uint32_t FlagR = 0x20;  // unused bit: holds whatever PLP/RTI loaded
constexpr uint32_t FlagB = 0x10;  // break: a real stored bit here
constexpr uint32_t FlagD = 0x08;  // decimal: stored only, never consulted
constexpr uint32_t FlagI = 0x04;  // interrupt disable
constexpr uint32_t FlagZ = 0x02;  // zero
constexpr uint32_t FlagC = 0x01;  // carry


// Every block the CPU can fetch from carries this many zero bytes past its
// end, so the operand bytes of an instruction in a block's last two bytes
// stay inside allocated memory.
constexpr int FetchSlack = 2;

constexpr int LowMemorySize = 0x8000;

// CPU $0000-$7FFF at the same offsets: 2 KB RAM at $0000 (mirrored by
// address AND $7FF), the shadow bytes of $2000-$5FFF, program RAM at $6000.

// 8 KB blocks for CPU $6000, $8000, $A000, $C000, $E000: index (addr >> 13) - 3.
// 1 KB pattern pages for PPU $0000-$1FFF.
// 1 KB name-table pages for PPU $2000, $2400, $2800, $2C00.

// Registers to their power-on values; the reset vector is read by Reset.
void PowerOnReset(Console& c);
