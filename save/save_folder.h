// Where the save files of an image go: beside it, as always, or in the
// fallback save folder when the image's folder cannot be written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Console;

// Whether files can be made in `directory`: access() allows it and a
// probe file can be created there (and is removed at once).
bool DirectoryWritable(const std::string& directory);

// Moves ImagePaths.batteryPath (set beside the image at ImagePaths.imagePath,
// whose bytes are `image`) when, with a fallback folder set and the
// image's folder not writable, "FOLDER/NAME-CRC.sav" (CRC-32 of the bytes,
// 8 lower-case hex digits), the folder made when missing.
void PlaceSaveFiles(Console& c, const uint8_t* image, size_t size);

// The file a save at `path` is read from: `path` itself, unless saves go to
// the fallback folder and it is absent or empty there while the same save
// beside the image exists (one kept from before), which is then read.
std::string SaveReadPath(const Console& c, const std::string& path);
