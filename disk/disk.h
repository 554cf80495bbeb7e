// The disk-system adapter's registers.
#pragma once

#include <cstdint>

// The $4031 read: the current data byte.
uint8_t DiskDataRead();
// Every write at or above $4020 while the disk system is loaded.
void DiskRegisterWrite(uint8_t value, uint32_t address);

// Loads the adapter's BIOS and disk sides in place of a cartridge image.
bool LoadDiskSystem();
