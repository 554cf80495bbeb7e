// The presented screen: 320 x 240 16-bit pixels in plain memory, the picture's
// 256 x 224 at (32, 8) and a black border around it. Every backend shows this
// memory; the PNG writer reads it.
#pragma once

#include <cstdint>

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

// Makes `format` the screen's layout and reports its red mask to the colour
// tables, so both agree.
void SetScreenFormat(PixelFormat format);

// Blacks the whole screen, borders included, and shows it.
void ClearDisplay();

// The present hook: copies the 224 picture rows, `pitch` pixels apart, into
// the screen at (32, 8) and shows the screen. Border pixels are never written.
void PresentToScreen(const uint16_t* picture, int pitch);

// How a backend puts the screen memory in front of the user; null for none.
using ShowScreenHook = void (*)();
void SetShowScreenHook(ShowScreenHook hook);
// Shows the screen memory as it stands.
void ShowScreen();
