// CPU accesses that are neither RAM nor program memory: reads of
// $2000-$5FFF and writes at or above $2000, routed to the units.
#pragma once

#include <cstdint>

#include "console/machine.h"
#include "cpu/input.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "sound/apu.h"
#include "video/ppu.h"

// $4016: bit 6 always set (open bus on the console), bit 0 the current
// button of controller 1, bit 2 the microphone of controller 2. Inline: the
// run loop reads it directly, games poll it in loops.
inline uint8_t ReadController1(Console& c) {
    uint8_t result = 0x40;
    if (c.InputState.pad1[c.ControllerPort.readIndex] & 0x80) result |= 0x01;
    if (c.InputState.keys[ScanCode::M] != 0) result |= 0x04;
    c.ControllerPort.readIndex = (c.ControllerPort.readIndex + 1) & 7;
    return result;
}

// The $4016 write: only a write with bit 0 clear restarts the sequence.
// Inline, as the read: games strobe the port before every poll.
inline void WriteControllerStrobe(Console& c, uint8_t value) {
    if ((value & 1) == 0) c.ControllerPort.readIndex = 0;
}

// address in $2000-$5FFF
uint8_t BusRead(Console& c, uint32_t address);

// What a BusRead of `address` now would do besides reading, for the run loop.
// Changes nothing and, until something is written or the frame runner
// steps in, reads the same again.
constexpr uint32_t BusReadQuiet = 1;
// Neither looks at nor changes the CPU registers, the cycle count, the banks
// or the trace switch: the run loop need not copy its registers out.
constexpr uint32_t BusReadLeavesCpuAlone = 2;
uint32_t BusReadTraits(Console& c, uint32_t address);

// Writes to the sound, sprite DMA and controller registers, $4000-$401F,
// neither look at nor change the CPU registers, the cycle count or the banks.
inline bool BusWriteLeavesCpuAlone(uint32_t address) { return address - 0x4000 < 0x20; }
// Writes to the picture unit's registers and their mirrors, $2000-$3FFF, look
// at the cycle count (where in its line a $2006 write lands) and at nothing
// else of the CPU's, and change none of it.
inline bool BusWriteNeedsOnlyCycles(uint32_t address) { return address - 0x2000 < 0x2000; }

// address in $2000-$FFFF
void BusWrite(Console& c, uint8_t value, uint32_t address);

// The two write paths the instruction loop takes most, shared with BusWrite
// and inline so that the loop reaches the units without the dispatch.
// $4000-$401F: sound registers, sprite DMA and the controller strobe.
inline void IoRegisterWrite(Console& c, uint8_t value, uint32_t address) {
    if (address <= 0x4013 || address == 0x4015 || address == 0x4017)
        ApuWrite(c, value, address);
    else if (address == 0x4016)
        WriteControllerStrobe(c, value);
    else if (address == 0x4014)
        SpriteDma(c, value);
    // $4018-$401F: ignored
}

// $4020-$FFFF: the cartridge.
inline void CartridgeWrite(Console& c, uint8_t value, uint32_t address) {
    if (c.CurrentBoard->cartridgeWrite) {
        c.CurrentBoard->cartridgeWrite(c, value, address);
        return;
    }
    // $6000-$7FFF always lands in the default program RAM, whatever the
    // $6000 window shows; $4020-$5FFF keeps the shadow byte reads return.
    if (address < 0x8000) c.LowMemory[address] = value;
    MapperWrite(c, value, address);
}
