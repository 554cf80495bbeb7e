// Register reads of the boards that answer them. Until a board's registers
// are emulated its reads return the byte last written there.
#include "cpu/machine.h"
#include "mappers/mapper.h"

uint8_t Mmc5Read(uint32_t address) { return LowMemory[address]; }

uint8_t Namco106Read(uint32_t address) { return LowMemory[address]; }
