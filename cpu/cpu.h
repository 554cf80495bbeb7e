// The instruction interpreter, the CPU address map and the interrupt entries.
#pragma once

#include <array>
#include <cstdint>

#include "console/machine.h"
#include "cpu/bus.h"
#include "cpu/machine.h"

using InstructionHandler = void (*)(Console&);

// 256 handlers indexed by opcode, each with its addressing mode built in:
// each runs its instruction on CpuState, its operand bytes taken from
// CpuState.operand. The run loop dispatches to the same handlers inline.
extern const std::array<InstructionHandler, 256> OpcodeTable;

// Runs whole instructions until at least `budget` cycles have been charged
// (always at least one) and returns the overshoot, charged minus budget.
// Passes of an idle loop may be left out (see LoopBack in
// cpu/instructions.h); the run still ends as running them all would.
int32_t RunCycles(Console& c, int32_t budget);

// Runs exactly one instruction, untraced, and returns its cycles.
int32_t RunOneInstruction(Console& c);

// The CPU address map as the handlers use it.
inline uint8_t CpuRead(Console& c, uint32_t address) {
    if (address < 0x2000) return c.LowMemory[address & 0x7FF];
    if (address < 0x6000) return BusRead(c, address);
    return c.PrgBankTable[(address >> 13) - 3][address & 0x1FFF];
}

inline void CpuWrite(Console& c, uint32_t address, uint8_t value) {
    if (address < 0x2000)
        c.LowMemory[address & 0x7FF] = value;
    else
        BusWrite(c, value, address);
}

// Interrupt entries; none charges cycles (the caller accounts 7).
void Nmi(Console& c);
void Irq(Console& c);
void Reset(Console& c);

// Runs one line of `lineCycles` with an IRQ raised at cycle `point`;
// returns the carry for the next slice.
int32_t RunSplitWithIrq(Console& c, uint32_t point, uint32_t lineCycles);

// As RunSplitWithIrq, but sets bit 6 (sprite-0 hit) of *status at the point.
int32_t RunSplitWithSpriteZeroHit(Console& c, uint8_t* status, uint32_t point, uint32_t lineCycles);
