#include "disk/disk.h"

#include "cartridge/message.h"
#include "mappers/boards.h"
#include "video/frame.h"

// Without a disk image there is no data byte to read.
uint8_t DiskDataRead() { return 0; }

void DiskRegisterWrite(uint8_t, uint32_t) {}

bool LoadDiskSystem() {
    ShowMessage("ERROR", "Could not load file");
    return false;
}

// The adapter takes every write at $4020-$FFFF itself, and its RAM serves as
// pattern memory.
const BoardRecord DiskSystemBoard = {
    .cartridgeWrite = DiskRegisterWrite, .runFrame = RunGenericFrame, .patternRamWithRom = true};
