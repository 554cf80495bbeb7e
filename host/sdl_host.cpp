// SdlHost: the display, input and audio units of the SDL backend put
// together, the event pump, and frame pacing at the console's rate whatever
// the monitor does.
#include "host/sdl_host.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "host/frame_pacer.h"
#include "host/screen.h"
#include "host/sdl_units.h"

namespace {

bool IsOpen = false;
bool CloseRequested = false;  // the user closed the window
bool Focused = true;          // keyboard focus, not minimised
FramePacer Pacer;
std::string DroppedFile;  // the last file dropped on the window, not yet taken
int MenuClicked = -1;     // the menu item last clicked, not yet taken
int MenuWheel = 0;        // the wheel's steps on the menu, not yet taken

// With vsync the present has already waited for the refresh. A driver or
// compositor may accept the request and not wait; frames that come much
// faster than the refresh hand the pacing back to the clock for good.
struct VsyncWatchRecord {
    std::chrono::steady_clock::time_point last;
    int frames;
    int quickFrames;
    bool trusted;
};

VsyncWatchRecord VsyncWatch;

// Only a failing display ends start-up. Without controllers or a sound
// device the game runs on, from the keyboard and silently.
bool Open(const HostSettings& settings) {
    CloseRequested = false;
    Focused = true;
    if (!SdlOpenDisplay(settings)) return false;
    SdlInputInit(settings.pads);
    SdlSetVolume(settings.volume, settings.muted);
    Pacer = FramePacer();
    VsyncWatch = VsyncWatchRecord{std::chrono::steady_clock::now(), 0, 0, true};
    SdlOpenAudio();
    DroppedFile.clear();
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    // Tests drop a file through the same event as the desktop does.
    if (const char* drop = std::getenv("BRISCA_TEST_DROP"); drop && *drop) {
        SDL_Event event{};
        event.type = SDL_DROPFILE;
        event.drop.file = SDL_strdup(drop);
        if (SDL_PushEvent(&event) != 1) SDL_free(event.drop.file);
    }
    IsOpen = true;
    return true;
}

void Close() {
    if (!IsOpen) return;
    SdlCloseAudio();
    SdlInputShutdown();
    SdlCloseDisplay();
    IsOpen = false;
}

void Present(const uint16_t* picture, int pitch) {
    PresentToScreen(picture, pitch);
    SdlShowScreen();
}

void ClearDisplay() {
    ClearScreen();
    SdlShowScreen();
}

// Every event goes on to the input unit (controllers plugged in and out).
bool PumpEvents() {
    if (!IsOpen) return CloseRequested;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT || (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
            CloseRequested = true;
        if (event.type == SDL_WINDOWEVENT) {
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED: Focused = false; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED: Focused = true; break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: SdlWindowResized(); break;
                case SDL_WINDOWEVENT_EXPOSED: SdlShowScreen(); break;
                default: break;
            }
        }
        if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
            if (const int item = SdlMenuItemAt(event.button.x, event.button.y); item >= 0) MenuClicked = item;
        } else if (event.type == SDL_MOUSEWHEEL) {
            MenuWheel -= event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
        }
        if (event.type == SDL_DROPFILE && event.drop.file) {
            DroppedFile = event.drop.file;
            SDL_free(event.drop.file);
            continue;
        }
        SdlInputHandleEvent(event);
    }
    return CloseRequested;
}

bool HasFocus() { return Focused; }

void TakeMenuPointer(int* clicked, int* wheel) {
    *clicked = MenuClicked;
    *wheel = MenuWheel;
    MenuClicked = -1;
    MenuWheel = 0;
}

bool TakeDroppedFile(std::string& path) {
    if (DroppedFile.empty()) return false;
    path.swap(DroppedFile);
    DroppedFile.clear();
    return true;
}

void PaceFrame() {
    const double period = SdlVsyncPeriod();
    if (period > 0 && VsyncWatch.trusted) {
        const auto now = std::chrono::steady_clock::now();
        const double interval = std::chrono::duration<double>(now - VsyncWatch.last).count();
        VsyncWatch.last = now;
        if (++VsyncWatch.frames > 1 && interval < 0.5 * period) ++VsyncWatch.quickFrames;
        if (VsyncWatch.quickFrames > 30) {
            VsyncWatch.trusted = false;
            Pacer = FramePacer();
        }
        return;
    }
    Pacer.Wait();
}

}  // namespace

const HostRecord SdlHost = {
    .open = Open,
    .redMask = ScreenRedMask,
    .close = Close,
    .present = Present,
    .pictureRows = ScreenPictureRows,
    .clearDisplay = ClearDisplay,
    .playAudio = SdlPlayAudio,
    .pumpEvents = PumpEvents,
    .readKeys = SdlReadKeys,
    .readPads = SdlReadPads,
    .padMenuHeld = SdlPadMenuHeld,
    .paceFrame = PaceFrame,
    .showMessage = SdlShowMessage,
    .showMessageDetail = SdlShowMessageDetail,
    .hasFocus = HasFocus,
    .toggleFullScreen = SdlToggleFullScreen,
    .setOverlay = SdlSetOverlay,
    .refresh = SdlShowScreen,
    .setTitle = SdlSetTitle,
    .setFastForward = SdlSetFastForward,
    .encodeScreenshot = EncodeScreenPng,
    .setVolume = SdlSetVolume,
    .setMenu = SdlSetMenu,
    .takeMenuPointer = TakeMenuPointer,
    .padButtonsHeld = SdlPadButtonsHeld,
    .setPadSettings = SdlSetPadSettings,
    .takeDroppedFile = TakeDroppedFile,
};
