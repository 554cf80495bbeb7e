// The adapter's files: the BIOS in an iNES-style file (header, 32 KB of
// program, 8 KB of patterns) and two raw 64 KB disk sides.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "cartridge/cartridge.h"
#include "cartridge/message.h"
#include "cpu/machine.h"
#include "disk/disk.h"
#include "mappers/board.h"
#include "video/ppu.h"

DiskStateRecord DiskState;
std::string DiskFileDirectory;

namespace {

constexpr size_t HeaderSize = 16;
constexpr size_t RamSize = 0x2000;          // the RAM adapter's memory at $6000
constexpr size_t BiosProgramSize = 0x8000;  // shown at $8000-$FFFF, writable
constexpr size_t BiosPatternSize = 0x2000;
constexpr size_t PrgPageSize = 0x2000;
constexpr size_t ChrPageSize = 0x400;
constexpr size_t VideoMemorySize = 0x4000;
constexpr int PrgWindows = 5;
constexpr int ChrWindows = 8;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The box keeps its established text; the line before it names the file and
// the reason.
bool Fail(const char* text, const char* name, const std::string& reason) {
    std::fprintf(stderr, "brisca: %s: %s\n", DiskFilePath(name).c_str(), reason.c_str());
    ShowMessage("ERROR", text);
    return false;
}

File Open(const char* name, std::string* reason) {
    File file(std::fopen(DiskFilePath(name).c_str(), "rb"));
    if (!file) *reason = std::strerror(errno);
    return file;
}

std::string TooShort(const char* what) { return std::string("too short for ") + what; }

// A side is one whole record of 64 KB; a longer file's rest is ignored.
bool ReadSide(const char* name, uint8_t* into, std::string* reason) {
    const File file = Open(name, reason);
    if (!file) return false;
    if (std::fread(into, DiskSideSize, 1, file.get()) == 1) return true;
    *reason = TooShort("a disk side of 65536 bytes");
    return false;
}

}  // namespace

std::string DiskFilePath(const char* name) {
    if (DiskFileDirectory.empty()) return name;
    return (std::filesystem::path(DiskFileDirectory) / name).string();
}

void ReleaseDiskSides() { DiskState.sideLoaded = false; }

void ResetDiskState() {
    DiskState.sideLoaded = false;
    DiskState.diskPosition = 0;
    DiskState.diskIrqEnabled = 0;
    DiskState.diskLineCount = 0;
    DiskState.diskLineCarry = 0;
}

bool LoadDiskSystem() {
    ResetDiskState();

    std::string reason;
    File bios = Open(DiskBiosName, &reason);
    uint8_t header[HeaderSize];
    if (!bios) return Fail("Unknown File Format", DiskBiosName, reason);
    if (std::fread(header, 1, HeaderSize, bios.get()) != HeaderSize)
        return Fail("Unknown File Format", DiskBiosName, TooShort("its header"));
    if (std::memcmp(header, "NES\x1A", 4) != 0)
        return Fail("Unknown File Format", DiskBiosName, "its first bytes are not \"NES\" and $1A");

    CartridgeImageRecord& c = CartridgeImage;
    std::memset(&c, 0, sizeof c);
    c.prg16kCount = 2;
    c.prgPageCount = 4;
    c.chrRom8kCount = 1;
    MapperNumber = MapperId::DiskSystem;
    c.lastPrgPage = 3;

    // The RAM page at $6000, then the BIOS; zero slack after the last page
    // for the operand bytes of an instruction at $FFFE or $FFFF.
    c.prgRom = new uint8_t[RamSize + BiosProgramSize + FetchSlack]();
    if (std::fread(c.prgRom + RamSize, BiosProgramSize, 1, bios.get()) != 1)
        return Fail("Could not load ROM", DiskBiosName, TooShort("its 32 KB of program"));
    for (int i = 0; i < PrgWindows; ++i) {
        c.prgPages[i] = c.prgRom + PrgPageSize * i;
        PrgBankTable[i] = c.prgPages[i];
    }

    // The video memory holds the patterns in its first 8 KB, writable.
    c.chrPageCount = ChrWindows;
    c.chrBlock = new uint8_t[VideoMemorySize]();
    if (std::fread(c.chrBlock, BiosPatternSize, 1, bios.get()) != 1)
        return Fail("Could not load VROM", DiskBiosName, TooShort("its 8 KB of patterns"));
    PpuState.videoMemory = c.chrBlock;
    for (int i = 0; i < ChrWindows; ++i) {
        c.chrPages[i] = c.chrBlock + ChrPageSize * i;
        ChrBankTable[i] = c.chrPages[i];
    }
    uint8_t* const names = PpuState.videoMemory + 0x2000;
    NameTableWindows[0] = names;
    NameTableWindows[1] = names + 0x400;
    NameTableWindows[2] = names;
    NameTableWindows[3] = names + 0x400;
    bios.reset();

    if (!ReadSide(DiskSideAName, DiskState.diskSideA, &reason)) return Fail("Could not load DKA", DiskSideAName, reason);
    if (!ReadSide(DiskSideBName, DiskState.diskSideB, &reason)) return Fail("Could not load DKB", DiskSideBName, reason);
    DiskState.sideLoaded = true;
    DiskState.diskPosition = 0;
    DiskState.diskIrqEnabled = 0;
    return true;
}
