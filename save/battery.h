// Battery-backed cartridge RAM kept in a file beside the image: the
// "sav" file (CPU $6000-$7FFF, or both MMC5 program RAM blocks) when the
// header's battery flag is set, the "nmc" file with the Namco 106's 128-byte
// chip RAM on a mapper-19 board without battery.
#pragma once

#include <cstddef>

struct Console;

constexpr size_t BatteryFileSize = 0x2000;
constexpr size_t Mmc5BatteryFileSize = 0x4000;  // block 0 then block 1
constexpr size_t ChipRamFileSize = 128;

// A save file that exists but could not be read at load: the user's file
// stays as it is at exit rather than being replaced by what the run made.
struct BatteryFilesRecord {
    bool batteryUnread;
    bool chipRamUnread;
};

// Reads the battery file (or the chip-RAM file) into the cartridge's RAM as
// the loader leaves it cleared: a missing file leaves it zero, a short file
// fills what it holds, bytes past the RAM's size are ignored.
void LoadBatteryRam(Console& c);
// Writes the cartridge's battery RAM (or chip RAM) back to its file, replacing
// the old file only once the new one is complete. False when a file could
// not be written; the old one is then kept and the reason is on stderr.
bool SaveBatteryRam(Console& c);
