#include "host/headless_host.h"

#include <cstdio>

#include "host/screen.h"

namespace {

// 5-6-5, as the SDL backend reports; the screen starts black.
bool Open(const HostSettings&) {
    SetScreenFormat(PixelFormat::Rgb565);
    ClearScreen();
    return true;
}

void PrintMessage(const char* caption, const char* text) { std::fprintf(stderr, "%s: %s\n", caption, text); }

}  // namespace

const HostRecord HeadlessHost = {
    .open = Open,
    .close = nullptr,
    .present = PresentToScreen,
    .clearDisplay = ClearScreen,
    .playAudio = nullptr,
    .pumpEvents = nullptr,
    .readKeys = nullptr,
    .readPads = nullptr,
    .paceFrame = nullptr,
    .showMessage = PrintMessage,
};
