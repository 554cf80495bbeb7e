// The Konami VRC family (mappers 21-26, 73, 75, 85).
#include "cpu/machine.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"

void Vrc4Write(uint8_t, uint32_t) {}
void Vrc2aWrite(uint8_t, uint32_t) {}
void Vrc2bWrite(uint8_t, uint32_t) {}
void Vrc6Write(uint8_t, uint32_t) {}
void Vrc3Write(uint8_t, uint32_t) {}
void Vrc1Write(uint8_t, uint32_t) {}
void Vrc7Write(uint8_t, uint32_t) {}
