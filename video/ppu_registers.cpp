#include "video/ppu.h"

PpuStateRecord PpuState;

void PpuRegisterWrite(uint8_t, uint32_t) {}

uint8_t PpuRegisterRead(uint32_t) { return 0; }

void SpriteDma(uint8_t) {}
