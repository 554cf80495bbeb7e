// Reading an iNES image: header, optional trainer, program ROM in 16 KB
// records and pattern ROM in 8 KB records, cut into pages.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cartridge/message.h"
#include "cpu/bus.h"
#include "cpu/machine.h"
#include "disk/disk.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "save/battery.h"
#include "save/run_inputs.h"
#include "sound/apu.h"
#include "video/ppu.h"

CartridgeImageRecord CartridgeImage;
int32_t MapperNumber;

namespace {

constexpr int HeaderSize = 16;
constexpr int TrainerSize = 512;
constexpr int PrgRecordSize = 16384;
constexpr int ChrRecordSize = 8192;
constexpr int VideoMemorySize = 16384;
// The page tables hold 256 program pages and 512 pattern pages.
constexpr int MaxPrg16kCount = 127;
constexpr int MaxChr8kCount = 64;

uint8_t SpriteMemory[256];

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The box keeps its established text; the line before it says which file
// and why, in the system's words where there are some.
bool FailBecause(const char* text, const std::string& reason) {
    std::fprintf(stderr, "brisca: %s: %s\n", ImagePaths.imagePath.c_str(), reason.c_str());
    ShowMessage("ERROR", text);
    return false;
}


void ClearRegisterState() {
    PpuState.control1 = PpuState.control2 = PpuState.status = 0;
    PpuState.spriteAddress = PpuState.hScroll = PpuState.vScroll = 0;
    PpuState.scrollToggle = 0;
    PpuState.addressToggle = 0;
    PpuState.ppuAddress = 0;
    PpuState.readBuffer = 0;
    PpuState.splitLine = 0;
    ControllerPort.readIndex = 0;
    ApuRegisters.channelStatus = 0;
    ApuRegisters.frameIrqFlag = 0;
    ApuRegisters.frameIrqEnabled = 0;
    MapperState.lineIrqEnabled = 0;
}

// Reads `count` whole records of `size` bytes; false when the file ends first.
bool ReadRecords(std::FILE* f, uint8_t* into, int size, int count) {
    return std::fread(into, static_cast<size_t>(size), static_cast<size_t>(count), f) ==
           static_cast<size_t>(count);
}

}  // namespace

void ReleaseCartridgeMemory() {
    delete[] CartridgeImage.prgRom;
    delete[] CartridgeImage.chrBlock;
    CartridgeImage.prgRom = nullptr;
    CartridgeImage.chrBlock = nullptr;
    PpuState.videoMemory = nullptr;
    PpuState.spriteRam = nullptr;
    ReleaseDiskSides();
}

bool LoadCartridge() {
    ClearRegisterState();
    ReleaseCartridgeMemory();
    std::memset(LowMemory, 0, sizeof LowMemory);
    std::memset(SpriteMemory, 0, sizeof SpriteMemory);
    PpuState.spriteRam = SpriteMemory;

    if (MapperNumber == MapperId::DiskSystem) {
        SelectBoard(MapperNumber);
        return LoadDiskSystem();
    }

    uint8_t header[HeaderSize];
    std::string openError;
    File file(OpenRunInput(ImagePaths.imagePath, InputRole::Image, MaxImageFileSize, &openError));
    // A FIFO, a device, a directory or a huge file is no image: said at once.
    if (!file) return FailBecause("Unknown File Format", openError);
    const size_t headerBytes = std::fread(header, 1, HeaderSize, file.get());
    if (headerBytes != HeaderSize)
        return FailBecause("Unknown File Format",
                           "too short for an iNES header (" + std::to_string(headerBytes) + " bytes)");
    if (std::memcmp(header, "NES\x1A", 4) != 0)
        return FailBecause("Unknown File Format", "not an iNES image (its first bytes are not \"NES\" and $1A)");

    const int prg16kCount = header[4];
    const int chrRom8kCount = header[5];
    if (prg16kCount == 0 || prg16kCount > MaxPrg16kCount)
        return FailBecause("Unsupported program ROM size (1 to 127 banks of 16 KB are supported)",
                           "unsupported size: " + std::to_string(prg16kCount) + " banks of program ROM");
    if (chrRom8kCount > MaxChr8kCount)
        return FailBecause("Unsupported pattern ROM size (at most 64 banks of 8 KB are supported)",
                           "unsupported size: " + std::to_string(chrRom8kCount) + " banks of pattern ROM");

    CartridgeImageRecord& c = CartridgeImage;
    std::memset(&c, 0, sizeof c);
    c.prg16kCount = prg16kCount;
    c.prgPageCount = 2 * prg16kCount;
    c.lastPrgPage = c.prgPageCount - 1;
    c.chrRom8kCount = chrRom8kCount;
    c.verticalMirroring = header[6] & 1;
    c.battery = header[6] & 2;
    c.fourScreen = header[6] & 8;
    MapperNumber = (header[6] >> 4) | (header[7] & 0xF0);

    // A trainer lands at $7000 (before the battery file, which may overwrite it).
    if ((header[6] & 4) && !ReadRecords(file.get(), LowMemory + 0x7000, TrainerSize, 1))
        return FailBecause("Could not load file", "the file ends inside its trainer");

    // Zero slack after the last page: operand bytes of an instruction in its
    // last two bytes.
    const size_t prgSize = static_cast<size_t>(PrgRecordSize) * prg16kCount;
    c.prgRom = new uint8_t[prgSize + FetchSlack]();
    if (!ReadRecords(file.get(), c.prgRom, PrgRecordSize, prg16kCount))
        return FailBecause("Could not load file", "the file ends before the " + std::to_string(prg16kCount) +
                                                      " banks of program ROM its header promises");
    for (int i = 0; i < c.prgPageCount; ++i) c.prgPages[i] = c.prgRom + i * 0x2000;

    // The pattern block is the pattern ROM followed by the video memory; without
    // ROM the video memory's first 8 KB are the board's pattern RAM.
    const size_t chrRomSize = static_cast<size_t>(ChrRecordSize) * chrRom8kCount;
    c.chrBlock = new uint8_t[chrRomSize + VideoMemorySize]();
    if (!ReadRecords(file.get(), c.chrBlock, ChrRecordSize, chrRom8kCount))
        return FailBecause("Could not load file", "the file ends before the " + std::to_string(chrRom8kCount) +
                                                      " banks of pattern ROM its header promises");
    PpuState.videoMemory = c.chrBlock + chrRomSize;
    c.chrPageCount = chrRom8kCount == 0 ? 8 : 8 * chrRom8kCount;
    for (int i = 0; i < c.chrPageCount; ++i) c.chrPages[i] = c.chrBlock + i * 0x400;
    file.reset();

    MapperPowerOn();
    if (!MapperSupported(MapperNumber))
        std::fprintf(stderr, "brisca: mapper %d is not supported; the game runs without its board's registers\n",
                     MapperNumber);
    LoadBatteryRam();
    return true;
}
