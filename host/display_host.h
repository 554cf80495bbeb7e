// What the program entry uses of the host display: bringing a backend up and
// down, clearing, the presented screen and PNG snapshots of it.
//
// brisca_host (no SDL) provides the headless backend, the screen and the PNG
// writer; brisca_host_sdl adds the SDL backend, CreateDisplay, ReleaseDisplay
// and the event pump.
#pragma once

#include "host/screen.h"

enum class DisplayBackend { Sdl, Headless };

struct DisplaySettings {
    DisplayBackend backend = DisplayBackend::Sdl;
    bool windowed = false;  // a resizable window instead of the full desktop
    bool vsync = false;     // presenting waits for the display's refresh
};

// Brings the chosen backend up: the screen is cleared, the present hook and
// the pixel format are in place. On failure the SDL backend has already shown
// its message; false then ends the program.
bool CreateDisplay(const DisplaySettings& settings);
// Releases whichever backend is up; safe to call twice.
void ReleaseDisplay();

// Handles the window's pending events; a no-op without a window.
void PumpDisplayEvents();
// True once the user has asked to close the window.
bool DisplayCloseRequested();

// The headless backend: no window, the picture only lands in HostScreen.
// 5-6-5 unless 5-5-5 is asked for. Always succeeds.
bool CreateHeadlessDisplay(PixelFormat format = PixelFormat::Rgb565);
// Uninstalls the present hook; safe to call twice.
void ReleaseHeadlessDisplay();

// The presented 320 x 240 screen, row by row.
inline const uint16_t* PresentedScreen() { return &HostScreen.pixels[0][0]; }

// Writes the presented screen as an 8-bit RGB PNG, replacing `path` only with
// a complete file and never when it is an input of the run; false, with the
// reason on stderr, when the file could not be written.
bool WriteScreenPng(const char* path);
