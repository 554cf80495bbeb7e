// Reading an iNES image: header, optional trainer, program ROM in 16 KB
// records and pattern ROM in 8 KB records, cut into pages.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "cpu/bus.h"
#include "cpu/machine.h"
#include "disk/disk.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "sound/apu.h"
#include "video/ppu.h"


namespace {

constexpr int HeaderSize = 16;
constexpr int TrainerSize = 512;
constexpr int PrgRecordSize = 16384;
constexpr int ChrRecordSize = 8192;
constexpr int VideoMemorySize = 16384;
// The page tables hold 256 program pages and 512 pattern pages.
constexpr int MaxPrg16kCount = 127;
constexpr int MaxChr8kCount = 64;

// A refusal: the message box's established text and the reason in a few words.
bool Refuse(ImageRefusal* refusal, const char* box, const std::string& reason) {
    if (refusal) *refusal = {box, reason};
    return false;
}


// The image's bytes, read from the front.
struct ImageReader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Copies `count` whole records of `size` bytes; false when the image ends first.
    bool Records(uint8_t* into, int recordSize, int count) {
        const size_t n = static_cast<size_t>(recordSize) * static_cast<size_t>(count);
        if (size - at < n) return false;
        if (n) std::memcpy(into, data + at, n);
        at += n;
        return true;
    }
};

}  // namespace

void ReleaseCartridgeMemory(Console& c) {
    delete[] c.CartridgeImage.prgRom;
    delete[] c.CartridgeImage.chrBlock;
    c.CartridgeImage.prgRom = nullptr;
    c.CartridgeImage.chrBlock = nullptr;
    c.PpuState.videoMemory = nullptr;
    c.PpuState.spriteRam = nullptr;
    ReleaseDiskSides(c);
}

bool ParseCartridge(Console& c, const uint8_t* data, size_t size, ImageRefusal* refusal) {
    ReleaseCartridgeMemory(c);
    std::memset(c.LowMemory, 0, sizeof c.LowMemory);
    std::memset(c.SpriteMemory, 0, sizeof c.SpriteMemory);
    c.PpuState.spriteRam = c.SpriteMemory;
    c.MapperNumber = 0;

    ImageReader image{data, data ? size : 0};
    if (image.size < HeaderSize)
        return Refuse(refusal, "Unknown File Format",
                      "too short for an iNES header (" + std::to_string(image.size) + " bytes)");
    const uint8_t* header = data;
    image.at = HeaderSize;
    if (std::memcmp(header, "NES\x1A", 4) != 0)
        return Refuse(refusal, "Unknown File Format", "not an iNES image (its first bytes are not \"NES\" and $1A)");

    const int prg16kCount = header[4];
    const int chrRom8kCount = header[5];
    if (prg16kCount == 0 || prg16kCount > MaxPrg16kCount)
        return Refuse(refusal, "Unsupported program ROM size (1 to 127 banks of 16 KB are supported)",
                           "unsupported size: " + std::to_string(prg16kCount) + " banks of program ROM");
    if (chrRom8kCount > MaxChr8kCount)
        return Refuse(refusal, "Unsupported pattern ROM size (at most 64 banks of 8 KB are supported)",
                           "unsupported size: " + std::to_string(chrRom8kCount) + " banks of pattern ROM");

    CartridgeImageRecord& cart = c.CartridgeImage;
    std::memset(&cart, 0, sizeof cart);
    cart.prg16kCount = prg16kCount;
    cart.prgPageCount = 2 * prg16kCount;
    cart.lastPrgPage = cart.prgPageCount - 1;
    cart.chrRom8kCount = chrRom8kCount;
    cart.verticalMirroring = header[6] & 1;
    cart.battery = header[6] & 2;
    cart.fourScreen = header[6] & 8;
    c.MapperNumber = (header[6] >> 4) | (header[7] & 0xF0);

    // A trainer lands at $7000 (before the battery file, which may overwrite it).
    if ((header[6] & 4) && !image.Records(c.LowMemory + 0x7000, TrainerSize, 1))
        return Refuse(refusal, "Could not load file", "the file ends inside its trainer");
    cart.prgFileOffset = static_cast<int32_t>(image.at);

    // Zero slack after the last page: operand bytes of an instruction in its
    // last two bytes.
    const size_t prgSize = static_cast<size_t>(PrgRecordSize) * prg16kCount;
    cart.prgRom = new uint8_t[prgSize + FetchSlack]();
    if (!image.Records(cart.prgRom, PrgRecordSize, prg16kCount))
        return Refuse(refusal, "Could not load file", "the file ends before the " + std::to_string(prg16kCount) +
                                                      " banks of program ROM its header promises");
    for (int i = 0; i < cart.prgPageCount; ++i) cart.prgPages[i] = cart.prgRom + i * 0x2000;

    // The pattern block is the pattern ROM followed by the video memory; without
    // ROM the video memory's first 8 KB are the board's pattern RAM.
    const size_t chrRomSize = static_cast<size_t>(ChrRecordSize) * chrRom8kCount;
    cart.chrBlock = new uint8_t[chrRomSize + VideoMemorySize]();
    if (!image.Records(cart.chrBlock, ChrRecordSize, chrRom8kCount))
        return Refuse(refusal, "Could not load file", "the file ends before the " + std::to_string(chrRom8kCount) +
                                                      " banks of pattern ROM its header promises");
    c.PpuState.videoMemory = cart.chrBlock + chrRomSize;
    cart.chrPageCount = chrRom8kCount == 0 ? 8 : 8 * chrRom8kCount;
    for (int i = 0; i < cart.chrPageCount; ++i) cart.chrPages[i] = cart.chrBlock + i * 0x400;

    MapperPowerOn(c);
    return true;
}
