// Reading an iNES image: header (iNES 1, or NES 2.0 with its larger mapper
// numbers, submapper, sizes and timing), optional trainer, program ROM and
// pattern ROM, cut into pages.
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
constexpr uint64_t PrgRecordSize = 16384;
constexpr uint64_t ChrRecordSize = 8192;
constexpr uint64_t PrgPageSize = 0x2000;
constexpr uint64_t ChrPageSize = 0x400;
constexpr int VideoMemorySize = 16384;
constexpr uint64_t VideoPatternRam = 0x2000;  // the video memory's own 8 KB of pattern RAM
// The page tables hold 256 program pages and 512 pattern pages; snapshots
// keep a program page in one byte. Program ROM stays within 127 banks of
// 16 KB as for iNES 1; pattern ROM, or pattern RAM larger than 8 KB, within
// the 512 pattern pages.
constexpr int MaxPrg16kCount = 127;
constexpr int MaxChr8kCount = 64;
constexpr uint64_t MaxPrgBytes = MaxPrg16kCount * PrgRecordSize;
constexpr uint64_t MaxChrBytes = MaxChr8kCount * ChrRecordSize;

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
    // Copies `n` bytes; false when the image ends first.
    bool Bytes(uint8_t* into, uint64_t n) {
        if (size - at < n) return false;
        if (n) std::memcpy(into, data + at, n);
        at += n;
        return true;
    }
};

// What the header says, in bytes.
struct HeaderFields {
    bool nes20 = false;
    int mapper = 0;
    int submapper = 0;
    uint64_t prgBytes = 0;
    uint64_t chrBytes = 0;
    uint64_t chrRamBytes = 0;  // NES 2.0 byte 11, both nibbles; 0 for iNES 1
    int32_t workRamBytes = 0;
    int32_t batteryRamBytes = 0;
    bool palTiming = false;
};

// A NES 2.0 ROM size: byte 4 or 5 with its nibble of byte 9 as the high
// bits, or, when that nibble is $F, the exponent form 2^E * (MM * 2 + 1)
// from the byte EEEEEEMM. Sizes beyond any limit come back as UINT64_MAX.
uint64_t Nes20RomSize(uint8_t low, uint8_t highNibble, uint64_t unit) {
    if (highNibble != 0x0F) return (static_cast<uint64_t>(highNibble) << 8 | low) * unit;
    const int exponent = low >> 2;
    if (exponent > 40) return UINT64_MAX;
    return (uint64_t{1} << exponent) * static_cast<uint64_t>((low & 3) * 2 + 1);
}

// 64 << n bytes of RAM for a nibble n, none for 0.
int32_t RamSize(int nibble) { return nibble == 0 ? 0 : 64 << nibble; }

HeaderFields ReadHeader(const uint8_t* header) {
    HeaderFields h;
    h.mapper = (header[6] >> 4) | (header[7] & 0xF0);
    // Byte 7 bits 2-3 equal to 2 mark NES 2.0; otherwise bytes 8-15 are
    // ignored, whatever they hold.
    h.nes20 = (header[7] & 0x0C) == 0x08;
    if (!h.nes20) {
        h.prgBytes = header[4] * PrgRecordSize;
        h.chrBytes = header[5] * ChrRecordSize;
        return h;
    }
    h.mapper |= (header[8] & 0x0F) << 8;
    h.submapper = header[8] >> 4;
    h.prgBytes = Nes20RomSize(header[4], header[9] & 0x0F, PrgRecordSize);
    h.chrBytes = Nes20RomSize(header[5], header[9] >> 4, ChrRecordSize);
    h.workRamBytes = RamSize(header[10] & 0x0F);
    h.batteryRamBytes = RamSize(header[10] >> 4);
    h.chrRamBytes = static_cast<uint64_t>(RamSize(header[11] & 0x0F)) + RamSize(header[11] >> 4);
    // Timing 1 is PAL, 3 Dendy; 0 NTSC and 2 multi-region run as NTSC anyway.
    h.palTiming = (header[12] & 1) != 0;
    return h;
}

std::string Kilobytes(uint64_t bytes) {
    if (bytes == UINT64_MAX) return "more than a terabyte";
    if (bytes % 1024) return std::to_string(bytes) + " bytes";
    return std::to_string(bytes / 1024) + " KB";
}

// A ROM size as the header counts it: iNES 1 in banks, NES 2.0 in bytes.
std::string Amount(const HeaderFields& h, uint64_t bytes, uint64_t bank) {
    return h.nes20 ? Kilobytes(bytes) : std::to_string(bytes / bank) + " banks";
}

