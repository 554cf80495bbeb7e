#include "host/screen.h"

#include <cstring>

#include "video/display.h"

HostScreenRecord HostScreen;

namespace {

ShowScreenHook Show = nullptr;

}  // namespace

void SetScreenFormat(PixelFormat format) {
    HostScreen.format = format;
    DisplayRedMask = format == PixelFormat::Rgb555 ? 0x7C00 : 0xF800;
}

void SetShowScreenHook(ShowScreenHook hook) { Show = hook; }

void ShowScreen() {
    if (Show) Show();
}

void ClearDisplay() {
    std::memset(HostScreen.pixels, 0, sizeof HostScreen.pixels);
    ShowScreen();
}

void PresentToScreen(const uint16_t* picture, int pitch) {
    for (int y = 0; y < ShownLines; ++y)
        std::memcpy(&HostScreen.pixels[PictureTop + y][PictureLeft], picture + y * pitch,
                    FrameSurfaceWidth * sizeof(uint16_t));
    ++HostScreen.presentedFrames;
    ShowScreen();
}
