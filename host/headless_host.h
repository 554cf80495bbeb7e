// The headless backend: no window, no sound device, no pacing. Presented
// pictures land in the host screen (host/screen.h) for the screenshot;
// messages go to stderr.
#pragma once

#include "host/host.h"

extern const HostRecord HeadlessHost;
