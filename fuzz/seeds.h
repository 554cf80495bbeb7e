// What a fuzz target gives the plain driver (standalone_main.cpp) besides
// its entry: the kind of file its inputs are and the seeds a run starts
// from, which --write-seeds stores as a corpus. Under libFuzzer only the
// entry is used.
#pragma once

#include <cstdint>
#include <vector>

namespace fuzz {

using Input = std::vector<uint8_t>;

struct SeedSet {
    // Of the seeds written, the files taken from a folder and the crash file.
    const char* extension;
    // Read for seeds when no PATH is given; null: none.
    const char* folder;
    // Adds the seeds the target makes itself.
    void (*add)(std::vector<Input>& seeds);
};

// Defined by each target.
extern const SeedSet TargetSeeds;

}  // namespace fuzz
