// Bandai FCG (16), the FFE F8 format (17) and Jaleco SS88006 (18).
#include "cpu/machine.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"

void BandaiWrite(uint8_t, uint32_t) {}
void Ffe8Write(uint8_t, uint32_t) {}
void JalecoSs88006Write(uint8_t, uint32_t) {}
