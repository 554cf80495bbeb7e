#include "cpu/machine.h"
#include "console/machine.h"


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
