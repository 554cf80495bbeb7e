// What the program leaves after a headless run of an image: the exit
// screenshot's picture area, the RAM dump and the recorded sound, for tests
// that compare another frontend with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

struct ProgramOutputs {
    bool ok = false;
    std::vector<uint8_t> picture;  // 256 x 224 RGB: the screenshot's picture area, lines 8-231
    std::vector<uint8_t> ram;      // the RAM dump: 2 KB, then $6000-$7FFF
    std::vector<int16_t> audio;    // the recording's samples
};

// Runs `frames` frames of a copy of `image` (with `keyScript` as the input
// script when it is not empty).
ProgramOutputs RunProgramOutputs(const std::filesystem::path& image, int frames, const std::string& keyScript = {});

}  // namespace test
