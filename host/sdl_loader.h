// Finds and opens the SDL backend's module (brisca-sdl.so): beside the
// program in a build tree, or in the installed module folder. Null, with
// the reason in `error`, when it cannot be opened.
#pragma once

#include <string>

#include "console/host.h"

const HostRecord* LoadSdlHost(std::string& error);
