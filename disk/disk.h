// The Famicom Disk System adapter: its BIOS and disk sides, its registers,
// the byte-by-byte data port and the disk timer interrupt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Console;

constexpr uint32_t DiskSideSize = 65536;

// The adapter's files, looked for in DiskFileDirectory.
constexpr const char* DiskBiosName = "disksys.rom";
constexpr const char* DiskSideAName = "F60.dka";
constexpr const char* DiskSideBName = "f60.dkb";

struct DiskStateRecord {
    uint8_t diskSideA[DiskSideSize];
    uint8_t diskSideB[DiskSideSize];  // loaded and kept; no register reads it
    uint32_t diskPosition;            // offset in side A of the next $4031 byte
    int32_t diskIrqEnabled;           // the disk timer interrupt is on
    int32_t diskLineCount;            // lines run by RunDiskFrame since loading
    int32_t diskLineCarry;            // cycle carry of RunDiskFrame
    bool sideLoaded;                  // false for an iNES image on mapper 20
};


// Where the BIOS and the sides are read from; empty: the current directory.
// One of the adapter's file names inside DiskFileDirectory.
std::string DiskFilePath(const std::string& directory, const char* name);

// Why the adapter's files were refused: the message box's text, the file's
// name and the reason in a few words.
struct DiskRefusal {
    const char* box;
    const char* file;
    std::string reason;
};

// Takes the BIOS file's bytes in place of a cartridge image: its program
// behind the RAM page, its patterns in the video memory.
bool ParseDiskBios(Console& c, const uint8_t* data, size_t size, DiskRefusal* refusal);
// Takes a disk side's bytes (0: side A, 1: side B, the last one taken).
bool TakeDiskSide(Console& c, int side, const uint8_t* data, size_t size, DiskRefusal* refusal);

// Drops the loaded sides (with the cartridge memory): $4031 then reads 0.
void ReleaseDiskSides(Console& c);
// No side, position 0, timer off, its line count and carry at 0.
void ResetDiskState(Console& c);

// The $4031 read: the byte of side A at the read position; 0 without a side
// and past its end.
uint8_t DiskDataRead(Console& c);
// Every write at or above $4020 while the disk system is loaded.
void DiskRegisterWrite(Console& c, uint8_t value, uint32_t address);

// One scanline with the disk timer, and one whole frame of the adapter.
void RunDiskLine(Console& c);
void RunDiskFrame(Console& c);
