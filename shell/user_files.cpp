/*
 * Works out the default folder for saves and loads a palette file into the console.
 */
#include "shell/user_files.h"

#include <cstdlib>
#include <vector>

#include "console/console.h"

std::string SaveFolderFor(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && xdgDataHome[0] == '/') return std::string(xdgDataHome) + "/brisca/saves";
    // HOME must be absolute here, and with neither variable usable the result is empty.
    if (home && home[0] == '/') return std::string(home) + "/.local/share/brisca/saves";
    return {};
}

std::string DefaultSaveFolder() { return SaveFolderFor(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")); }

bool LoadPaletteFile(Console& c, const std::string& path, std::string* error) {
    constexpr size_t Small = 64 * 3, Full = 512 * 3;
    std::string bytes, why;
    // Read as a run input: no FIFO waited on, no huge file read, never written over.
    if (!ReadRunInputFile(c, path, Full, &bytes, &why, true)) {
        if (error) *error = path + ": " + why;
        return false;
    }
    // Checked before the console is touched, so a file of the wrong size leaves its palette as it
    // was.
    if (bytes.size() != Small && bytes.size() != Full) {
        if (error)
            *error = path + ": " + std::to_string(bytes.size()) +
                     " bytes; a palette file holds 192 (64 colours) or 1536 (8 sets of 64 colours)";
        return false;
    }
    const auto* rgb = reinterpret_cast<const uint8_t*>(bytes.data());
    // Three bytes make one colour: 192 bytes pass 64 and 1536 pass 512.
    SetConsolePalette(c, rgb, bytes.size() / 3);
    return true;
}
