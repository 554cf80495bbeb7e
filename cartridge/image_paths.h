// The chosen image and the names derived from it.
#pragma once

#include <string>

struct ImagePathsRecord {
    std::string imagePath;     // the chosen image
    std::string batteryPath;   // the image path with its extension replaced by "sav"
    // The save folder used when the image's own cannot be written (empty:
    // none) and whether it is in use: batteryPath then names the file there,
    // and besidePath the one beside the image, still read when the other is
    // absent or empty (a save kept from before).
    std::string fallbackFolder;
    bool inFallback = false;
    std::string besidePath;
};

