// The files a run reads (the image, the input script, the battery and
// chip-RAM files, the symbol file) and the checks that keep every file the run writes off
// them. Files are told apart by device and inode, so another name, a hard
// link or a symbolic link to an input is still that input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/types.h>

struct Console;

// The largest image the loader takes: 127 program records of 16 KB and 64
// pattern records of 8 KB are under 3 MB; header, trainer and some trailing
// bytes fit in the rest.
constexpr uint64_t MaxImageFileSize = (3u << 20) + 16 + 512;

enum class InputRole { Image, InputScript, BatteryFile, ChipRamFile, SymbolFile, Palette, Count };
constexpr int RunInputRoleCount = static_cast<int>(InputRole::Count);

// One input of the run, by device and inode.
struct RunInput {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;
};

struct RunInputsRecord {
    RunInput inputs[RunInputRoleCount];
};

// Opens `path` for reading without ever blocking (a FIFO or a device is
// refused before anything is read from it), checks that it is a regular file
// of at most `maxSize` bytes and records it as an input of the run in
// `role` (an image replaces the previous image). Null on failure: `*error`
// then says why in a few words, and `*refused` whether the file was opened
// but is no regular file or too large.
std::FILE* OpenRunInput(Console& c, const std::string& path, InputRole role, uint64_t maxSize, std::string* error,
                        bool* refused = nullptr);

// Whether writing `path` would replace an input of the run, other than the
// save file `path` itself stands for (`own`, the battery or chip-RAM file
// being written back). When it would, one line naming both files has gone to
// stderr.
bool WriteHitsRunInput(Console& c, const std::string& path, const InputRole* own = nullptr);

// The same test without a message.
bool IsRunInput(Console& c, const std::string& path, const InputRole* own = nullptr);
// Records `path` (followed through links) as the input in `role`; a file
// that cannot be found is not recorded.
void NoteRunInput(Console& c, const std::string& path, InputRole role);
// Forgets the input in `role`.
void ForgetRunInput(Console& c, InputRole role);
