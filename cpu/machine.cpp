#include "cpu/machine.h"

#include <cstring>

#include "console/machine.h"
#include "console/units.h"
#include "cpu/cpu.h"
#include "save/state_io.h"

void PowerOnReset(Console& c) {
    c.CpuState.pc = 0;
    c.CpuState.p = 0;  // I clear: interrupts are enabled from the first instruction
    c.CpuState.a = 0;
    c.CpuState.x = 0;
    c.CpuState.y = 0;
    c.CpuState.s = 0x1FF;  // S = $FF, not the $FD of a real reset sequence
    c.CpuState.cycles = 0;
    c.CpuState.pendingIrq = 0;
}

namespace {

void ClearCpu(Console& c) { c.CpuState = {}; }

// Power-on values, then the reset vector, as the first pass will find them.
void PowerOnCpu(Console& c) {
    PowerOnReset(c);
    Reset(c);
}

void CpuState(Console& c, StateIo& io) {
    CpuStateRecord& r = c.CpuState;
    io.Value(r.budget), io.Value(r.pc), io.Value(r.p), io.Value(r.a), io.Value(r.x), io.Value(r.y);
    io.Value(r.s), io.Value(r.cycles), io.Value(r.operand), io.Value(r.pendingIrq), io.Value(r.splitPoint);
}

bool CpuStateValid(const Console& c) {
    const CpuStateRecord& r = c.CpuState;
    return r.pc <= 0xFFFF && r.p <= 0xFF && r.a <= 0xFF && r.x <= 0xFF && r.y <= 0xFF && Within(r.s, 0x100, 0x1FF) &&
           Within(r.budget, -CycleBound, CycleBound) && Within(r.cycles, -CycleBound, CycleBound) &&
           Within(r.splitPoint, 0, 1024) && Within(r.pendingIrq, 0, RegisterBound);
}

void ClearMemory(Console& c) {
    std::memset(c.LowMemory, 0, sizeof c.LowMemory);
    for (uint8_t*& w : c.PrgBankTable) w = nullptr;
    for (uint8_t*& w : c.ChrBankTable) w = nullptr;
    for (uint8_t*& w : c.NameTableWindows) w = nullptr;
}

// The low 32 KB and every window, by the block it shows.
void MemoryState(Console& c, StateIo& io) {
    io.Raw(c.LowMemory, LowMemorySize);
    for (uint8_t*& w : c.PrgBankTable) io.Window(c, w, 0x2000);
    for (uint8_t*& w : c.ChrBankTable) io.Window(c, w, 0x400);
    for (uint8_t*& w : c.NameTableWindows) io.Window(c, w, 0x400);
}

}  // namespace

const UnitRecord CpuUnit = {
    .name = "cpu",
    .clear = ClearCpu,
    .powerOn = PowerOnCpu,
    .reset = Reset,
    .state = CpuState,
    .stateValid = CpuStateValid,
};

const UnitRecord MemoryUnit = {
    .name = "memory",
    .clear = ClearMemory,
    .state = MemoryState,
};
