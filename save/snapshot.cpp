/*
 * Saves and restores the machine as one flat file: a 256-byte header, RAM and video memory at
 * fixed offsets, then whatever the board adds. Saving fills the static header and hands it to
 * ReplaceFile together with the live memory blocks, in file order. Loading reads into a static
 * buffer and checks the size and the window positions before Restore touches the machine, so a
 * refused file leaves it unchanged. Bank pointers are stored as page numbers within the image's
 * blocks and become pointers again on load.
 */
#include "save/snapshot.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cartridge/blocks.h"
#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "mappers/mapper_state.h"
#include "save/save_file.h"
#include "save/save_paths.h"
#include "video/ppu.h"

namespace {

constexpr size_t PrgPageSize = 0x2000;
constexpr size_t ChrPageSize = 0x400;
constexpr size_t VideoMemorySize = 0x4000;

// File layout.
constexpr size_t HeaderSize = 256;
// Each offset is the one before plus that block's size: 256 + 0x800 = 2304, + 0x400 = 3328, +
// 0x2000 = 11520, + 0x4000 = 27904, and 256 more give SnapshotSize, 28160. SaveSnapshot writes its
// ranges in this order without padding, so the offsets and that list must change together.
constexpr size_t RamAt = 256;          // LowMemory $0000-$07FF
constexpr size_t ExRamAt = 2304;       // LowMemory $5C00-$5FFF, the MMC5 extended RAM
constexpr size_t PrgRamAt = 3328;      // LowMemory $6000-$7FFF
constexpr size_t VideoAt = 11520;      // PPU $0000-$3FFF image
constexpr size_t SpriteAt = 27904;     // sprite memory
constexpr size_t RamSize = 0x800;
constexpr size_t ExRamSize = 0x400;
constexpr size_t PrgRamSize = 0x2000;
constexpr size_t SpriteRamSize = 256;

// Header fields; multi-byte values little-endian. Bytes 7, 16, 21-31 and
// 64-255 are reserved: written as 0, ignored on load.
constexpr size_t PcAt = 0;
constexpr size_t AAt = 2, XAt = 3, YAt = 4, SAt = 5, PAt = 6;
constexpr size_t Control1At = 8;       // $2000
constexpr size_t Control2At = 9;       // $2001
constexpr size_t StatusAt = 10;        // $2002
constexpr size_t SpriteAddressAt = 11; // $2003
constexpr size_t PpuAddressAt = 12;    // $2006 address, 16 bits
constexpr size_t HScrollAt = 14, VScrollAt = 15;
constexpr size_t PrgPagesAt = 17;      // one byte per window $8000-$E000: 8 KB page
constexpr size_t ChrWindowsAt = 32;    // eight 16-bit 1 KB offsets into the pattern block
constexpr size_t BgBanksAt = 48;       // four, the MMC5 background pages
constexpr size_t NameTablesAt = 56;    // four, the name-table windows

uint8_t Header[HeaderSize];
// The largest snapshot, the MMC5's, and one byte more to tell a file too long.
uint8_t Contents[Mmc5SnapshotSize + 1];

// What the board appends: its memory blocks, then one select byte.
size_t BoardExtraSize() {
    // For the largest snapshot this comes to 44545 - 28160 = 16385: 16384 bytes of blocks and the
    // select byte.
    const BoardRecord& board = *CurrentBoard;
    size_t size = 0;
    for (const BoardMemory& block : board.snapshotBlocks) size += block.size;
    return size + (board.snapshotSelect ? 1 : 0);
}

size_t SizeForThisImage() { return SnapshotSize + BoardExtraSize(); }

// Both entry points give up before touching anything when one of these pointers is null, since the
// header and the block copies go through them.
bool MachineLoaded() {
    return CartridgeImage.prgRom && CartridgeImage.chrBlock && PpuState.videoMemory && PpuState.spriteRam;
}

// Which unit of the block a window points into; 0 for a pointer outside it
// (the MMC5 background pages of other boards are never set).
int PositionIn(const uint8_t* window, const uint8_t* block, int units, size_t unitSize) {
    // A window stored as 0 by this fallback comes back from a load pointing at the start of the
    // block.
    const int unit = UnitInBlock(window, block, units, unitSize);
    return unit < 0 ? 0 : unit;
}

// Low byte first whatever the host's byte order, and bits above 15 are dropped: 0x1234 is stored
// as 0x34, 0x12.
void Put16(uint8_t* at, int value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// The result lies in 0-65535 and is never negative, which is why PositionsFit tests only the upper
// bound.
int Get16(const uint8_t* at) { return at[0] | at[1] << 8; }

void FillHeader() {
    // The buffer is static, so this keeps the reserved bytes at 0 on every save.
    std::memset(Header, 0, sizeof Header);
    Put16(Header + PcAt, static_cast<int>(CpuState.pc));
    Header[AAt] = static_cast<uint8_t>(CpuState.a);
    Header[XAt] = static_cast<uint8_t>(CpuState.x);
    Header[YAt] = static_cast<uint8_t>(CpuState.y);
    Header[SAt] = static_cast<uint8_t>(CpuState.s);
    Header[PAt] = static_cast<uint8_t>(CpuState.p);
    Header[Control1At] = PpuState.control1;
    Header[Control2At] = PpuState.control2;
    Header[StatusAt] = PpuState.status;
    Header[SpriteAddressAt] = PpuState.spriteAddress;
    Put16(Header + PpuAddressAt, PpuState.ppuAddress);
    Header[HScrollAt] = PpuState.hScroll;
    Header[VScrollAt] = PpuState.vScroll;

    const int prgPages = ProgramBlockPages();
    // Entry 0 of the table is the $6000 window, whose position is not stored; $8000-$E000 are
    // entries 1 to 4.
    for (int w = 0; w < 4; ++w)
        Header[PrgPagesAt + w] =
            static_cast<uint8_t>(PositionIn(PrgBankTable[1 + w], CartridgeImage.prgRom, prgPages, PrgPageSize));
    const uint8_t* chr = CartridgeImage.chrBlock;
    const int chrPages = PatternBlockPages();
    // Two bytes per window: window 7 takes bytes 46 and 47, right before BgBanksAt.
    for (int w = 0; w < 8; ++w)
        Put16(Header + ChrWindowsAt + 2 * w, PositionIn(ChrBankTable[w], chr, chrPages, ChrPageSize));
    for (int i = 0; i < 4; ++i) {
        Put16(Header + BgBanksAt + 2 * i, PositionIn(MapperState.mmc5.bgBanks[i], chr, chrPages, ChrPageSize));
        Put16(Header + NameTablesAt + 2 * i, PositionIn(NameTableWindows[i], chr, chrPages, ChrPageSize));
    }
}

// Every window position the file holds lies inside this image's blocks.
bool PositionsFit(const uint8_t* file) {
    // Restore turns these numbers into pointers without a check of its own, so each must be below
    // the page count: with 32 pages, 31 passes and 32 is refused.
    const int prgPages = ProgramBlockPages();
    for (int w = 0; w < 4; ++w)
        if (file[PrgPagesAt + w] >= prgPages) return false;
    // Pattern windows, background pages and name tables all count 1 KB units of the same block, so
    // they share this limit.
    const int chrPages = PatternBlockPages();
    for (int i = 0; i < 8; ++i)
        if (Get16(file + ChrWindowsAt + 2 * i) >= chrPages) return false;
    for (int i = 0; i < 4; ++i)
        if (Get16(file + BgBanksAt + 2 * i) >= chrPages || Get16(file + NameTablesAt + 2 * i) >= chrPages)
            return false;
    // The select register stores one bit: block 0 or 1.
    return !CurrentBoard->snapshotSelect || file[SizeForThisImage() - 1] <= 1;
}

// Call it only with a buffer that passed the size check and PositionsFit. It has no way to report
// failure, so whatever can be refused must be refused before it starts.
void Restore(const uint8_t* file) {
    std::memcpy(LowMemory, file + RamAt, RamSize);
    std::memcpy(LowMemory + 0x5C00, file + ExRamAt, ExRamSize);
    std::memcpy(LowMemory + 0x6000, file + PrgRamAt, PrgRamSize);
    std::memcpy(PpuState.videoMemory, file + VideoAt, VideoMemorySize);
    std::memcpy(PpuState.spriteRam, file + SpriteAt, SpriteRamSize);
    const BoardRecord& board = *CurrentBoard;
    // The board's part follows the fixed part. The position moves on even past a block without a
    // data pointer, so that the next block and the select byte are still found in their places.
    size_t at = SnapshotSize;
    for (const BoardMemory& block : board.snapshotBlocks) {
        if (block.data) std::memcpy(block.data, file + at, block.size);
        at += block.size;
    }
    // With a select register, this position is the file's last byte, the one PositionsFit limited
    // to 0 or 1.
    if (board.snapshotSelect) *board.snapshotSelect = file[at];
    // Runs once the board's memory and select value are back, but before the registers and window
    // tables below; whatever it sets among those is overwritten by the stored values.
    if (board.afterSnapshotLoad) board.afterSnapshotLoad();

    CpuState.pc = static_cast<uint32_t>(Get16(file + PcAt));
    CpuState.a = file[AAt];
    CpuState.x = file[XAt];
    CpuState.y = file[YAt];
    // Only the low byte is in the file: with s at 0x1FD and 0xF0 stored, the result is 0x1F0.
    CpuState.s = (CpuState.s & ~0xFFu) | file[SAt];  // the $100 page stays
    CpuState.p = file[PAt];
    PpuState.control1 = file[Control1At];
    PpuState.control2 = file[Control2At];
    PpuState.status = file[StatusAt];
    PpuState.spriteAddress = file[SpriteAddressAt];
    PpuState.ppuAddress = static_cast<uint16_t>(Get16(file + PpuAddressAt));
    PpuState.hScroll = file[HScrollAt];
    PpuState.vScroll = file[VScrollAt];

    // Page 3, for example, lies at prgRom + 0x6000.
    for (int w = 0; w < 4; ++w) PrgBankTable[1 + w] = CartridgeImage.prgRom + PrgPageSize * file[PrgPagesAt + w];
    uint8_t* chr = CartridgeImage.chrBlock;
    for (int w = 0; w < 8; ++w) ChrBankTable[w] = chr + ChrPageSize * Get16(file + ChrWindowsAt + 2 * w);
    for (int i = 0; i < 4; ++i) {
        MapperState.mmc5.bgBanks[i] = chr + ChrPageSize * Get16(file + BgBanksAt + 2 * i);
        NameTableWindows[i] = chr + ChrPageSize * Get16(file + NameTablesAt + 2 * i);
    }
}

}  // namespace

bool SaveSnapshot() {
    if (!MachineLoaded()) return false;
    FillHeader();
    // The slot is whichever digit is held at the moment of saving; LoadSnapshot builds its path
    // the same way.
    const std::string path = SnapshotPath(ImagePaths.batteryPath, HeldSnapshotDigit());
    const BoardRecord& board = *CurrentBoard;
    // Narrowed to the single byte the file holds. For a board without a select register the range
    // below has length 0, so the file ends with the board's blocks.
    const uint8_t select = board.snapshotSelect ? static_cast<uint8_t>(*board.snapshotSelect) : 0;
    // Two blocks are named here, while BoardExtraSize and Restore walk the whole array; a board
    // with more would need more ranges in the list below.
    const BoardMemory& block0 = board.snapshotBlocks[0];
    const BoardMemory& block1 = board.snapshotBlocks[1];
    return ReplaceFile(path, {{Header, HeaderSize},
                              {LowMemory, RamSize},
                              {LowMemory + 0x5C00, ExRamSize},
                              {LowMemory + 0x6000, PrgRamSize},
                              {PpuState.videoMemory, VideoMemorySize},
                              {PpuState.spriteRam, SpriteRamSize},
                              {block0.data, block0.size},
                              {block1.data, block1.size},
                              {&select, board.snapshotSelect ? size_t{1} : size_t{0}}});
}

bool LoadSnapshot() {
    if (!MachineLoaded()) return false;
    const std::string path = SnapshotPath(ImagePaths.batteryPath, HeldSnapshotDigit());
    const size_t expected = SizeForThisImage();
    // The read below may fill expected + 1 bytes, so expected must be smaller than the buffer:
    // 44545 still fits its 44546 bytes.
    if (expected >= sizeof Contents) return false;
    size_t count = 0;
    // Asking for one byte too many exposes a longer file: it yields expected + 1 bytes, while a
    // matching one stops at expected.
    if (ReadFileStart(path, Contents, expected + 1, &count) != ReadOutcome::Read) return false;
    if (count != expected) {
        // The real length of a longer file is not known here, so the message says "more than" the
        // expected size.
        std::fprintf(stderr, "brisca: %s is not a snapshot of this image (%zu bytes expected, %s%zu found); not loaded\n",
                     path.c_str(), expected, count > expected ? "more than " : "", count > expected ? expected : count);
        return false;
    }
    if (!PositionsFit(Contents)) {
        std::fprintf(stderr, "brisca: %s holds bank positions outside this image's memory; not loaded\n",
                     path.c_str());
        return false;
    }
    Restore(Contents);
    return true;
}
