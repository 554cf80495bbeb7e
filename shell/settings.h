// The settings file: brisca.conf in $XDG_CONFIG_HOME/brisca (or
// ~/.config/brisca), plain "key = value" lines in [sections], '#' or ';'
// starting a comment line. Read at start; written back by changing single
// keys in its text, so the user's comments, order and unknown keys stay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/host.h"
#include "shell/bindings.h"

struct VideoSettings {
    bool fullscreen = true;
    int scale = 0;                 // a window's scale 1-8; 0: auto
    bool aspect8to7 = false;       // "8:7"; false: "square"
    bool crop = false;             // the top and bottom 8 lines of the shown 224 hidden
    bool integerScaling = true;    // whole steps in full screen and in a window twice the picture or more
    std::string palette;           // a .pal file; empty: the built-in colours
};

struct SoundSettings {
    int volume = 100;  // percent
    bool mute = false;
};

constexpr int MaxRecentGames = 10;

struct PathSettings {
    std::string saves;                // where saves go when the image's folder is not writable; empty: none
    std::vector<std::string> recent;  // the last games started, most recent first, at most 10
};

struct Settings {
    KeyBindings keys = DefaultKeyBindings();  // [keys]
    HostPadSettings pad;                      // [pad]
    VideoSettings video;                      // [video]
    SoundSettings sound;                      // [sound]
    PathSettings paths;                       // [paths]
};

struct SettingsWarning {
    int line = 0;  // 1-based; 0: about the file as a whole
    std::string text;
};

struct SettingsParse {
    Settings settings;  // the defaults with every good line applied
    std::vector<SettingsWarning> warnings;
};

// Never fails: a bad line is a warning, and the rest still applies.
SettingsParse ParseSettings(const std::string& text);
// Missing file: the defaults, no warning. An unreadable one: a warning
// (line 0) and the defaults.
SettingsParse LoadSettingsFile(const std::string& path);
// "brisca: FILE:LINE: TEXT" (no LINE for line 0).
std::string FormatSettingsWarning(const std::string& path, const SettingsWarning& warning);

// $XDG_CONFIG_HOME/brisca/brisca.conf when that is absolute, else
// $HOME/.config/brisca/brisca.conf; empty when neither is known.
std::string DefaultSettingsPath(const char* xdgConfigHome, const char* home);
// The same from the environment.
std::string SettingsPathFromEnvironment();

// One key's new value; `remove` takes the key out instead.
struct SettingChange {
    std::string section;  // "keys", "sound" ...
    std::string key;      // "pad1.a", "volume" ...
    std::string value;    // as written after "key = "
    bool remove = false;
};

// The text with the changes made: a key's last line gets the new value in
// place (the others of the same key are taken out), a missing key goes at
// the end of its section, a missing section at the end of the text.
// Comments, blank lines, order and unknown keys stay as they were.
std::string ApplySettingChanges(const std::string& text, const std::vector<SettingChange>& changes);
// Reads the file (none yet: empty), applies the changes and writes it
// atomically, its folder made first. False with the reason in `error`; the
// old file is then untouched.
bool SaveSettingsChanges(const std::string& path, const std::vector<SettingChange>& changes, std::string& error);
// `bytes` to `path` through a temporary file in the same folder and a rename.
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string& error);

// Values as the file writes them.
std::string BoolText(bool value);  // "yes" / "no"
SettingChange KeyBindingChange(KeyFunction f, const std::vector<uint8_t>& codes);

// The recent list with `imagePath` (made absolute) in front, no duplicates,
// at most MaxRecentGames. Paths holding control characters are not kept.
void AddRecentGame(std::vector<std::string>& recent, const std::string& imagePath);
// The [paths] changes that store `recent` as recent1 ... recent10.
std::vector<SettingChange> RecentGameChanges(const std::vector<std::string>& recent);
// Reads the file's list afresh, puts the game in front and writes it back.
bool RecordRecentGame(const std::string& settingsPath, const std::string& imagePath, std::string& error);
