// Whole-file reads and crash-safe replacement of the save files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

struct ByteRange {
    const uint8_t* data;
    size_t size;
};

// Writes the ranges, in order, to a new file beside `path`, flushes it to the
// disk and only then renames it over `path`. On any failure the new file is
// removed, `path` keeps its old contents and one line naming `path` goes to
// stderr. True when `path` now holds the ranges.
bool ReplaceFile(const std::string& path, std::initializer_list<ByteRange> ranges);

enum class ReadOutcome { Read, Missing, Failed };

// Reads at most `capacity` bytes of `path` into `into`; `*count` receives how
// many. Missing: the file could not be opened. Failed: a read error, which
// has been reported on stderr.
ReadOutcome ReadFileStart(const std::string& path, uint8_t* into, size_t capacity, size_t* count);
