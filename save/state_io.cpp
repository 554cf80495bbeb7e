/*
 * Turns a bank-window pointer into a block number and an offset for a state, and back again on
 * loading. Window gets the blocks' present addresses and sizes from RegionOf in both directions,
 * so a state does not depend on where memory was allocated.
 */
#include "save/state_io.h"

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "mappers/mapper.h"

namespace {

// The memory blocks a window can point into.
enum Region : uint8_t { NoRegion, LowMemoryRegion, PrgRegion, ChrRegion, BoardRegion0, BoardRegion1, RegionCount };

struct Span {
    uint8_t* start;
    size_t size;
};

// A null start marks a block the console does not have; Window skips it when saving and refuses it
// when loading.
Span RegionOf(Console& c, int region) {
    switch (region) {
        case LowMemoryRegion: return {c.LowMemory, LowMemorySize};
        case PrgRegion: return {c.CartridgeImage.prgRom, PrgBlockBytes(c)};
        case ChrRegion: return {c.CartridgeImage.chrBlock, ChrBlockBytes(c)};
        // The board's own memory blocks (the MMC5's program RAM).
        case BoardRegion0:
        case BoardRegion1: {
            const BoardBlock block = BoardBlockOf(c, c.CurrentBoard->snapshotBlocks[region - BoardRegion0]);
            return {block.data, block.data ? block.size : 0};
        }
        default: return {nullptr, 0};
    }
}

}  // namespace

void StateIo::Window(Console& c, uint8_t*& window, size_t windowSize) {
    uint8_t region = NoRegion;
    uint32_t offset = 0;
    if (mode != Mode::Load && window) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(window);
        region = RegionCount;  // outside every block: no state can hold it
        for (int r = LowMemoryRegion; r < RegionCount; ++r) {
            const Span span = RegionOf(c, r);
            const uintptr_t start = reinterpret_cast<uintptr_t>(span.start);
            // The order matters: the unsigned subtraction would wrap if `at` lay below `start`.
            if (span.start && at >= start && at - start < span.size) {
                region = static_cast<uint8_t>(r);
                offset = static_cast<uint32_t>(at - start);
                break;
            }
        }
    }
    // Both values pass through in every mode, so a window takes five bytes even when null.
    Value(region);
    Value(offset);
    if (mode != Mode::Load || !ok) return;
    if (region == NoRegion) {
        if (window != nullptr || offset != 0) ok = false;
        return;
    }
    const Span span = region < RegionCount && window ? RegionOf(c, region) : Span{nullptr, 0};
    // Testing the size first keeps the subtraction from wrapping. For a 0x2000 window in a 0x8000
    // block, offsets up to 0x6000 pass.
    if (!span.start || span.size < windowSize || offset > span.size - windowSize) {
        ok = false;
        return;
    }
    window = span.start + offset;
}
