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
};

struct CheatsFile {
    std::vector<CheatEntry> entries;
    std::vector<std::string> warnings;  // "LINE: reason"
};

CheatsFile ParseCheatsFile(const std::string& text);
// cheats/NAME.cht in the settings file's folder; empty without one.
std::string CheatsFilePath(const std::string& settingsPath, const std::string& imagePath);
