#include "disk/disk.h"

#include "cartridge/message.h"

// Without a disk image there is no data byte to read.
uint8_t DiskDataRead() { return 0; }

void DiskRegisterWrite(uint8_t, uint32_t) {}

bool LoadDiskSystem() {
    ShowMessage("ERROR", "Could not load file");
    return false;
}
