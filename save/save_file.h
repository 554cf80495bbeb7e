// Whole-file reads and crash-safe replacement of the save files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "save/run_inputs.h"

struct Console;

struct ByteRange {
    const uint8_t* data;
    size_t size;
};

// Writes the ranges, in order, to a new file beside `path`, flushes it to the
// disk and only then renames it over `path`; a symbolic link is followed and
// its target replaced. A `path` that is an input of the run (other than the
// save file `own` it stands for) or not a regular file is refused. On any
// failure the new file is removed, `path` keeps its old contents and one line
// naming `path` goes to stderr. True when `path` now holds the ranges and the
// rename has reached the disk.
bool ReplaceFile(Console& c, const std::string& path, std::initializer_list<ByteRange> ranges, const InputRole* own = nullptr);

enum class ReadOutcome { Read, Missing, Failed };

// Reads at most `capacity` bytes of `path` into `into`; `*count` receives how
// many. Missing: the file does not exist. Failed: any other failure (no
// permission, a read error, a directory, a FIFO or a device, which are never
// waited on), reported on stderr with the path and the reason.
ReadOutcome ReadFileStart(const std::string& path, uint8_t* into, size_t capacity, size_t* count);
