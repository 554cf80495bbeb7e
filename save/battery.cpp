#include "save/battery.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "console/machine.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "save/save_file.h"
#include "save/save_paths.h"

namespace {

// The blocks the battery file holds, in file order: the board's own, or the
// CPU's $6000-$7FFF.
int BatteryBlocks(Console& c, BoardBlock (&blocks)[2]) {
    const BoardRecord& board = *c.CurrentBoard;
    if (board.battery[0].size == 0) {
        blocks[0] = {c.LowMemory + 0x6000, BatteryFileSize};
        return 1;
    }
    blocks[0] = BoardBlockOf(c, board.battery[0]);
    blocks[1] = BoardBlockOf(c, board.battery[1]);
    return blocks[1].size ? 2 : 1;
}

bool ChipRamFileUsed(Console& c) { return c.CurrentBoard->chipRam.size != 0 && !c.CartridgeImage.battery; }

// Reads a save file that is not one of the run's other inputs (an image
// named like its own battery file is no save); false when it exists but
// could not be read.
bool ReadSaveFile(Console& c, const std::string& path, InputRole role, uint8_t* into, size_t capacity, size_t* count) {
    *count = 0;
    if (IsRunInput(c, path, &role)) return true;
    const ReadOutcome outcome = ReadFileStart(path, into, capacity, count);
    if (outcome == ReadOutcome::Read) NoteRunInput(c, path, role);
    return outcome != ReadOutcome::Failed;
}

bool WriteBack(Console& c, const std::string& path, bool unread, InputRole role, std::initializer_list<ByteRange> ranges) {
    if (unread) {
        std::fprintf(stderr, "brisca: %s could not be read at start; left as it was\n", path.c_str());
        return false;
    }
    if (!ReplaceFile(c, path, ranges, &role)) return false;
    // The new file is the one later exit files must keep off.
    NoteRunInput(c, path, role);
    return true;
}

}  // namespace

void LoadBatteryRam(Console& c) {
    size_t count = 0;
    c.BatteryFiles.batteryUnread = c.BatteryFiles.chipRamUnread = false;
    ForgetRunInput(c, InputRole::BatteryFile);
    ForgetRunInput(c, InputRole::ChipRamFile);
    if (c.CartridgeImage.battery) {
        BoardBlock blocks[2];
        const int blockCount = BatteryBlocks(c, blocks);
        uint8_t bytes[Mmc5BatteryFileSize];
        size_t size = 0;
        for (int i = 0; i < blockCount; ++i) size += blocks[i].size;
        if (size > sizeof bytes) size = sizeof bytes;
        c.BatteryFiles.batteryUnread = !ReadSaveFile(c, c.ImagePaths.batteryPath, InputRole::BatteryFile, bytes, size, &count);
        // A short file fills what it holds, block by block; over a trainer at
        // $7000, if the image has one.
        size_t at = 0;
        for (int i = 0; i < blockCount && at < count; ++i) {
            const size_t part = count - at < blocks[i].size ? count - at : blocks[i].size;
            std::memcpy(blocks[i].data, bytes + at, part);
            at += part;
        }
    }
    if (ChipRamFileUsed(c)) {
        const BoardBlock chip = BoardBlockOf(c, c.CurrentBoard->chipRam);
        uint8_t bytes[ChipRamFileSize];
        const size_t size = chip.size < sizeof bytes ? chip.size : sizeof bytes;
        c.BatteryFiles.chipRamUnread = !ReadSaveFile(c, ChipRamPath(c.ImagePaths.batteryPath), InputRole::ChipRamFile, bytes, size, &count);
        std::memcpy(chip.data, bytes, count);
    }
}

bool SaveBatteryRam(Console& c) {
    bool ok = true;
    if (c.CartridgeImage.battery) {
        BoardBlock blocks[2];
        if (BatteryBlocks(c, blocks) == 2)
            ok = WriteBack(c, c.ImagePaths.batteryPath, c.BatteryFiles.batteryUnread, InputRole::BatteryFile,
                           {{blocks[0].data, blocks[0].size}, {blocks[1].data, blocks[1].size}});
        else
            ok = WriteBack(c, c.ImagePaths.batteryPath, c.BatteryFiles.batteryUnread, InputRole::BatteryFile,
                           {{blocks[0].data, blocks[0].size}});
    }
    if (ChipRamFileUsed(c))
        ok = WriteBack(c, ChipRamPath(c.ImagePaths.batteryPath), c.BatteryFiles.chipRamUnread, InputRole::ChipRamFile,
                       {{BoardBlockOf(c, c.CurrentBoard->chipRam).data, c.CurrentBoard->chipRam.size}}) &&
             ok;
    return ok;
}
