// The presented screen: 320 x 240 16-bit pixels in plain memory, the picture's
// 256 x 224 at (32, 8) and a black border around it. The SDL and headless
// backends present into this memory (the SDL one then shows it); the PNG
// writer reads it.
#pragma once

#include <cstdint>
#include <vector>

constexpr int ScreenWidth = 320;
constexpr int ScreenHeight = 240;
// Where the picture's top-left pixel lands: 32 columns of border left and
// right, 8 rows top and bottom.
constexpr int PictureLeft = 32;
constexpr int PictureTop = 8;

// The two 16-bit layouts a display can report. 5-6-5 comes first so that the
// zeroed start-up state agrees with a red mask of 0, which the colour tables
// also take for 5-6-5.
enum class PixelFormat {
    Rgb565,  // red bits 11-15, green 5-10, blue 0-4 (red mask $F800)
    Rgb555,  // red bits 10-14, green 5-9, blue 0-4 (red mask $7C00)
};

struct HostScreenRecord {
    uint16_t pixels[ScreenHeight][ScreenWidth];
    PixelFormat format;
    uint64_t presentedFrames;  // pictures copied in since start-up
};

extern HostScreenRecord HostScreen;

// The presented screen, row by row.
inline const uint16_t* PresentedScreen() { return &HostScreen.pixels[0][0]; }

// Makes `format` the screen's layout.
void SetScreenFormat(PixelFormat format);
// Its red mask, which a host record reports to its console.
uint32_t ScreenRedMask();

// Blacks the whole screen, borders included.
void ClearScreen();

// Copies the 224 picture rows, `pitch` pixels apart, into the screen at
// (32, 8), unless they are the screen's own (ScreenPictureRows). Border
// pixels are never written.
void PresentToScreen(const uint16_t* picture, int pitch);

// The picture's place in the screen, for the core to convert into: the
// pixel at (32, 8), rows ScreenWidth pixels apart.
uint16_t* ScreenPictureRows(int* pitch);

// The screen as an 8-bit RGB PNG file's bytes (png_writer.cpp); false when it
// could not be encoded.
bool EncodeScreenPng(std::vector<uint8_t>& png);
