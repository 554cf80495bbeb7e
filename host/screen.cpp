/*
 * Keeps the one presented screen, zeroed at start-up, and the few operations that set its layout,
 * black it and put pictures inside its border.
 */
#include "host/screen.h"

#include <cstring>

#include "console/host.h"

HostScreenRecord HostScreen;

void SetScreenFormat(PixelFormat format) {
    HostScreen.format = format;
}

uint32_t ScreenRedMask() { return HostScreen.format == PixelFormat::Rgb555 ? 0x7C00 : 0xF800; }

void ClearScreen() { std::memset(HostScreen.pixels, 0, sizeof HostScreen.pixels); }

void PresentToScreen(const uint16_t* picture, int pitch) {
    // A picture already converted in place needs no copy, but it still counts as presented.
    if (picture != &HostScreen.pixels[PictureTop][PictureLeft])
        for (int y = 0; y < PictureHeight; ++y)
            std::memcpy(&HostScreen.pixels[PictureTop + y][PictureLeft], picture + y * pitch,
                        PictureWidth * sizeof(uint16_t));
    ++HostScreen.presentedFrames;
}

uint16_t* ScreenPictureRows(int* pitch) {
    *pitch = ScreenWidth;
    return &HostScreen.pixels[PictureTop][PictureLeft];
}
