#include "save/battery.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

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

// A save file that exists but could not be read at load: the user's file
// stays as it is at exit rather than being replaced by what the run made.
bool BatteryUnread = false;
bool ChipRamUnread = false;

// Reads a save file that is not one of the run's other inputs (an image
// named like its own battery file is no save); false when it exists but
// could not be read.
bool ReadSaveFile(const std::string& path, InputRole role, uint8_t* into, size_t capacity, size_t* count) {
    *count = 0;
    if (IsRunInput(path, &role)) return true;
    const ReadOutcome outcome = ReadFileStart(path, into, capacity, count);
    if (outcome == ReadOutcome::Read) NoteRunInput(path, role);
    return outcome != ReadOutcome::Failed;
}

bool WriteBack(const std::string& path, bool unread, InputRole role, std::initializer_list<ByteRange> ranges) {
    if (unread) {
        std::fprintf(stderr, "brisca: %s could not be read at start; left as it was\n", path.c_str());
        return false;
    }
    if (!ReplaceFile(path, ranges, &role)) return false;
    // The new file is the one later exit files must keep off.
    NoteRunInput(path, role);
    return true;
}

}  // namespace

void LoadBatteryRam() {
    size_t count = 0;
    BatteryUnread = ChipRamUnread = false;
    ForgetRunInput(InputRole::BatteryFile);
    ForgetRunInput(InputRole::ChipRamFile);
    if (CartridgeImage.battery) {
        BoardMemory blocks[2];
        const int blockCount = BatteryBlocks(blocks);
        uint8_t bytes[Mmc5BatteryFileSize];
        size_t size = 0;
        for (int i = 0; i < blockCount; ++i) size += blocks[i].size;
        if (size > sizeof bytes) size = sizeof bytes;
        BatteryUnread = !ReadSaveFile(ImagePaths.batteryPath, InputRole::BatteryFile, bytes, size, &count);
        // A short file fills what it holds, block by block; over a trainer at
        // $7000, if the image has one.
        size_t at = 0;
        for (int i = 0; i < blockCount && at < count; ++i) {
            const size_t part = count - at < blocks[i].size ? count - at : blocks[i].size;
            std::memcpy(blocks[i].data, bytes + at, part);
            at += part;
        }
    }
    if (ChipRamFileUsed()) {
        const BoardMemory& chip = CurrentBoard->chipRam;
        uint8_t bytes[ChipRamFileSize];
        const size_t size = chip.size < sizeof bytes ? chip.size : sizeof bytes;
        ChipRamUnread = !ReadSaveFile(ChipRamPath(ImagePaths.batteryPath), InputRole::ChipRamFile, bytes, size, &count);
        std::memcpy(chip.data, bytes, count);
    }
}

bool SaveBatteryRam() {
    bool ok = true;
    if (CartridgeImage.battery) {
        BoardMemory blocks[2];
        if (BatteryBlocks(blocks) == 2)
            ok = WriteBack(ImagePaths.batteryPath, BatteryUnread, InputRole::BatteryFile,
                           {{blocks[0].data, blocks[0].size}, {blocks[1].data, blocks[1].size}});
        else
            ok = WriteBack(ImagePaths.batteryPath, BatteryUnread, InputRole::BatteryFile,
                           {{blocks[0].data, blocks[0].size}});
    }
    if (ChipRamFileUsed())
        ok = WriteBack(ChipRamPath(ImagePaths.batteryPath), ChipRamUnread, InputRole::ChipRamFile,
                       {{CurrentBoard->chipRam.data, CurrentBoard->chipRam.size}}) &&
             ok;
    return ok;
}
