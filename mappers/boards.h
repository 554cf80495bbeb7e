// The board handlers, one family per source file.
#pragma once

#include <cstdint>

// MMC1
void Mmc1Write(uint8_t value, uint32_t address);
void Mmc1PowerOn();
void Mmc1ConsoleReset();

// Discrete-logic and simple latch boards
void UnromWrite(uint8_t value, uint32_t address);        // 2
void CnromWrite(uint8_t value, uint32_t address);        // 3
void Ffe4Write(uint8_t value, uint32_t address);         // 6
void AoromWrite(uint8_t value, uint32_t address);        // 7
void Ffe3Write(uint8_t value, uint32_t address);         // 8
void ColorDreamsWrite(uint8_t value, uint32_t address);  // 11
void Multicart15Write(uint8_t value, uint32_t address);  // 15
void BnromWrite(uint8_t value, uint32_t address);        // 34
void GnromWrite(uint8_t value, uint32_t address);        // 66
void Mapper70Write(uint8_t value, uint32_t address);     // 70
void JalecoJf17Write(uint8_t value, uint32_t address);   // 72
void Mapper77Write(uint8_t value, uint32_t address);     // 77
void Mapper78Write(uint8_t value, uint32_t address);     // 78
void JalecoJf13Write(uint8_t value, uint32_t address);   // 86
void Mapper87Write(uint8_t value, uint32_t address);     // 87
void Sunsoft2Write(uint8_t value, uint32_t address);     // 88, 89
void Mapper90Write(uint8_t value, uint32_t address);     // 90
void Mapper91Write(uint8_t value, uint32_t address);     // 91
void JalecoJf19Write(uint8_t value, uint32_t address);   // 92
void Mapper93Write(uint8_t value, uint32_t address);     // 93

// MMC3
void Mmc3Write(uint8_t value, uint32_t address);
