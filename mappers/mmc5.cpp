// MMC5 (mapper 5).
#include "cpu/machine.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"

void Mmc5Write(uint8_t, uint32_t) {}

uint8_t Mmc5Read(uint32_t address) { return LowMemory[address]; }
