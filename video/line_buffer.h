// One row of palette indices per scanline: 8 bytes of left margin, the 256
// visible pixels (pixel x at byte 8 + x) and 8 bytes of right margin, so
// whole tiles can be written at a fine-scroll offset and sprites at X up to
// 255 without bounds tests. Rows are never cleared between frames.
#pragma once

#include <cstdint>

constexpr int LineBufferRows = 240;
constexpr int LineBufferWidth = 272;
constexpr int LineMargin = 8;
constexpr int LinePixels = 256;  // visible pixels of a row

// Bits of a pixel byte.
constexpr uint8_t PixelColourMask = 0x03;   // colour within the palette; 0 transparent
constexpr uint8_t PixelPaletteMask = 0x0C;  // palette number x 4
constexpr uint8_t PixelSpriteBit = 0x10;    // sprite pixel (16-31)
constexpr uint8_t PixelPriorityMark = 0x80; // set only by the wide sprite path

