// The instruction loop: fetch at pc, dispatch through the opcode table,
// repeat until the budget is met. Interrupts are never polled here.
#include "cpu/cpu.h"
#include "trace/trace.h"

namespace {

// Fetches in $2000-$5FFF see three zero bytes: BRK, with no register read.
constexpr uint8_t UnmappedFetch[3] = {0, 0, 0};

// The opcode and both operand bytes come from the one host block that holds
// pc; they are not run through the address map again, so operand bytes past
// a window's end come from the block's next bytes (or its zero slack).
inline void FetchAndExecute() {
    const uint32_t pc = CpuState.pc;
    const uint8_t* code;
    if (pc >= 0x6000)
        code = PrgBankTable[(pc >> 13) - 3] + (pc & 0x1FFF);
    else if (pc < 0x2000)
        code = LowMemory + (pc & 0x7FF);
    else
        code = UnmappedFetch;
    CpuState.operand = static_cast<uint16_t>(code[1] | (code[2] << 8));
    OpcodeTable[code[0]]();
}

}  // namespace

int32_t RunCycles(int32_t budget) {
    CpuState.cycles = 0;
    CpuState.budget = budget;
    do {
        if (TraceLog.traceActive) TraceInstruction();
        FetchAndExecute();
    } while (CpuState.budget > CpuState.cycles);
    return CpuState.cycles - CpuState.budget;
}

int32_t RunOneInstruction() {
    CpuState.cycles = 0;
    FetchAndExecute();
    return CpuState.cycles;
}
