// Namco 106 (mapper 19).
#include "cpu/machine.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"

void Namco106Write(uint8_t, uint32_t) {}

uint8_t Namco106Read(uint32_t address) { return LowMemory[address]; }
