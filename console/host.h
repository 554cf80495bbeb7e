// The host contract: what a platform provides to the emulator, as one plain
// record of functions. A backend exports one HostRecord; the frontend opens
// it and hands it to its console (SetConsoleHost), which reads it through
// that one pointer: pictures, sound and messages go to it. The frontend's
// own loop uses the rest (events, keys, pads, pacing, the comforts).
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
#include <string>
#include <vector>

// The sound every console mixes: 44100 samples a second, mono, signed 16-bit.
constexpr int AudioSampleRate = 44100;
// Emulated frames per second times 10000: the console's 60.0988.
constexpr int64_t FrameRateTimes10000 = 600988;
// The most samples one frame of sound holds.
constexpr int MaxSamplesPerFrame = 734;
// The shown picture: 256 x 224 pixels.
constexpr int PictureWidth = 256;
constexpr int PictureHeight = 224;

// Game-controller buttons, numbered in the common layout of desktop pad
// libraries (a, b, x, y, back, guide, start, the two stick clicks, the two
// shoulders, the d-pad up/down/left/right, misc1, four paddles, touchpad).
constexpr int HostPadButtonCount = 21;
using HostPadMask = uint32_t;  // bit n: button n
constexpr HostPadMask PadMask(int button) { return HostPadMask(1) << button; }

// Which controller buttons play which console button. The first controller
// plays port 1, the second port 2; the left stick always moves as the d-pad.
struct HostPadSettings {
    // By console/input.h's PadButton: A, B, Select, Start, Up, Down, Left, Right.
    HostPadMask buttons[8] = {PadMask(0), PadMask(1), PadMask(4), PadMask(6),
                              PadMask(11), PadMask(12), PadMask(13), PadMask(14)};
    // Held, these press A (B) and let go of it in turn, turboRate presses a
    // second (1-30).
    HostPadMask turboA = PadMask(2);  // x
    HostPadMask turboB = PadMask(3);  // y
    int turboRate = 10;
    HostPadMask menu = PadMask(5);  // guide: the program's menu
};

struct HostSettings {
    const char* title = "Brisca";  // the window's title: the game's file name
    bool windowed = false;         // a resizable window instead of the full desktop
    // Frames may be paced by the display's refresh where it runs within 1 %
    // of the console's rate; otherwise, or when false, by the clock.
    bool vsync = false;
    // The picture's size and shape (the SDL backend's; the others ignore them).
    int scale = 0;              // window scale, 0: the largest whole scale that fits the usable screen
    bool squarePixels = true;   // false: 8:7 pixel aspect; true (today's): square pixels
    bool cropOverscan = false;  // hide the top and bottom 8 lines of the 224 shown
    // Whole steps of the picture in full screen and in a window that holds
    // it twice or more (a smaller window fits it); false: always fitted.
    bool integerScaling = true;

    // The sound's output level, applied to each block handed to the device.
    int volume = 100;  // percent of full scale, 0-100
    bool muted = false;

    HostPadSettings pads;
};

struct HostRecord {
    // Brings the platform up: picture, input, sound. False ends start-up;
    // the backend has shown its message by then. Lacking input or sound is
    // not a failure.
    bool (*open)(const HostSettings& settings) = nullptr;
    // The red mask of the picture's 16-bit pixels once open: $7C00 for
    // 5-5-5, anything else (and null) 5-6-5.
    uint32_t (*redMask)() = nullptr;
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
    // ORs $80 into the game pads' pressed buttons, by console/input.h's
    // PadButton (A, B, Select, Start, Up, Down, Left, Right).
    // Buttons as open's settings.pads assign them, turbo included.
    void (*readPads)(uint8_t pad1[8], uint8_t pad2[8]) = nullptr;
    // Whether a controller's menu button (settings.pads.menu) is held.
    bool (*padMenuHeld)() = nullptr;
    // Waits until the next frame is due.
    void (*paceFrame)() = nullptr;

    // A message to the user (start-up failures, bad files).
    void (*showMessage)(const char* caption, const char* text) = nullptr;
    // The same with the file and reason it comes from ("game.nes: Is a
    // directory"), for a message box to show under the text; the text alone
    // still goes to stderr. Null: showMessage is given the text alone.
    void (*showMessageDetail)(const char* caption, const char* text, const char* detail) = nullptr;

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
    // The window's title from now on (the game's, or a paused state).
    void (*setTitle)(const char* title) = nullptr;
    // While on, frames come as fast as they can: presenting does not wait
    // for the display.
    void (*setFastForward)(bool on) = nullptr;
    // The screen (without the overlay) as a PNG file's bytes; false when it
    // could not be encoded.
    bool (*encodeScreenshot)(std::vector<uint8_t>& png) = nullptr;
    // The output level from now on: percent 0-100, and muted or not.
    void (*setVolume)(int volume, bool muted) = nullptr;

    // The program's menu over every presented picture from now on, never
    // into the screen memory: `count` lines, the first a title, line
    // `selected` (counted after the title) marked, a status line under them
    // (null or empty: none). count 0: no menu.
    void (*setMenu)(const char* const* lines, int count, int selected, const char* status) = nullptr;
    // The mouse on the menu since the last call: the item last clicked
    // (counted after the title; -1: none) and the wheel's steps (down > 0).
    void (*takeMenuPointer)(int* clicked, int* wheel) = nullptr;
    // The controllers' buttons held now, of any controller (for choosing a
    // button to bind).
    HostPadMask (*padButtonsHeld)() = nullptr;
    // Which controller buttons play which console button from now on.
    void (*setPadSettings)(const HostPadSettings& pads) = nullptr;
    // A file dropped on the window since the last call, into `path`; false: none.
    bool (*takeDroppedFile)(std::string& path) = nullptr;
};
