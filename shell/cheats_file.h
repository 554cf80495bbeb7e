// A game's cheats file: cheats/NAME.cht beside the settings file (NAME the
// image's file name without its extension), one code per line with an
// optional name after it; '#' starts a comment line; a line starting with
// '-' holds a code that is off. A bad line is reported with its number and
// the rest still applies.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"

struct CheatEntry {
    CheatCode code;
    std::string name;
    bool on = true;
    int line = 0;  // in the file, from 1
};

struct CheatsFile {
    std::vector<CheatEntry> entries;
    std::vector<std::string> warnings;  // "LINE: reason"
};

CheatsFile ParseCheatsFile(const std::string& text);
// The file's text with each entry's line marked on or off as the entry
// says; every other line as it was.
std::string WithCheatsToggled(const std::string& text, const std::vector<CheatEntry>& entries);

// A run's cheats: the game's file as read, and the command line's codes.
struct GameCheats {
    std::string path;  // the cheats file; empty: none
    std::string text;
    std::vector<CheatEntry> entries;
    std::vector<CheatCode> extra;  // --cheat, always on
};
std::vector<CheatCode> CodesInForce(const GameCheats& cheats);
// cheats/NAME.cht in the settings file's folder; empty without one.
std::string CheatsFilePath(const std::string& settingsPath, const std::string& imagePath);
