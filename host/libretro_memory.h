// The console's memory as achievement code sees it: the frontend's memory
// map (CPU addresses to the core's memory) made at load.
#pragma once

#include "console/console.h"
#include "host/libretro_api.h"

struct LibretroMemoryMap {
    retro_memory_descriptor descriptors[6];
    unsigned count;
};

// $0000-$07FF and its mirrors to $1FFF; $6000-$7FFF, the work or battery RAM
// the CPU sees there; the program ROM, read-only, where it sits still at
// $8000-$FFFF (32 KB or less; a banked ROM moves under the CPU and is left
// out).
LibretroMemoryMap MakeLibretroMemoryMap(Console& c);
