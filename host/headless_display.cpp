/*
 * Routes presented frames to the in-memory screen, with a flag so that a release without a prior
 * create leaves the present hook alone.
 */
#include "host/display_host.h"
#include "video/display.h"

namespace {

bool HeadlessUp = false;

}  // namespace

bool CreateHeadlessDisplay(PixelFormat format) {
    SetScreenFormat(format);
    SetShowScreenHook(nullptr);
    SetPresentHook(PresentToScreen);
    HeadlessUp = true;
    ClearDisplay();
    return true;
}

void ReleaseHeadlessDisplay() {
    if (!HeadlessUp) return;
    SetPresentHook(nullptr);
    HeadlessUp = false;
}
