#include "sound/apu.h"

ApuRegistersRecord ApuRegisters;

void ApuWrite(uint8_t, uint32_t) {}

uint8_t ApuStatusRead() { return 0; }
