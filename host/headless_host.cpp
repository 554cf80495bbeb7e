/*
 * Presented frames land in the host screen, and overlay text is composed with them into a separate
 * buffer. Present, SetOverlay and Refresh each rebuild that buffer while text is set, and
 * HeadlessShownPicture chooses between buffer and screen by the same test.
 */
#include "host/headless_host.h"

#include <cstdio>

#include "host/overlay.h"
#include "host/screen.h"

namespace {

OverlayRecord Overlay;
// Current only while overlay text is set; otherwise it keeps whatever was composed last.
uint16_t Shown[ScreenHeight * ScreenWidth];

// 5-6-5, as the SDL backend reports; the screen starts black.
bool Open(const HostSettings&) {
    SetScreenFormat(PixelFormat::Rgb565);
    ClearScreen();
    SetOverlayText(Overlay, nullptr);
    return true;
}

void PrintMessage(const char* caption, const char* text) { std::fprintf(stderr, "%s: %s\n", caption, text); }

// The composed copy is made only while there is text: most runs never pay for it.
void Present(const uint16_t* picture, int pitch) {
    PresentToScreen(picture, pitch);
    if (OverlayShown(Overlay)) ComposeOverlay(Overlay, &HostScreen.pixels[0][0], Shown);
}

void SetOverlay(const char* text) {
    SetOverlayText(Overlay, text);
    // Composing here puts new text over the last frame without waiting for another present.
    if (OverlayShown(Overlay)) ComposeOverlay(Overlay, &HostScreen.pixels[0][0], Shown);
}

void Refresh() {
    if (OverlayShown(Overlay)) ComposeOverlay(Overlay, &HostScreen.pixels[0][0], Shown);
}

}  // namespace

// The pointer changes when text appears or goes, so fetch it again after SetOverlay.
const uint16_t* HeadlessShownPicture() { return OverlayShown(Overlay) ? Shown : &HostScreen.pixels[0][0]; }

const HostRecord HeadlessHost = {
    .open = Open,
    .redMask = ScreenRedMask,
    .close = nullptr,
    .present = Present,
    .pictureRows = ScreenPictureRows,
    .clearDisplay = ClearScreen,
    .playAudio = nullptr,
    .pumpEvents = nullptr,
    .readKeys = nullptr,
    .readPads = nullptr,
    .paceFrame = nullptr,
    .showMessage = PrintMessage,
    .setOverlay = SetOverlay,
    .refresh = Refresh,
    .encodeScreenshot = EncodeScreenPng,
};
