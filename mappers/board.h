// The cartridge board: everything that differs from one board to the next,
// gathered in one record chosen at load by the mapper number. The units
// that meet the board (bus, picture unit, frame loop, sound, save files,
// trace) ask the record, never the mapper number.
#pragma once

#include <cstddef>
#include <cstdint>

struct Console;

struct Console;

// The mapper numbers that something outside their board's own file names.
namespace MapperId {
constexpr int32_t Mmc1 = 1;
constexpr int32_t Mmc3 = 4;
constexpr int32_t Mmc5 = 5;
constexpr int32_t Namco106 = 19;
constexpr int32_t DiskSystem = 20;
}  // namespace MapperId

// A place in the board registers (MapperStateRecord), as an offset from the
// record's start, so that one board record serves every console.
constexpr size_t NoBoardPlace = SIZE_MAX;

// A block of board memory that a save file holds; size 0: none.
struct BoardMemory {
    size_t offset = NoBoardPlace;
    size_t size = 0;
};

struct BoardRecord {
    // Register writes at $4020-$FFFF, after the dispatcher's trace line;
    // null: the board has no registers.
    void (*write)(Console& c, uint8_t value, uint32_t address) = nullptr;
    // Replaces the whole cartridge-space write path (the $6000-$7FFF store
    // and the dispatcher); null: the usual path.
    void (*cartridgeWrite)(Console& c, uint8_t value, uint32_t address) = nullptr;
    // Answers reads at $4000-$5FFF; gets the byte the bus would return.
    uint8_t (*read)(Console& c, uint32_t address, uint8_t busValue) = nullptr;
    // What every read through `read` may be relied on for (cpu/bus.h's
    // BusReadQuiet, BusReadLeavesCpuAlone); 0: nothing, the registers may
    // count, acknowledge or look at the cycle count.
    uint32_t readTraits = 0;
    // The board's own power-on layout, after the default one.
    void (*powerOn)(Console& c) = nullptr;
    // What the console's reset does to the board.
    void (*consoleReset)(Console& c) = nullptr;
    // Emulates one frame with the board's interrupt timing.
    void (*runFrame)(Console& c) = nullptr;

    // Picture: called with every background tile number right after it is
    // drawn (the MMC2 and MMC4 pattern latches).
    void (*tileLatch)(Console& c, uint8_t tile) = nullptr;
    // MMC5: the four background pattern pages that stand in for all eight
    // windows in frames with 8x16 sprites, and the register whose bit 0
    // turns on extended tiles.
    size_t tallSpriteBackgroundPages = NoBoardPlace;  // uint8_t*[4]
    size_t extendedTileMode = NoBoardPlace;  // int32_t
    // MMC5: a mid-picture $2006 address takes effect two lines back,
    // whatever the cycle, and names a tile row rather than a pixel row.
    bool tileRowSplit = false;
    // Pattern RAM behind some windows although the image has pattern ROM.
    bool patternRamWithRom = false;
    // Name tables can show pattern ROM pages, so the picture unit's writes
    // land in pattern ROM.
    bool patternRomWritten = false;
    // Pattern RAM of an image without pattern ROM when its header names no
    // size (iNES 1), in bytes; 0: the video memory's 8 KB. Fixed: the board
    // always has this much, whatever the header says.
    uint32_t patternRamBytes = 0;
    bool patternRamFixed = false;
    // The program ROM is a flash chip the game rewrites when the header's
    // battery bit is set: the battery file then holds the program ROM.
    bool programFlash = false;
    // Submappers the board knows, bit n for submapper n (0 always): another
    // runs the base board with a notice.
    uint16_t knownSubmappers = 1;

    // Sound channels of the board, run after the console's own each frame.
    void (*soundFrame)(Console& c) = nullptr;
    // Extra register dump for the trace at the end of a traced frame.
    void (*traceDump)(Console& c) = nullptr;

    // Save files. The battery file holds `battery` (empty: CPU $6000-$7FFF);
    // `chipRam` is the ".nmc" file of a board without battery; snapshots
    // append `snapshotBlocks` and the one-bit register `snapshotSelect`,
    // then call `afterSnapshotLoad`.
    BoardMemory battery[2]{};
    BoardMemory chipRam{};
    BoardMemory snapshotBlocks[2]{};
    size_t snapshotSelect = NoBoardPlace;  // int32_t
    void (*afterSnapshotLoad)(Console& c) = nullptr;
    // After a whole-machine state is loaded: whether the board's own
    // registers hold values it can reach (every register is within the
    // common bounds already).
    bool (*stateValid)(const Console& c) = nullptr;
};

// The board of the loaded image.

// The record of a mapper number; unknown numbers get the board without
// registers.
const BoardRecord& BoardFor(int mapper);
// Whether the mapper number is one this emulator knows.
bool MapperSupported(int mapper);
// Whether a submapper of `mapper` has a board of its own or is one the
// number\'s board knows.
bool SubmapperKnown(const Console& c, int mapper, int submapper);
// Makes the mapper number's record the current board.
void SelectBoard(Console& c, int mapper);
