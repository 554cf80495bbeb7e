// How the SDL backend's units meet in sdl_host.cpp, which makes SdlHost of
// them. For host/sdl_*.cpp only; SDL's own types stay in those files.
#pragma once

#include <cstdint>

#include "console/host.h"

union SDL_Event;

// sdl_display.cpp: the window and the 320 x 240 texture the host screen is
// copied into, of which the picture is shown.
// Opens the window and the texture, 5-6-5, and shows the screen black. On a
// failing step: shows the cursor, releases what exists, shows the step's
// message captioned "Brisca" (SdlShowMessage), destroys the window and
// returns false.
bool SdlOpenDisplay(const HostSettings& settings);
// Releases texture, renderer and window and stops the video subsystem; safe
// to call twice.
void SdlCloseDisplay();
// Shows the host screen as it stands; nothing without a texture.
void SdlShowScreen();
// Window size changes and F11: whole-step scaling follows the window.
void SdlWindowResized();
void SdlToggleFullScreen();
// The window's title.
void SdlSetTitle(const char* title);
// The text drawn over every shown picture; null or empty for none.
void SdlSetOverlay(const char* text);
// While fast-forwarding, presenting does not wait for the refresh.
void SdlSetFastForward(bool on);
// The menu drawn over the picture (HostRecord::setMenu).
void SdlSetMenu(const char* const* lines, int count, int selected, const char* status);
// The menu item under a point of the window, or -1 (no menu, or none there).
int SdlMenuItemAt(int windowX, int windowY);
// The display's refresh period in seconds while presenting waits for it; 0
// when the frames are paced by the clock.
double SdlVsyncPeriod();
// A box owned by the window when there is one; the text goes to stderr too.
void SdlShowMessage(const char* caption, const char* text);
// The same with the file and the reason under the text in the box.
void SdlShowMessageDetail(const char* caption, const char* text, const char* detail);

// sdl_input.cpp: the keyboard as PC set-1 scan codes, game controllers as pads.
// Opens the game-controller subsystem and any controllers already plugged in.
// The buttons play as `pads` assigns them.
bool SdlInputInit(const HostPadSettings& pads);
void SdlInputShutdown();
// Hot-plugging: controllers added and removed while running.
void SdlInputHandleEvent(const SDL_Event& event);
// The current keyboard state by scan code, $80 while held.
void SdlReadKeys(uint8_t keys[256]);
// The first controller drives pad 1, the second pad 2.
void SdlReadPads(uint8_t pad1[8], uint8_t pad2[8]);
// Whether any controller holds its menu button.
bool SdlPadMenuHeld();
// Every controller's buttons held now.
HostPadMask SdlPadButtonsHeld();
void SdlSetPadSettings(const HostPadSettings& pads);

// sdl_audio.cpp: the default output device, 44100 Hz signed 16-bit mono,
// queued from the main thread.
// False when there is no device: that is not an error, the program runs
// silently.
bool SdlOpenAudio();
// Closes the device; harmless when none is open.
void SdlCloseAudio();
// Queues one mixed block; nothing without a device.
void SdlPlayAudio(const int16_t* samples, int count);
// The output level of the blocks queued from now on.
void SdlSetVolume(int volume, bool muted);
