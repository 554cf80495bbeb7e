// The host contract: what a platform provides to the emulator, as one plain
// record of functions. A backend exports one HostRecord; the program entry
// picks one and shell/host_hooks.h connects it to the core (present hook,
// audio sink, message presenter, the main loop's platform hooks).
//
// Every call comes from the emulator's thread, at the core's own pace: the
// host never calls back into the core. So a backend whose frontend owns the
// frame loop (a libretro core: video, audio and input through the frontend's
// callbacks) fits too: its present and playAudio forward to the frontend,
// pumpEvents polls the frontend's input, paceFrame stays null.
//
// Any entry may be null: that part is absent (a null showMessage leaves
// messages on stderr). This header holds no platform types; it must stay
// includable without any platform library.
#pragma once

#include <cstdint>

struct HostSettings {
    const char* title = "Brisca";  // the window's title: the game's file name
    bool windowed = false;         // a resizable window instead of the full desktop
    // Frames may be paced by the display's refresh where it runs within 1 %
    // of the console's rate; otherwise, or when false, by the clock.
    bool vsync = false;
};

struct HostRecord {
    // Brings the platform up: picture (it sets the screen's pixel format,
    // host/screen.h, and so the core's colour tables), input, sound. False
    // ends start-up; the backend has shown its message by then. Lacking
    // input or sound is not a failure.
    bool (*open)(const HostSettings& settings) = nullptr;
    // Releases whatever open brought up; harmless when nothing is open.
    void (*close)() = nullptr;

    // A finished frame: the 256 x 224 picture rows of the frame surface,
    // `pitch` pixels apart, in the pixel format open set.
    void (*present)(const uint16_t* picture, int pitch) = nullptr;
    // Where the core may write the 224 picture rows itself, saving present a
    // copy: the first row, and the row pitch in *pitch; present is then
    // handed that memory. Null: present always gets the frame surface.
    uint16_t* (*pictureRows)(int* pitch) = nullptr;
    // Blacks the whole display, borders included.
    void (*clearDisplay)() = nullptr;
    // One block of mixed sound, in order: 44100 Hz, mono, signed 16-bit.
    void (*playAudio)(const int16_t* samples, int count) = nullptr;

    // Handles pending window and system events once per frame; true once
    // the user has asked to close or quit (and from then on).
    bool (*pumpEvents)() = nullptr;
    // The keyboard now: all 256 bytes by PC set-1 scan code (extended keys
    // at code + $80), $80 while held, 0 otherwise.
    void (*readKeys)(uint8_t keys[256]) = nullptr;
    // ORs $80 into the game pads' pressed buttons, by cpu/input.h's
    // PadButton (A, B, Select, Start, Up, Down, Left, Right).
    void (*readPads)(uint8_t pad1[8], uint8_t pad2[8]) = nullptr;
    // Waits until the next frame is due.
    void (*paceFrame)() = nullptr;

    // A message to the user (start-up failures, bad files).
    void (*showMessage)(const char* caption, const char* text) = nullptr;

    // Comforts around the game; each may be null.
    // Whether the window has the keyboard focus and is not minimised.
    bool (*hasFocus)() = nullptr;
    // Full screen to window and back, the picture's aspect kept.
    void (*toggleFullScreen)() = nullptr;
    // A line of text drawn over every presented picture from now on, never
    // into the screen memory; null or empty: none.
    void (*setOverlay)(const char* text) = nullptr;
    // Shows the last presented picture again (with the overlay), as while paused.
    void (*refresh)() = nullptr;
    // While on, frames come as fast as they can: presenting does not wait
    // for the display.
    void (*setFastForward)(bool on) = nullptr;
    // Writes the screen (without the overlay) as PNG; false when it could not.
    bool (*writeScreenshot)(const char* path) = nullptr;
};
