/*
 * Saves the running console to a file of fixed layout and brings it back. SaveSnapshot fills the
 * header from registers and bank windows, then passes ReplaceFile a list of memory ranges.
 * LoadSnapshot checks the file's size and window positions before Restore overwrites anything.
 * Windows are stored as page numbers within the image's blocks, so they still hold when those
 * blocks lie at other addresses. SizeForThisImage, the range list and Restore must agree on the
 * parts and their order.
 */
#include "save/snapshot.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "cartridge/blocks.h"
#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "console/machine.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "mappers/mapper_state.h"
#include "save/save_file.h"
#include "save/save_folder.h"
#include "save/save_paths.h"
#include "video/ppu.h"

namespace {

constexpr size_t PrgPageSize = 0x2000;
constexpr size_t ChrPageSize = 0x400;
constexpr size_t VideoMemorySize = 0x4000;

// File layout.
constexpr size_t RamAt = 256;          // LowMemory $0000-$07FF
// Each offset is the one before plus that part's size: 256 + 2048 = 2304, then 3328, 11520 and
// 27904. The 256 sprite bytes end the file's fixed part at 28160, which is SnapshotSize.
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


// What the board appends: its memory blocks, then one select byte.
size_t BoardExtraSize(Console& c) {
    const BoardRecord& board = *c.CurrentBoard;
    size_t size = 0;
    for (const BoardMemory& block : board.snapshotBlocks) size += block.size;
    // The select byte is counted last, which is why PositionsFit looks for it at SnapshotSize +
    // BoardExtraSize(c) - 1.
    return size + (board.snapshotSelect != NoBoardPlace ? 1 : 0);
}

// Cartridge memory a run writes beyond the classic layout: the pattern RAM
// in front of the video memory, the program ROM of a flash board.
BoardBlock FrontPatternRam(Console& c) {
    // An image with pattern ROM gets an empty block, whose size of 0 drops out of the expected
    // size, the written ranges and the restore loop alike.
    if (c.CartridgeImage.chrRom8kCount != 0) return {nullptr, 0};
    return {c.CartridgeImage.chrBlock, PatternRomBytes(c)};
}

BoardBlock FlashProgram(Console& c) {
    if (!c.CurrentBoard->programFlash || !c.CartridgeImage.battery) return {nullptr, 0};
    return {c.CartridgeImage.prgRom, PrgBlockBytes(c)};
}

size_t SizeForThisImage(Console& c) {
    return SnapshotSize + BoardExtraSize(c) + FrontPatternRam(c).size + FlashProgram(c).size;
}

bool MachineLoaded(Console& c) {
    // Saving and loading both use these four pointers without testing them again.
    return c.CartridgeImage.prgRom && c.CartridgeImage.chrBlock && c.PpuState.videoMemory && c.PpuState.spriteRam;
}

// Which unit of the block a window points into; 0 for a pointer outside it
// (the MMC5 background pages of other boards are never set).
int PositionIn(const uint8_t* window, const uint8_t* block, int units, size_t unitSize) {
    const int unit = UnitInBlock(window, block, units, unitSize);
    // Restore turns this 0 into a pointer to the block's start, so a window that was null or
    // outside comes back as page 0.
    return unit < 0 ? 0 : unit;
}

void Put16(uint8_t* at, int value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// The bytes widen to int before the shift, so the result is 0 to 65535 and callers need to test
// just the upper limit. Bytes 0x34, 0x12 give 0x1234.
int Get16(const uint8_t* at) { return at[0] | at[1] << 8; }

void FillHeader(Console& c) {
    // Clearing the whole header first is what gives the reserved bytes their zeros.
    std::memset(c.SnapshotBuffers.header, 0, sizeof c.SnapshotBuffers.header);
    Put16(c.SnapshotBuffers.header + PcAt, static_cast<int>(c.CpuState.pc));
    c.SnapshotBuffers.header[AAt] = static_cast<uint8_t>(c.CpuState.a);
    c.SnapshotBuffers.header[XAt] = static_cast<uint8_t>(c.CpuState.x);
    c.SnapshotBuffers.header[YAt] = static_cast<uint8_t>(c.CpuState.y);
    c.SnapshotBuffers.header[SAt] = static_cast<uint8_t>(c.CpuState.s);
    c.SnapshotBuffers.header[PAt] = static_cast<uint8_t>(c.CpuState.p);
    c.SnapshotBuffers.header[Control1At] = c.PpuState.control1;
    c.SnapshotBuffers.header[Control2At] = c.PpuState.control2;
    c.SnapshotBuffers.header[StatusAt] = c.PpuState.status;
    c.SnapshotBuffers.header[SpriteAddressAt] = c.PpuState.spriteAddress;
    Put16(c.SnapshotBuffers.header + PpuAddressAt, c.PpuState.ppuAddress);
    c.SnapshotBuffers.header[HScrollAt] = c.PpuState.hScroll;
    c.SnapshotBuffers.header[VScrollAt] = c.PpuState.vScroll;

    const int prgPages = ProgramBlockPages(c);
    // Entry 0 of PrgBankTable is neither saved nor restored; entries 1 to 4 are the windows. A
    // window 0x6000 bytes into the program block is stored as page 3.
    for (int w = 0; w < 4; ++w)
        c.SnapshotBuffers.header[PrgPagesAt + w] =
            static_cast<uint8_t>(PositionIn(c.PrgBankTable[1 + w], c.CartridgeImage.prgRom, prgPages, PrgPageSize));
    const uint8_t* chr = c.CartridgeImage.chrBlock;
    const int chrPages = PatternBlockPages(c);
    for (int w = 0; w < 8; ++w)
        Put16(c.SnapshotBuffers.header + ChrWindowsAt + 2 * w, PositionIn(c.ChrBankTable[w], chr, chrPages, ChrPageSize));
    // Background banks and name tables are measured from the pattern block as well, so one base
    // and one page count serve all sixteen positions.
    for (int i = 0; i < 4; ++i) {
        Put16(c.SnapshotBuffers.header + BgBanksAt + 2 * i, PositionIn(c.MapperState.mmc5.bgBanks[i], chr, chrPages, ChrPageSize));
        Put16(c.SnapshotBuffers.header + NameTablesAt + 2 * i, PositionIn(c.NameTableWindows[i], chr, chrPages, ChrPageSize));
    }
}

// Every window position the file holds lies inside this image's blocks.
bool PositionsFit(Console& c, const uint8_t* file) {
    // Restore builds pointers from these numbers unchecked, so they are tested while the console
    // is still untouched. With 32 program pages, 31 passes and 32 is refused.
    const int prgPages = ProgramBlockPages(c);
    for (int w = 0; w < 4; ++w)
        if (file[PrgPagesAt + w] >= prgPages) return false;
    const int chrPages = PatternBlockPages(c);
    for (int i = 0; i < 8; ++i)
        if (Get16(file + ChrWindowsAt + 2 * i) >= chrPages) return false;
    for (int i = 0; i < 4; ++i)
        if (Get16(file + BgBanksAt + 2 * i) >= chrPages || Get16(file + NameTablesAt + 2 * i) >= chrPages)
            return false;
    // The select register stores one bit: block 0 or 1.
    return c.CurrentBoard->snapshotSelect == NoBoardPlace || file[SnapshotSize + BoardExtraSize(c) - 1] <= 1;
}

void Restore(Console& c, const uint8_t* file) {
    std::memcpy(c.LowMemory, file + RamAt, RamSize);
    std::memcpy(c.LowMemory + 0x5C00, file + ExRamAt, ExRamSize);
    std::memcpy(c.LowMemory + 0x6000, file + PrgRamAt, PrgRamSize);
    std::memcpy(c.PpuState.videoMemory, file + VideoAt, VideoMemorySize);
    std::memcpy(c.PpuState.spriteRam, file + SpriteAt, SpriteRamSize);
    PictureMemoryReplaced(c);
    const BoardRecord& board = *c.CurrentBoard;
    // From here the file has no fixed offsets: `at` walks the parts in the order SaveSnapshot
    // writes them, namely board blocks, select byte, pattern RAM and flash program.
    size_t at = SnapshotSize;
    for (const BoardMemory& place : board.snapshotBlocks) {
        const BoardBlock block = BoardBlockOf(c, place);
        if (block.data) std::memcpy(block.data, file + at, block.size);
        // Moves on even when the block has no data pointer, so the parts behind it keep their
        // places.
        at += block.size;
    }
    // The position advances only when the board has a select place, matching the one or zero bytes
    // written for it.
    if (int32_t* select = BoardPlace<int32_t>(c, board.snapshotSelect)) *select = file[at++];
    for (const BoardBlock block : {FrontPatternRam(c), FlashProgram(c)}) {
        if (block.size) std::memcpy(block.data, file + at, block.size);
        at += block.size;
    }
    // Runs after the memory is back but before registers and windows are set, so the file's values
    // replace whatever the hook leaves in those fields.
    if (board.afterSnapshotLoad) board.afterSnapshotLoad(c);

    c.CpuState.pc = static_cast<uint32_t>(Get16(file + PcAt));
    c.CpuState.a = file[AAt];
    c.CpuState.x = file[XAt];
    c.CpuState.y = file[YAt];
    // With s at 0x1FD and 0x80 in the file, the result is 0x180.
    c.CpuState.s = (c.CpuState.s & ~0xFFu) | file[SAt];  // the $100 page stays
    c.CpuState.p = file[PAt];
    c.PpuState.control1 = file[Control1At];
    c.PpuState.control2 = file[Control2At];
    c.PpuState.status = file[StatusAt];
    c.PpuState.spriteAddress = file[SpriteAddressAt];
    c.PpuState.ppuAddress = static_cast<uint16_t>(Get16(file + PpuAddressAt));
    c.PpuState.hScroll = file[HScrollAt];
    c.PpuState.vScroll = file[VScrollAt];

    for (int w = 0; w < 4; ++w) c.PrgBankTable[1 + w] = c.CartridgeImage.prgRom + PrgPageSize * file[PrgPagesAt + w];
    uint8_t* chr = c.CartridgeImage.chrBlock;
    for (int w = 0; w < 8; ++w) c.ChrBankTable[w] = chr + ChrPageSize * Get16(file + ChrWindowsAt + 2 * w);
    for (int i = 0; i < 4; ++i) {
        c.MapperState.mmc5.bgBanks[i] = chr + ChrPageSize * Get16(file + BgBanksAt + 2 * i);
        c.NameTableWindows[i] = chr + ChrPageSize * Get16(file + NameTablesAt + 2 * i);
    }
}

}  // namespace

bool SaveSnapshot(Console& c) {
    if (!MachineLoaded(c)) return false;
    const CheatsAside mapped(c);  // the file names the pages the board mapped
    FillHeader(c);
    const std::string path = SnapshotPath(c.ImagePaths.batteryPath, HeldSnapshotDigit(c));
    const BoardRecord& board = *c.CurrentBoard;
    const int32_t* selectPlace = BoardPlace<int32_t>(c, board.snapshotSelect);
    // This local has to outlive the ReplaceFile call, because the range list holds a pointer to it
    // and no copy.
    const uint8_t select = selectPlace ? static_cast<uint8_t>(*selectPlace) : 0;
    // Just entries 0 and 1 are written, while BoardExtraSize and Restore loop over all of
    // snapshotBlocks; a longer array would need more ranges below.
    const BoardBlock block0 = BoardBlockOf(c, board.snapshotBlocks[0]);
    const BoardBlock block1 = BoardBlockOf(c, board.snapshotBlocks[1]);
    const BoardBlock pattern = FrontPatternRam(c);
    const BoardBlock program = FlashProgram(c);
    // The order and sizes of these ranges alone put each part at its offset, so a change here must
    // be matched in the layout constants and Restore. Parts a board lacks stay in the list with
    // size 0.
    return ReplaceFile(c, path, {{c.SnapshotBuffers.header, SnapshotHeaderSize},
                              {c.LowMemory, RamSize},
                              {c.LowMemory + 0x5C00, ExRamSize},
                              {c.LowMemory + 0x6000, PrgRamSize},
                              {c.PpuState.videoMemory, VideoMemorySize},
                              {c.PpuState.spriteRam, SpriteRamSize},
                              {block0.data, block0.size},
                              {block1.data, block1.size},
                              {&select, selectPlace ? size_t{1} : size_t{0}},
                              {pattern.data, pattern.size},
                              {program.data, program.size}});
}

bool LoadSnapshot(Console& c) {
    if (!MachineLoaded(c)) return false;
    // Lives until the function returns, so its destructor runs after Restore has set the new
    // windows.
    const CheatsAside mapped(c);
    // Saving writes to the slot path itself, but loading may turn to an older file beside the
    // image.
    const std::string path = SaveReadPath(c, SnapshotPath(c.ImagePaths.batteryPath, HeldSnapshotDigit(c)));
    const size_t expected = SizeForThisImage(c);
    uint8_t* contents = c.SnapshotBuffers.contents;
    // One byte beyond `expected` must fit. The fixed buffer has 44546 bytes, so 44545 still goes
    // there and 44546 needs the vector.
    if (expected >= sizeof c.SnapshotBuffers.contents) {
        c.SnapshotBuffers.large.resize(expected + 1);
        contents = c.SnapshotBuffers.large.data();
    }
    size_t count = 0;
    // Asking for one byte too many exposes a longer file without reading all of it: where 28160
    // bytes are expected, a file of 30000 gives a count of 28161. A missing file ends here without
    // a message.
    if (ReadFileStart(path, contents, expected + 1, &count) != ReadOutcome::Read) return false;
    if (count != expected) {
        std::fprintf(stderr, "brisca: %s is not a snapshot of this image (%zu bytes expected, %s%zu found); not loaded\n",
                     path.c_str(), expected, count > expected ? "more than " : "", count > expected ? expected : count);
        return false;
    }
    // Comes after the size check because it may read the file's select byte, which a shorter file
    // would not have.
    if (!PositionsFit(c, contents)) {
        std::fprintf(stderr, "brisca: %s holds bank positions outside this image's memory; not loaded\n",
                     path.c_str());
        return false;
    }
    Restore(c, contents);
    return true;
}
