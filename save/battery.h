// Battery-backed cartridge RAM kept in a file beside the image: the
// "sav" file (CPU $6000-$7FFF, both MMC5 program RAM blocks, or the whole
// program ROM of a flash board) when the header's battery flag is set, the "nmc" file with the Namco 106's 128-byte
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
    // The advisory lock held on the battery file while the game runs (-1:
    // none), and whether another run held it at load: this run then writes
    // no battery file.
    int lockFd;
    bool lockedElsewhere;
};

// A battery file that is not one this program would have written (another
// size, no regular file, a link to such) is never replaced: the battery RAM
// goes to this name beside it instead ("game.sav.new").
constexpr const char* BatteryAsideSuffix = ".new";

// Reads the battery file (or the chip-RAM file) into the cartridge's RAM as
// the loader leaves it cleared: a missing file leaves it zero, a short file
// fills what it holds, bytes past the RAM's size are ignored.
void LoadBatteryRam(Console& c);
// Writes the cartridge's battery RAM (or chip RAM) back to its file, replacing
// the old file only once the new one is complete, and only when the old one
// is absent or a battery file of this board's size (a link to one is written
// through). False when the file was not written (the reason is on stderr):
// the old one is kept, and a foreign one gets the RAM beside it instead.
bool SaveBatteryRam(Console& c);

// Takes the advisory lock on the battery file of a game that has one
// (creating an empty file where there is none yet, without following links);
// another run holding it makes this run leave the file alone.
void LockBatteryFile(Console& c);
void UnlockBatteryFile(Console& c);
