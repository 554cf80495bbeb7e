// PNG files of 8-bit RGB pictures: made in memory, and read from a file's
// bytes into RGB whatever its colour type (palette, grey, alpha, 16-bit).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// False when the picture could not be encoded.
bool EncodePngRgb(int width, int height, const uint8_t* rgb, std::vector<uint8_t>& png);

struct DecodedPng {
    bool ok = false;
    std::string error;  // why not, in plain words
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3; alpha is dropped
};
// Pictures above `maxPixels` are refused before anything is made of them.
DecodedPng DecodePngRgb(const std::vector<uint8_t>& file, long maxPixels = 4096L * 4096L);
