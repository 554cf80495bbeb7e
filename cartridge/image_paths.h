// The chosen image and the names derived from it.
#pragma once

#include <string>

struct ImagePathsRecord {
    std::string imagePath;     // the chosen image
    std::string batteryPath;   // the image path with its extension replaced by "sav"
};

