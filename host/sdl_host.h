// The SDL backend: one window (full screen at the desktop resolution, or a
// resizable one) showing the host screen, the keyboard and game controllers,
// the default sound device, message boxes. Its units are host/sdl_*.cpp, the
// only sources that include SDL; this header holds no SDL types.
#pragma once

#include "console/host.h"

extern const HostRecord SdlHost;
