// The program's run: its console, the host it opened, and what the program
// keeps around the console between frames (the pass count, the input script,
// the comforts). One session per program; the console knows nothing of it.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

struct InputScript;
struct AutomationRecord;
class RewindBuffer;

struct ComfortSettingsRecord {
    bool messages = true;   // notices drawn over the picture, not only on stderr
    bool autoPause = true;  // losing the focus pauses
    bool cropOverscan = false;  // F12 leaves out the top and bottom 8 lines of the shown 224
};

struct ComfortStateRecord {
    uint8_t previousKeys[256];  // the last pass's keys, for presses
    bool userPaused;
    bool paused;
    bool fastForward;
    int noticeLeft;  // passes until the notice goes; 0: none shown
};

struct Session {
    Console* console = nullptr;
    const HostRecord* host = nullptr;  // open; its entries may be null
    std::string imagePath;             // screenshots are numbered beside it

    ConsoleInput input{};  // this pass's keyboard snapshot and controllers
    const InputScript* script = nullptr;
    int64_t pass = 0;      // passes run, the current one included
    int64_t quitPass = 0;  // > 0: from this pass on Escape is held

    AutomationRecord* automation = nullptr;  // what a driven run watches for; null: nothing
    RewindBuffer* rewind = nullptr;          // the frames kept for running backwards; null: none
    bool rewinding = false;                  // the last pass stepped back
    bool endRun = false;                     // the run ends after this pass

    bool writesFailed = false;  // a snapshot could not be written: the run ends with status 1

    ComfortSettingsRecord comfortSettings;
    ComfortStateRecord comforts{};
};
