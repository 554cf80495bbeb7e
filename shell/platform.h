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
    bool (*hasFocus)();                            // the window has the focus; null: always
    void (*toggleFullScreen)();                    // F11
    void (*setOverlay)(const char* text);          // text over the presented picture
    void (*refresh)();                             // the last picture shown again
    void (*setFastForward)(bool on);               // presenting stops waiting for the display
    bool (*writeScreenshot)(const char* path);     // the presented screen as PNG
    bool audioMuted;                               // mixed sound is not handed to the device
};

extern PlatformHooksRecord PlatformHooks;

// Ends the program after the current pass, as Escape does. Safe to call
// from a signal handler.
void RequestQuit();
bool QuitRequested();
