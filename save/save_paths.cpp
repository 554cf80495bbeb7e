/*
 * Derives the names of an image's save files by swapping the extension of one path, and picks the
 * snapshot slot from the held digit keys.
 */
#include "save/save_paths.h"

#include "console/machine.h"
#include "cpu/input.h"

std::string PathWithExtension(const std::string& imagePath, const std::string& extension) {
    const size_t slash = imagePath.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = imagePath.find_last_of('.');
    // A dot before nameStart belongs to a folder: "/a.b/game" with "sav" becomes "/a.b/game.sav".
    if (dot == std::string::npos || dot < nameStart) return imagePath + "." + extension;
    return imagePath.substr(0, dot + 1) + extension;
}

std::string ChipRamPath(const std::string& batteryPath) { return PathWithExtension(batteryPath, "nmc"); }

std::string SnapshotPath(const std::string& batteryPath, int digit) {
    // A slot digit takes the place of the extension's last letter.
    if (digit < 1 || digit > 9) return PathWithExtension(batteryPath, "sta");
    return PathWithExtension(batteryPath, std::string("st") + static_cast<char>('0' + digit));
}

int HeldSnapshotDigit(Console& c) {
    // Scanning downwards lets the highest key win: with 2 and 5 held, the result is 5.
    for (int scan = ScanCode::Digit9; scan >= ScanCode::Digit1; --scan)
        if (c.InputState.keys[scan]) return scan - ScanCode::Digit1 + 1;
    return 0;
}
