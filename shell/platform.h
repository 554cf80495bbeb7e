// What the main loop needs of the platform, filled from the installed host
// record (shell/host_hooks.h): events in, a keyboard snapshot and game
// controllers in, frame pacing. Every hook may be left null (headless runs
// leave most of them so).
#pragma once

#include <cstdint>

struct PlatformHooksRecord {
    void (*pumpMessages)();                        // handles pending window and system events
    void (*readKeys)(uint8_t keys[256]);           // the keyboard by scan code, $80 while held
    void (*readPads)(uint8_t pad1[8], uint8_t pad2[8]);  // ORs game-controller buttons in
    void (*paceFrame)();                           // waits until the next frame is due
    void (*clearDisplay)();                        // blacks every buffer of the screen
};

extern PlatformHooksRecord PlatformHooks;

// Ends the program after the current pass, as Escape does. Safe to call
// from a signal handler.
void RequestQuit();
bool QuitRequested();
