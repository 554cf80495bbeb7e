// Irem G-101 (32), Irem H-3001 (65), Taito TC0190 (33), X1-005 (80), X1-017 (82).
#include "cpu/machine.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"

void IremG101Write(uint8_t, uint32_t) {}
void IremH3001Write(uint8_t, uint32_t) {}
void TaitoTc0190Write(uint8_t, uint32_t) {}
void TaitoX1005Write(uint8_t, uint32_t) {}
void TaitoX1017Write(uint8_t, uint32_t) {}
