// The instruction interpreter, the CPU address map and the interrupt entries.
#pragma once

#include <array>
#include <cstdint>

#include "cpu/bus.h"
#include "cpu/machine.h"

using InstructionHandler = void (*)();

// 256 handlers indexed by opcode, each with its addressing mode built in:
// each runs its instruction on CpuState, its operand bytes taken from
// CpuState.operand. The run loop dispatches to the same handlers inline.
extern const std::array<InstructionHandler, 256> OpcodeTable;

// Runs whole instructions until at least `budget` cycles have been charged
// (always at least one) and returns the overshoot, charged minus budget.
// Passes of an idle loop may be left out (see LoopBack in
// cpu/instructions.h); the run still ends as running them all would.
int32_t RunCycles(int32_t budget);

// Runs exactly one instruction, untraced, and returns its cycles.
int32_t RunOneInstruction();

// The CPU address map as the handlers use it.
inline uint8_t CpuRead(uint32_t address) {
    if (address < 0x2000) return LowMemory[address & 0x7FF];
    if (address < 0x6000) return BusRead(address);
    return PrgBankTable[(address >> 13) - 3][address & 0x1FFF];
}

inline void CpuWrite(uint32_t address, uint8_t value) {
    if (address < 0x2000)
        LowMemory[address & 0x7FF] = value;
    else
        BusWrite(value, address);
}

// Interrupt entries; none charges cycles (the caller accounts 7).
void Nmi();
void Irq();
void Reset();

// Runs one line of `lineCycles` with an IRQ raised at cycle `point`;
// returns the carry for the next slice.
int32_t RunSplitWithIrq(uint32_t point, uint32_t lineCycles);

// As RunSplitWithIrq, but sets bit 6 (sprite-0 hit) of *status at the point.
int32_t RunSplitWithSpriteZeroHit(uint8_t* status, uint32_t point, uint32_t lineCycles);
