// The SDL backend as a module the program opens only when it shows a
// window: a run without one (--headless, --serve) never loads SDL and the
// libraries it pulls in. The module's other references (the screen memory,
// the pacer, the core) resolve to the program's own copies.
#include "host/sdl_host.h"

extern "C" __attribute__((visibility("default"))) const HostRecord* brisca_sdl_host() { return &SdlHost; }
