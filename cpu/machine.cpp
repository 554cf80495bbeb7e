#include "cpu/machine.h"

CpuStateRecord CpuState;
uint8_t LowMemory[LowMemorySize + FetchSlack];
uint8_t* PrgBankTable[5];
uint8_t* ChrBankTable[8];
uint8_t* NameTableWindows[4];

void PowerOnReset() {
    CpuState.pc = 0;
    CpuState.p = 0;  // I clear: interrupts are enabled from the first instruction
    CpuState.a = 0;
    CpuState.x = 0;
    CpuState.y = 0;
    CpuState.s = 0x1FF;  // S = $FF, not the $FD of a real reset sequence
    CpuState.cycles = 0;
    CpuState.pendingIrq = 0;
}
