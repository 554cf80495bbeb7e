// The opcode table: for each opcode, a handler that runs that instruction on
// CpuState, with the operand bytes already in CpuState.operand.
#include <array>
#include <utility>

#include "console/machine.h"
#include "cpu/instructions.h"

namespace {

using namespace cpu_core;

template <uint8_t Opcode>
void RunOnCpuState(Console& c) {
    Registers r = StartRun(c, 0);
    Dispatch(r, Opcode);
    Save(r);
}

template <size_t... Opcodes>
constexpr std::array<InstructionHandler, 256> BuildOpcodeTable(std::index_sequence<Opcodes...>) {
    return {RunOnCpuState<static_cast<uint8_t>(Opcodes)>...};
}

}  // namespace

void cpu_core::SaveRegisters(Console& c, uint32_t pc, uint32_t p, uint32_t a, uint32_t x, uint32_t y, uint32_t s,
                             int32_t cycles, uint16_t operand) {
    c.CpuState.pc = pc;
    c.CpuState.p = p;
    c.CpuState.a = a;
    c.CpuState.x = x;
    c.CpuState.y = y;
    c.CpuState.s = s;
    c.CpuState.cycles = cycles;
    c.CpuState.operand = operand;
}

constinit const std::array<InstructionHandler, 256> OpcodeTable = BuildOpcodeTable(std::make_index_sequence<256>());
