// Names of the files kept beside the image.
#pragma once

#include <string>

struct Console;

// The image path with its file name's extension (the characters after the
// last dot of the file name, not of a directory) replaced by `extension`;
// a file name without a dot gets "." + extension appended.
std::string PathWithExtension(const std::string& imagePath, const std::string& extension);

// The chip-RAM file of a mapper-19 board without battery: ".nmc".
std::string ChipRamPath(const std::string& batteryPath);

// The snapshot slot: 0 for the default ".sta", 1-9 for ".st1"-".st9".
std::string SnapshotPath(const std::string& batteryPath, int digit);

// The highest of the digit keys 1-9 held in this frame's keyboard snapshot,
// or 0 when none is held.
int HeldSnapshotDigit(Console& c);
