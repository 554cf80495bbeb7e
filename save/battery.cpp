#include "save/battery.h"

#include <cstdint>
#include <cstring>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "save/save_file.h"
#include "save/save_paths.h"

namespace {

// The blocks the battery file holds, in file order: the board's own, or the
// CPU's $6000-$7FFF.
int BatteryBlocks(BoardMemory (&blocks)[2]) {
    const BoardRecord& board = *CurrentBoard;
    if (!board.battery[0].data) {
        blocks[0] = {LowMemory + 0x6000, BatteryFileSize};
        return 1;
    }
    blocks[0] = board.battery[0];
    blocks[1] = board.battery[1];
    return blocks[1].data ? 2 : 1;
}

bool ChipRamFileUsed() { return CurrentBoard->chipRam.data && !CartridgeImage.battery; }

}  // namespace

void LoadBatteryRam() {
    size_t count = 0;
    if (CartridgeImage.battery) {
        BoardMemory blocks[2];
        const int blockCount = BatteryBlocks(blocks);
        uint8_t bytes[Mmc5BatteryFileSize];
        size_t size = 0;
        for (int i = 0; i < blockCount; ++i) size += blocks[i].size;
        if (size > sizeof bytes) size = sizeof bytes;
        if (ReadFileStart(ImagePaths.batteryPath, bytes, size, &count) == ReadOutcome::Missing) return;
        // A short file fills what it holds, block by block; over a trainer at
        // $7000, if the image has one.
        size_t at = 0;
        for (int i = 0; i < blockCount && at < count; ++i) {
            const size_t part = count - at < blocks[i].size ? count - at : blocks[i].size;
            std::memcpy(blocks[i].data, bytes + at, part);
            at += part;
        }
    }
    if (ChipRamFileUsed())
        ReadFileStart(ChipRamPath(ImagePaths.batteryPath), CurrentBoard->chipRam.data, CurrentBoard->chipRam.size,
                      &count);
}

bool SaveBatteryRam() {
    bool ok = true;
    if (CartridgeImage.battery) {
        BoardMemory blocks[2];
        if (BatteryBlocks(blocks) == 2)
            ok = ReplaceFile(ImagePaths.batteryPath, {{blocks[0].data, blocks[0].size}, {blocks[1].data, blocks[1].size}});
        else
            ok = ReplaceFile(ImagePaths.batteryPath, {{blocks[0].data, blocks[0].size}});
    }
    if (ChipRamFileUsed())
        ok = ReplaceFile(ChipRamPath(ImagePaths.batteryPath), {{CurrentBoard->chipRam.data, CurrentBoard->chipRam.size}}) &&
             ok;
    return ok;
}
