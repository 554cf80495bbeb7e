#include "save/battery.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
#include "save/save_folder.h"
#include "save/save_paths.h"

namespace {

// The blocks the battery file holds, in file order: the board's own, the
// whole program ROM of a flash board, or the CPU's $6000-$7FFF.
int BatteryBlocks(Console& c, BoardBlock (&blocks)[2]) {
    const BoardRecord& board = *c.CurrentBoard;
    if (board.programFlash) {
        blocks[0] = {c.CartridgeImage.prgRom, PrgBlockBytes(c)};
        return 1;
    }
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
    if (path.empty()) return false;  // an image from memory: no file
    if (IsRunInput(c, path, &role)) return true;
    const ReadOutcome outcome = ReadFileStart(path, into, capacity, count);
    if (outcome == ReadOutcome::Read) NoteRunInput(c, path, role);
    return outcome != ReadOutcome::Failed;
}

// Whether the file at `path` (links followed) is one a save of `size` bytes
// may replace: none, or a regular file of that size (or empty, as the lock
// leaves a file that did not exist). Otherwise `why` says what it is.
bool ReplaceableBy(const std::string& path, size_t size, std::string* why) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISREG(st.st_mode)) {
        *why = S_ISDIR(st.st_mode) ? "a directory" : "not a regular file";
        return false;
    }
    if (st.st_size == 0 || static_cast<size_t>(st.st_size) == size) return true;
    *why = std::to_string(st.st_size) + " bytes, not the " + std::to_string(size) + " of this game's";
    return false;
}

bool WriteBack(Console& c, const std::string& path, bool unread, InputRole role, std::initializer_list<ByteRange> ranges) {
    if (path.empty()) return false;
    if (unread) {
        std::fprintf(stderr, "brisca: %s could not be read at start; left as it was\n", path.c_str());
        return false;
    }
    if (c.BatteryFiles.lockedElsewhere) {
        std::fprintf(stderr, "brisca: %s is another run's; this run's battery RAM was not saved\n", path.c_str());
        return false;
    }
    size_t size = 0;
    for (const ByteRange& r : ranges) size += r.size;
    std::string why;
    // A file the run reads (the image itself, say) is refused as such.
    if (IsRunInput(c, path, &role)) return ReplaceFile(c, path, ranges, &role);
    if (!ReplaceableBy(path, size, &why)) {
        // Someone else's file: kept, and the save goes beside it.
        const std::string aside = path + BatteryAsideSuffix;
        std::string asideWhy;
        if (!ReplaceableBy(aside, size, &asideWhy)) {
            std::fprintf(stderr, "brisca: %s is no battery file of this game (%s) and nor is %s (%s); both are left as "
                                 "they are and the battery RAM was not saved\n",
                         path.c_str(), why.c_str(), aside.c_str(), asideWhy.c_str());
            return false;
        }
        std::fprintf(stderr, "brisca: %s is no battery file of this game (%s); it is left as it is and the battery RAM "
                             "goes to %s\n",
                     path.c_str(), why.c_str(), aside.c_str());
        ReplaceFile(c, aside, ranges);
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
    if (c.ImagePaths.batteryPath.empty()) return;  // an image from memory: no files
    if (c.CartridgeImage.battery) {
        BoardBlock blocks[2];
        int blockCount = BatteryBlocks(c, blocks);
        uint8_t bytes[Mmc5BatteryFileSize];
        size_t size = 0;
        for (int i = 0; i < blockCount; ++i) size += blocks[i].size;
        if (blockCount == 1 && size > sizeof bytes) {
            // A flash program ROM: the file's bytes go straight over it.
            c.BatteryFiles.batteryUnread =
                !ReadSaveFile(c, SaveReadPath(c, c.ImagePaths.batteryPath), InputRole::BatteryFile, blocks[0].data, size, &count);
            blockCount = 0;
        } else if (size > sizeof bytes) {
            size = sizeof bytes;
        }
        if (blockCount)
            c.BatteryFiles.batteryUnread = !ReadSaveFile(c, SaveReadPath(c, c.ImagePaths.batteryPath), InputRole::BatteryFile, bytes, size, &count);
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
        c.BatteryFiles.chipRamUnread = !ReadSaveFile(c, SaveReadPath(c, ChipRamPath(c.ImagePaths.batteryPath)), InputRole::ChipRamFile, bytes, size, &count);
        std::memcpy(chip.data, bytes, count);
    }
}

bool SaveBatteryRam(Console& c) {
    if (c.ImagePaths.batteryPath.empty()) return false;  // an image from memory: no files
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

void LockBatteryFile(Console& c) {
    UnlockBatteryFile(c);
    c.BatteryFiles.lockedElsewhere = false;
    if (c.ImagePaths.batteryPath.empty()) return;
    if (!c.CartridgeImage.battery && !ChipRamFileUsed(c)) return;
    const std::string path = c.CartridgeImage.battery ? c.ImagePaths.batteryPath : ChipRamPath(c.ImagePaths.batteryPath);
    // An existing file is opened as it is (links followed, nothing waited
    // on); a missing one is made empty, never through a link.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT)
        fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        c.BatteryFiles.lockedElsewhere = errno == EWOULDBLOCK;
        return;
    }
    c.BatteryFiles.lockFd = fd;
}

void UnlockBatteryFile(Console& c) {
    if (c.BatteryFiles.lockFd >= 0) ::close(c.BatteryFiles.lockFd);
    c.BatteryFiles.lockFd = -1;
    c.BatteryFiles.lockedElsewhere = false;
}
