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
#include "console/machine.h"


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
bool Fail(Console& c, const char* text, const char* name, const std::string& reason) {
    std::fprintf(stderr, "brisca: %s: %s\n", DiskFilePath(c.DiskFileDirectory, name).c_str(), reason.c_str());
    ShowMessage(c, "ERROR", text);
    return false;
}

File Open(Console& c, const char* name, std::string* reason) {
    File file(std::fopen(DiskFilePath(c.DiskFileDirectory, name).c_str(), "rb"));
    if (!file) *reason = std::strerror(errno);
    return file;
}

std::string TooShort(const char* what) { return std::string("too short for ") + what; }

// A side is one whole record of 64 KB; a longer file's rest is ignored.
bool ReadSide(Console& c, const char* name, uint8_t* into, std::string* reason) {
    const File file = Open(c, name, reason);
    if (!file) return false;
    if (std::fread(into, DiskSideSize, 1, file.get()) == 1) return true;
    *reason = TooShort("a disk side of 65536 bytes");
    return false;
}

}  // namespace

std::string DiskFilePath(const std::string& directory, const char* name) {
    if (directory.empty()) return name;
    return (std::filesystem::path(directory) / name).string();
}

void ReleaseDiskSides(Console& c) { c.DiskState.sideLoaded = false; }

void ResetDiskState(Console& c) {
    c.DiskState.sideLoaded = false;
    c.DiskState.diskPosition = 0;
    c.DiskState.diskIrqEnabled = 0;
    c.DiskState.diskLineCount = 0;
    c.DiskState.diskLineCarry = 0;
}

bool LoadDiskSystem(Console& c) {
    ResetDiskState(c);

    std::string reason;
    File bios = Open(c, DiskBiosName, &reason);
    uint8_t header[HeaderSize];
    if (!bios) return Fail(c, "Unknown File Format", DiskBiosName, reason);
    if (std::fread(header, 1, HeaderSize, bios.get()) != HeaderSize)
        return Fail(c, "Unknown File Format", DiskBiosName, TooShort("its header"));
    if (std::memcmp(header, "NES\x1A", 4) != 0)
        return Fail(c, "Unknown File Format", DiskBiosName, "its first bytes are not \"NES\" and $1A");

    CartridgeImageRecord& cart = c.CartridgeImage;
    std::memset(&cart, 0, sizeof cart);
    cart.prg16kCount = 2;
    cart.prgPageCount = 4;
    cart.chrRom8kCount = 1;
    c.MapperNumber = MapperId::DiskSystem;
    cart.lastPrgPage = 3;

    // The RAM page at $6000, then the BIOS; zero slack after the last page
    // for the operand bytes of an instruction at $FFFE or $FFFF.
    cart.prgRom = new uint8_t[RamSize + BiosProgramSize + FetchSlack]();
    if (std::fread(cart.prgRom + RamSize, BiosProgramSize, 1, bios.get()) != 1)
        return Fail(c, "Could not load ROM", DiskBiosName, TooShort("its 32 KB of program"));
    for (int i = 0; i < PrgWindows; ++i) {
        cart.prgPages[i] = cart.prgRom + PrgPageSize * i;
        c.PrgBankTable[i] = cart.prgPages[i];
    }

    // The video memory holds the patterns in its first 8 KB, writable.
    cart.chrPageCount = ChrWindows;
    cart.chrBlock = new uint8_t[VideoMemorySize]();
    if (std::fread(cart.chrBlock, BiosPatternSize, 1, bios.get()) != 1)
        return Fail(c, "Could not load VROM", DiskBiosName, TooShort("its 8 KB of patterns"));
    c.PpuState.videoMemory = cart.chrBlock;
    for (int i = 0; i < ChrWindows; ++i) {
        cart.chrPages[i] = cart.chrBlock + ChrPageSize * i;
        c.ChrBankTable[i] = cart.chrPages[i];
    }
    uint8_t* const names = c.PpuState.videoMemory + 0x2000;
    c.NameTableWindows[0] = names;
    c.NameTableWindows[1] = names + 0x400;
    c.NameTableWindows[2] = names;
    c.NameTableWindows[3] = names + 0x400;
    bios.reset();

    if (!ReadSide(c, DiskSideAName, c.DiskState.diskSideA, &reason)) return Fail(c, "Could not load DKA", DiskSideAName, reason);
    if (!ReadSide(c, DiskSideBName, c.DiskState.diskSideB, &reason)) return Fail(c, "Could not load DKB", DiskSideBName, reason);
    c.DiskState.sideLoaded = true;
    c.DiskState.diskPosition = 0;
    c.DiskState.diskIrqEnabled = 0;
    return true;
}
