// Power-on, the console reset and the main loop: one emulated frame per pass.
#pragma once

#include <cstdint>

struct MainLoopSettings {
    int64_t frameLimit = 0;  // > 0: pass N ends the run as if Escape were held in it
    // Runs after the battery RAM is written, before the cartridge memory is
    // released: what the program keeps of the machine at exit.
    void (*beforeRelease)() = nullptr;
};

// Loads the chosen image and powers the console on; false after the loader
// has shown why.
bool PowerOn();
// The R key: board reset for MMC1, picture registers cleared, reset vector.
void ResetConsole();
struct MainLoopResult {
    int64_t passes;     // frames run
    bool batterySaved;  // the battery RAM (if any) reached its file
};

// Runs frames until Escape (or the frame limit); writes battery RAM and
// releases the cartridge on the way out: StartMainLoop, RunPass until it
// answers false, FinishMainLoop.
MainLoopResult RunMainLoop(const MainLoopSettings& settings);

// The loop in its three steps, for a host that drives the frames itself.
// Colour tables, a cleared display, the trace tables, the reset vector.
void StartMainLoop(const MainLoopSettings& settings);
// One pass: events, keys, one emulated frame, its sound, the hot keys. False
// once the pass has ended the run (Escape); it is not paced.
bool RunPass();
// Battery RAM and the trace file written, the cartridge released.
MainLoopResult FinishMainLoop(const MainLoopSettings& settings);
