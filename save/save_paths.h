// Names of the files kept beside the image.
#pragma once

#include <string>

// The image path with its file name's extension (the characters after the
// last dot of the file name, not of a directory) replaced by `extension`;
// a file name without a dot gets "." + extension appended.
std::string PathWithExtension(const std::string& imagePath, const std::string& extension);
