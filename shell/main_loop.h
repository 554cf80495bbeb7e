// The main loop: one emulated frame per pass, with the keyboard read before
// it and the hot keys acted on after it.
#pragma once

#include <cstdint>

struct Session;

struct MainLoopSettings {
    int64_t frameLimit = 0;  // > 0: pass N ends the run as if Escape were held in it
    // Runs after the battery RAM is written, before the image is released:
    // what the program keeps of the machine at exit.
    void (*beforeRelease)(Session& session) = nullptr;
};

struct MainLoopResult {
    int64_t passes;     // frames run
    bool batterySaved;  // the battery RAM (if any) reached its file
};

// Runs frames until Escape (or the frame limit); writes battery RAM and
// releases the image on the way out: StartMainLoop, RunPass until it answers
// false, FinishMainLoop. The session's console holds a loaded image.
MainLoopResult RunMainLoop(Session& session, const MainLoopSettings& settings);

// The loop in its three steps.
void StartMainLoop(Session& session, const MainLoopSettings& settings);
// One pass: events, keys, one emulated frame, its sound, the hot keys. False
// once the pass has ended the run (Escape); it is not paced.
bool RunPass(Session& session);
// Battery RAM and the trace file written, the image released.
MainLoopResult FinishMainLoop(Session& session, const MainLoopSettings& settings);
