// State snapshots on F5 (save) and F7 (load), one file per held digit: CPU
// and picture-unit registers, console RAM, cartridge RAM, video and sprite
// memory and the positions of the bank windows, stored relative to the
// loaded image's program and pattern blocks. After the board's blocks come
// the pattern RAM in front of the video memory, if the image has one, and
// the program ROM of a flash board with battery.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Console;

constexpr size_t SnapshotSize = 28160;
constexpr size_t Mmc5SnapshotSize = 44545;  // plus both program RAM blocks and the select byte
constexpr size_t SnapshotHeaderSize = 256;

// Where a snapshot is put together and read back.
struct SnapshotBuffersRecord {
    uint8_t header[SnapshotHeaderSize];
    // The largest snapshot, the MMC5's, and one byte more to tell a file too long.
    uint8_t contents[Mmc5SnapshotSize + 1];
    // A snapshot that also holds cartridge memory beyond the classic layout
    // (pattern RAM larger than 8 KB, a flashed program ROM) is read here.
    std::vector<uint8_t> large;
};

// Writes the snapshot of the slot held on the keyboard; the old file of that
// slot is replaced only by a complete new one. False when it could not be
// written (the reason is on stderr).
bool SaveSnapshot(Console& c);
// Loads the snapshot of the held slot. A missing file changes nothing; a file
// of the wrong size, or one whose windows lie outside this image's blocks, is
// refused with one line on stderr and changes nothing. True when loaded.
bool LoadSnapshot(Console& c);
