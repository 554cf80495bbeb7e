// The SDL backend of the host display: one window showing the 320 x 240
// screen through a streaming texture, full screen at the desktop resolution
// or in a resizable window.
#pragma once

#include <SDL.h>

struct SdlDisplayRecord {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;  // 320 x 240, 5-6-5, refreshed from HostScreen
    bool videoStarted;     // the video subsystem was started here
    bool fullScreen;
    bool closeRequested;   // the user closed the window
};

extern SdlDisplayRecord SdlDisplay;

// Opens the window and the texture. On a failing step: shows the cursor,
// releases what exists, shows the step's message captioned "Brisca",
// destroys the window and returns false.
bool CreateSdlDisplay(bool windowed, bool vsync);
// Releases texture, renderer and window and stops the video subsystem; safe
// to call twice.
void ReleaseSdlDisplay();

// Ends start-up after a failing step, as CreateSdlDisplay does for its own
// steps; for the later set-up steps (the keyboard) of other host units.
void FailStartup(const char* text);

// Every event the pump takes goes on to this handler after the display has
// looked at it (window close); null for none.
using SdlEventHandler = void (*)(const SDL_Event& event);
void SetSdlEventHandler(SdlEventHandler handler);