// The size checks, before anything is read; false with the refusal filled.
bool SizesFit(const HeaderFields& h, uint64_t chrRam, ImageRefusal* refusal) {
    const char* prgBox = "Unsupported program ROM size (1 to 127 banks of 16 KB are supported)";
    const char* chrBox = "Unsupported pattern ROM size (at most 64 banks of 8 KB are supported)";
    if (h.prgBytes == 0 || h.prgBytes > MaxPrgBytes) {
        if (!h.nes20)
            return Refuse(refusal, prgBox,
                          "unsupported size: " + std::to_string(h.prgBytes / PrgRecordSize) + " banks of program ROM");
        return Refuse(refusal, prgBox, "unsupported size: " + Kilobytes(h.prgBytes) + " of program ROM (at most 2032 KB)");
    }
    if (h.prgBytes % PrgPageSize)
        return Refuse(refusal, prgBox, "unsupported size: " + Kilobytes(h.prgBytes) +
                                           " of program ROM is no whole number of 8 KB pages");
    if (h.chrBytes > MaxChrBytes) {
        if (!h.nes20)
            return Refuse(refusal, chrBox,
                          "unsupported size: " + std::to_string(h.chrBytes / ChrRecordSize) + " banks of pattern ROM");
        return Refuse(refusal, chrBox, "unsupported size: " + Kilobytes(h.chrBytes) + " of pattern ROM (at most 512 KB)");
    }
    if (h.chrBytes % ChrPageSize)
        return Refuse(refusal, chrBox, "unsupported size: " + Kilobytes(h.chrBytes) +
                                           " of pattern ROM is no whole number of 1 KB pages");
    if (chrRam > MaxChrBytes)
        return Refuse(refusal, "Unsupported pattern RAM size (at most 512 KB is supported)",
                      "unsupported size: " + Kilobytes(chrRam) + " of pattern RAM (at most 512 KB)");
    return true;
}

// The pattern RAM of an image without pattern ROM: the header's NES 2.0
// size, else the board's own, never less than the video memory's 8 KB.
uint64_t PatternRam(const HeaderFields& h, const BoardRecord& board) {
    if (h.chrBytes) return 0;
    uint64_t bytes = h.chrRamBytes;
    if (bytes == 0 || board.patternRamFixed) bytes = board.patternRamBytes;
    return bytes < VideoPatternRam ? VideoPatternRam : (bytes + ChrPageSize - 1) / ChrPageSize * ChrPageSize;
}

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
    PictureMemoryReplaced(c);
    c.MapperNumber = 0;

    ImageReader image{data, data ? size : 0};
    if (image.size < HeaderSize)
        return Refuse(refusal, "Unknown File Format",
                      "too short for an iNES header (" + std::to_string(image.size) + " bytes)");
    const uint8_t* header = data;
    image.at = HeaderSize;
    if (std::memcmp(header, "NES\x1A", 4) != 0)
        return Refuse(refusal, "Unknown File Format", "not an iNES image (its first bytes are not \"NES\" and $1A)");

    const HeaderFields fields = ReadHeader(header);
    const uint64_t chrRam = PatternRam(fields, BoardFor(fields.mapper));
    if (!SizesFit(fields, chrRam, refusal)) return false;

    CartridgeImageRecord& cart = c.CartridgeImage;
    std::memset(&cart, 0, sizeof cart);
    const int prgPages = static_cast<int>(fields.prgBytes / PrgPageSize);
    const int chrRomPages = static_cast<int>(fields.chrBytes / ChrPageSize);
    cart.prg16kCount = (prgPages + 1) / 2;
    cart.prgPageCount = prgPages;
    cart.lastPrgPage = cart.prgPageCount - 1;
    cart.chrRom8kCount = (chrRomPages + 7) / 8;
    cart.verticalMirroring = header[6] & 1;
    cart.battery = header[6] & 2;
    cart.fourScreen = header[6] & 8;
    cart.submapper = fields.submapper;
    cart.nes20 = fields.nes20;
    cart.palTiming = fields.palTiming;
    cart.workRamBytes = fields.workRamBytes;
    cart.batteryRamBytes = fields.batteryRamBytes;
    cart.chrRamBytes = static_cast<int32_t>(chrRam);
    c.MapperNumber = fields.mapper;

    // A trainer lands at $7000 (before the battery file, which may overwrite it).
    if ((header[6] & 4) && !image.Bytes(c.LowMemory + 0x7000, TrainerSize))
        return Refuse(refusal, "Could not load file", "the file ends inside its trainer");
    cart.prgFileOffset = static_cast<int32_t>(image.at);

    // Zero slack after the last page: operand bytes of an instruction in its
    // last two bytes.
    cart.prgRom = new uint8_t[fields.prgBytes + FetchSlack]();
    if (!image.Bytes(cart.prgRom, fields.prgBytes))
        return Refuse(refusal, "Could not load file", "the file ends before the " + Amount(fields, fields.prgBytes, PrgRecordSize) +
                                                      " of program ROM its header promises");
    for (int i = 0; i < cart.prgPageCount; ++i) cart.prgPages[i] = cart.prgRom + i * PrgPageSize;

    // The pattern block is the pattern ROM followed by the video memory;
    // without ROM the video memory's first 8 KB are the board's pattern RAM,
    // or a larger pattern RAM comes in front of it.
    const uint64_t front = fields.chrBytes ? fields.chrBytes : chrRam > VideoPatternRam ? chrRam : 0;
    cart.chrBlock = new uint8_t[front + VideoMemorySize]();
    if (!image.Bytes(cart.chrBlock, fields.chrBytes))
        return Refuse(refusal, "Could not load file", "the file ends before the " + Amount(fields, fields.chrBytes, ChrRecordSize) +
                                                      " of pattern ROM its header promises");
    c.PpuState.videoMemory = cart.chrBlock + front;
    cart.chrPageCount = chrRomPages ? chrRomPages : static_cast<int>(chrRam / ChrPageSize);
    for (int i = 0; i < cart.chrPageCount; ++i) cart.chrPages[i] = cart.chrBlock + i * ChrPageSize;

    MapperPowerOn(c);
    return true;
}
