// Keyboard and game controllers over SDL, presented as the emulator sees
// them: a 256-byte snapshot indexed by PC set-1 scan codes, and controller
// buttons ORed into the two pads.
#pragma once

#include <cstdint>

union SDL_Event;

// Opens the game-controller subsystem and any controllers already plugged in.
bool SdlInputInit();
void SdlInputShutdown();
// Hot-plugging: controllers added and removed while running.
void SdlInputHandleEvent(const SDL_Event& event);
// The current keyboard state by scan code, $80 while held.
void SdlReadKeys(uint8_t keys[256]);
// The first controller drives pad 1, the second pad 2.
void SdlReadPads(uint8_t pad1[8], uint8_t pad2[8]);
