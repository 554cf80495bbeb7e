// Where a window points within the loaded image's memory blocks: the
// program block (program ROM pages in order, the disk adapter's RAM page
// first) and the pattern block (pattern ROM, then the video memory).
// Snapshots and trace tags store positions instead of host addresses.
#pragma once

#include <cstddef>
#include <cstdint>

struct Console;

// 8 KB pages of the program block: those of the page table that lie in order
// from its start.
int ProgramBlockPages(Console& c);
// 1 KB pages of the pattern block.
int PatternBlockPages(Console& c);
// The unit of `window` inside `units` units of `unitSize` bytes from
// `block`, or -1 when it points elsewhere (or nowhere).
int UnitInBlock(const uint8_t* window, const uint8_t* block, int units, size_t unitSize);
