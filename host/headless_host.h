// The headless backend: no window, no sound device, no pacing. Presented
// pictures land in the host screen (host/screen.h) for the screenshot;
// messages go to stderr. What a window would show, the screen with the
// on-screen text over it, is kept too, for tests.
#pragma once

#include <cstdint>

#include "console/host.h"

extern const HostRecord HeadlessHost;

// The picture as a window would show it: the screen, with the overlay text
// over it while there is one.
const uint16_t* HeadlessShownPicture();
