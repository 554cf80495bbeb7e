// The libretro core's options: what the frontend's menu offers, announced in
// the newest form the frontend reads (v2 with categories, else v1, else the
// oldest key/value list), and read back into a plain record.
#pragma once

#include "host/libretro_api.h"

enum class PixelAspect { FourThree, EightSeven, Square };
enum class PaletteChoice { Default, Soft, Grey, Custom };

struct CoreOptions {
    bool crop = true;  // the top and bottom 8 lines left out: 224 lines shown, else 240
    PixelAspect aspect = PixelAspect::FourThree;
    int turboPeriod = 2;  // turbo buttons: pressed this many frames, then released as many
    PaletteChoice palette = PaletteChoice::Default;
    bool operator==(const CoreOptions&) const = default;
};

// Announces the options to the frontend (from retro_set_environment).
void AnnounceCoreOptions(retro_environment_t environment);
// The options as the frontend holds them now; unknown or missing values keep
// their defaults.
CoreOptions ReadCoreOptions(retro_environment_t environment);
// Whether the frontend reports a change since the last read.
bool CoreOptionsUpdated(retro_environment_t environment);

// The picture's shape under the options.
unsigned ShownLines(const CoreOptions& options);
float AspectRatio(const CoreOptions& options);
