// Sunsoft-3 (67), Sunsoft-4 (68) and FME-7 (69).
#include "cpu/machine.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"

void Sunsoft3Write(uint8_t, uint32_t) {}
void Sunsoft4Write(uint8_t, uint32_t) {}
void Fme7Write(uint8_t, uint32_t) {}
