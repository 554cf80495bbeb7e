// The program's run: its console, the host it opened, and what the program
// keeps around the console between frames (the pass count, the input script,
// the comforts). One session per program; the console knows nothing of it.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "shell/bindings.h"

struct InputScript;
struct AutomationRecord;
class RewindBuffer;
struct InputRecording;
struct GameCheats;
struct MenuRunRecord;
struct Settings;

struct ComfortSettingsRecord {
    bool messages = true;   // notices drawn over the picture, not only on stderr
    bool autoPause = true;  // losing the focus pauses
    bool cropOverscan = false;  // F12 leaves out the top and bottom 8 lines of the shown 224
};

struct ComfortStateRecord {
    uint8_t previousKeys[256];  // the last pass's keys, for presses
    uint8_t previousFunctions[KeyFunctionCount];  // the last pass's functions, for presses
    bool userPaused;
    bool paused;
    bool fastForward;
    bool slowMotion;  // a frame every other pass
    int noticeLeft;  // passes until the notice goes; 0: none shown
};

struct Session {
    Console* console = nullptr;
    const HostRecord* host = nullptr;  // open; its entries may be null
    std::string imagePath;             // screenshots are numbered beside it

    ConsoleInput input{};  // this pass's keyboard snapshot and controllers
    // What the keys do; null: DefaultKeyBindings().
    const KeyBindings* bindings = nullptr;
    uint8_t functions[KeyFunctionCount]{};  // this pass's held functions, $80 each
    // The settings file as read at start, and its path (empty: none known);
    // null settings: the defaults. SaveSettingsChanges writes to the path.
    const Settings* settings = nullptr;
    std::string settingsPath;
    const InputScript* script = nullptr;
    int64_t pass = 0;      // passes run, the current one included
    int64_t quitPass = 0;  // > 0: from this pass on Escape is held

    AutomationRecord* automation = nullptr;  // what a driven run watches for; null: nothing
    RewindBuffer* rewind = nullptr;          // the frames kept for running backwards; null: none
    bool rewinding = false;                  // the last pass stepped back
    InputRecording* recording = nullptr;     // --record-input's frames; null: not recording
    GameCheats* cheats = nullptr;            // the game's cheats file and --cheat's codes; null: none
    bool endRun = false;                     // the run ends after this pass
    MenuRunRecord* menu = nullptr;           // the menu over the picture (shell/menu_run.h); null: none

    bool writesFailed = false;  // a snapshot could not be written: the run ends with status 1

    // The output level, changed at run time by the volume keys.
    int volume = 100;  // percent
    bool muted = false;
    bool soundChanged = false;  // the keys changed it in this run

    ComfortSettingsRecord comfortSettings;
    ComfortStateRecord comforts{};
};
