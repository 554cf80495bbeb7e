// Files of the user's own around the game: the folder saves fall back to
// and palette files.
#pragma once

#include <string>

struct Console;

// $XDG_DATA_HOME/brisca/saves, or $HOME/.local/share/brisca/saves when
// XDG_DATA_HOME is unset, empty or relative (as the base directory rules
// ask); empty when neither gives an absolute folder. Null: unset.
std::string SaveFolderFor(const char* xdgDataHome, const char* home);
// The same from the environment.
std::string DefaultSaveFolder();

// Reads a palette file: 192 bytes (64 colours, R G B each) or 1536 bytes
// (the 8 emphasis sets of 64) and gives it to the console. False with the
// reason in `error` ("PATH: reason") for anything else, the console's
// colours unchanged.
bool LoadPaletteFile(Console& c, const std::string& path, std::string* error);
