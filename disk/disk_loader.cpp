// The adapter's files: the BIOS in an iNES-style file (header, 32 KB of
// program, 8 KB of patterns) and two raw 64 KB disk sides.
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "cpu/machine.h"
#include "disk/disk.h"
#include "mappers/board.h"
#include "video/ppu.h"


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

bool Refuse(DiskRefusal* refusal, const char* box, const char* file, const std::string& reason) {
    if (refusal) *refusal = {box, file, reason};
    return false;
}

std::string TooShort(const char* what) { return std::string("too short for ") + what; }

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

bool ParseDiskBios(Console& c, const uint8_t* data, size_t size, DiskRefusal* refusal) {
    ResetDiskState(c);
    if (size < HeaderSize) return Refuse(refusal, "Unknown File Format", DiskBiosName, TooShort("its header"));
    if (std::memcmp(data, "NES\x1A", 4) != 0)
        return Refuse(refusal, "Unknown File Format", DiskBiosName, "its first bytes are not \"NES\" and $1A");
    size_t at = HeaderSize;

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
    if (size - at < BiosProgramSize)
        return Refuse(refusal, "Could not load ROM", DiskBiosName, TooShort("its 32 KB of program"));
    std::memcpy(cart.prgRom + RamSize, data + at, BiosProgramSize);
    at += BiosProgramSize;
    for (int i = 0; i < PrgWindows; ++i) {
        cart.prgPages[i] = cart.prgRom + PrgPageSize * i;
        c.PrgBankTable[i] = cart.prgPages[i];
    }

    // The video memory holds the patterns in its first 8 KB, writable.
    cart.chrPageCount = ChrWindows;
    cart.chrBlock = new uint8_t[VideoMemorySize]();
    if (size - at < BiosPatternSize)
        return Refuse(refusal, "Could not load VROM", DiskBiosName, TooShort("its 8 KB of patterns"));
    std::memcpy(cart.chrBlock, data + at, BiosPatternSize);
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
    return true;
}

// A side is one whole record of 64 KB; a longer file's rest is ignored.
bool TakeDiskSide(Console& c, int side, const uint8_t* data, size_t size, DiskRefusal* refusal) {
    const char* name = side == 0 ? DiskSideAName : DiskSideBName;
    if (size < DiskSideSize)
        return Refuse(refusal, side == 0 ? "Could not load DKA" : "Could not load DKB", name,
                      TooShort("a disk side of 65536 bytes"));
    std::memcpy(side == 0 ? c.DiskState.diskSideA : c.DiskState.diskSideB, data, DiskSideSize);
    if (side == 1) {
        c.DiskState.sideLoaded = true;
        c.DiskState.diskPosition = 0;
        c.DiskState.diskIrqEnabled = 0;
    }
    return true;
}
