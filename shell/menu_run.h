// The menu in a windowed run: opened by the menu key (F1) or a pad's menu
// button, it holds the game (no frames, so no sound) while it is open,
// draws through the host's setMenu and carries out what is chosen. Files
// dropped on the window open as the menu's "Open game" does. Driven and
// headless runs have no menu (Session::menu null).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/menu.h"

struct Session;

struct MenuRunRecord {
    Menu menu;
    KeyBindings bindings;    // what the keys do once remapped; the session points here then
    HostPadSettings pad;     // the controllers' buttons, as the host has them
    VideoSettings video;     // as the settings file has them now
    bool fullScreen = false;  // the window's state, F11 followed
    bool storeSettings = false;  // whether the run writes its settings file
    bool waitRelease = false;    // closed: the game waits until every key and button is let go
    uint8_t previousPad[8]{};
    HostPadMask previousPadButtons = 0;
    bool previousMenuKey = false;
    // The run's exit files against a new image's files: the clash named, or
    // empty (null: none to check).
    std::string (*exitFileClash)(const std::string& imagePath) = nullptr;
};

struct MenuPassOutcome {
    bool handled = false;  // the pass was the menu's: no frame runs
    bool quit = false;     // the run ends
};

// Once per pass, after the keyboard is read: a dropped file is opened, the
// menu opened, driven or closed.
MenuPassOutcome RunMenuPass(Session& session);

// Opens another game in place of the running one: the image read and
// checked first (a file that cannot be loaded leaves the current game
// running, `why` says why), then the current battery RAM written, the new
// image loaded (not when one of the run's exit files would be one of its
// files), and the session's per-game state started afresh (title,
// rewind, cheats, the recent list). False with `why` when nothing changed.
bool OpenGameInSession(Session& session, const std::string& path, std::string& why);
