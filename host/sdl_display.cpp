// Full screen keeps the desktop's own mode and scales the 320 x 240 screen by
// whole steps with black bars, so pixels stay square and sharp. A window is
// scaled to fit with its aspect kept.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/overlay.h"
#include "host/quiet_stderr.h"
#include "host/screen.h"
#include "host/sdl_units.h"
#include "host/startup_messages.h"

namespace {

struct SdlDisplayRecord {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;  // 320 x 240, 5-6-5, refreshed from HostScreen
    bool videoStarted;     // the video subsystem was started here
    bool vsyncActive;      // presenting waits for the display's refresh
    int refreshRate;       // the desktop's, in Hz; 0 when unknown
    bool fullScreen;
    OverlayRecord overlay;  // on-screen text, drawn into `shown`, never into HostScreen
    uint16_t shown[ScreenHeight * ScreenWidth];
};

SdlDisplayRecord SdlDisplay;

constexpr int WindowScale = 3;  // a window starts at 960 x 720
constexpr double ConsoleFrameRate = 60.0988;

}  // namespace

void SdlShowScreen() {
    if (!SdlDisplay.texture) return;
    // After start-up a failed upload or present only costs that frame.
    const uint16_t* pixels = &HostScreen.pixels[0][0];
    if (OverlayShown(SdlDisplay.overlay)) {
        ComposeOverlay(SdlDisplay.overlay, pixels, SdlDisplay.shown);
        pixels = SdlDisplay.shown;
    }
    SDL_UpdateTexture(SdlDisplay.texture, nullptr, pixels, ScreenWidth * sizeof(uint16_t));
    SDL_RenderClear(SdlDisplay.renderer);
    SDL_RenderCopy(SdlDisplay.renderer, SdlDisplay.texture, nullptr, nullptr);
    SDL_RenderPresent(SdlDisplay.renderer);
}

// The text always goes to stderr as well: without any display SDL may hand
// the box to an external dialog program and report success although nothing
// could be shown.
void SdlShowMessage(const char* caption, const char* text) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (SdlDisplay.videoStarted) SDL_ShowCursor(SDL_ENABLE);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, SdlDisplay.window);
}

namespace {

// Texture and renderer only: the window outlives them so that a failure box
// can still be owned by it.
void ReleaseRenderer() {
    if (SdlDisplay.texture) {
        SDL_DestroyTexture(SdlDisplay.texture);
        SdlDisplay.texture = nullptr;
    }
    if (SdlDisplay.renderer) {
        SDL_DestroyRenderer(SdlDisplay.renderer);
        SdlDisplay.renderer = nullptr;
    }
}

bool OpenWindow(const char* title, bool windowed, const SDL_DisplayMode& desktop) {
    if (windowed) {
        SdlDisplay.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                             ScreenWidth * WindowScale, ScreenHeight * WindowScale,
                                             SDL_WINDOW_RESIZABLE);
        if (SdlDisplay.window) SDL_SetWindowMinimumSize(SdlDisplay.window, ScreenWidth, ScreenHeight);
    } else {
        // Hidden until it covers the desktop, so no window-sized flash shows.
        SdlDisplay.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                             desktop.w, desktop.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    }
    return SdlDisplay.window != nullptr;
}

// Whole steps keep the pixels even: always in full screen, and in a window
// once it holds the screen at least twice; a smaller window fits it.
bool WholeSteps() {
    if (SdlDisplay.fullScreen) return true;
    int w = 0, h = 0;
    SDL_GetWindowSize(SdlDisplay.window, &w, &h);
    return w >= 2 * ScreenWidth && h >= 2 * ScreenHeight;
}

// Ends start-up after a failing step.
void FailStartup(const char* text) {
    if (SdlDisplay.videoStarted) SDL_ShowCursor(SDL_ENABLE);
    ReleaseRenderer();
    SdlShowMessage(StartupCaption, text);
    SdlCloseDisplay();
}

}  // namespace

bool SdlOpenDisplay(const char* title, bool windowed, bool vsync) {
    bool started;
    {
        const QuietStderr quiet;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
        // Without any video driver there is nothing to show a box on.
        std::fprintf(stderr, "brisca: %s (%s)\n", NoDisplayText, SDL_GetError());
        return false;
    }
    SdlDisplay.videoStarted = true;
    // With no display to reach, the video library settles for an invisible
    // off-screen driver: a window nobody sees. Only an explicit choice of
    // such a driver (SDL_VIDEODRIVER, as the tests make) is taken.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !std::getenv("SDL_VIDEODRIVER")) {
        std::fprintf(stderr, "brisca: %s\n", NoDisplayText);
        SdlCloseDisplay();
        return false;
    }

    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        FailStartup(StartupText::DisplayModes);
        return false;
    }

    // No window, no message: there is nothing to own a box.
    if (!OpenWindow(title, windowed, desktop)) {
        SdlCloseDisplay();
        return false;
    }

    if (!windowed) {
        if (SDL_SetWindowFullscreen(SdlDisplay.window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            FailStartup(StartupText::FullScreen);
            return false;
        }
        SDL_ShowWindow(SdlDisplay.window);
        SDL_ShowCursor(SDL_DISABLE);
    }

    // Nearest-pixel scaling: a blurred picture is not what the console showed.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The renderer is the presentation chain. On a display refreshing within
    // 1 % of the console's 60.0988 Hz, presenting waits for the refresh and
    // paces the frames without tearing (the sound's rate control absorbs the
    // difference); elsewhere the caller paces them by the clock.
    SdlDisplay.vsyncActive = vsync && desktop.refresh_rate > 0 &&
                             std::fabs(desktop.refresh_rate - ConsoleFrameRate) <= 0.01 * ConsoleFrameRate;
    SdlDisplay.refreshRate = desktop.refresh_rate;
    SdlDisplay.renderer =
        SDL_CreateRenderer(SdlDisplay.window, -1, SdlDisplay.vsyncActive ? SDL_RENDERER_PRESENTVSYNC : 0);
    if (!SdlDisplay.renderer) {
        FailStartup(StartupText::PrimarySurface);
        return false;
    }

    SdlDisplay.fullScreen = !windowed;
    if (SDL_RenderSetLogicalSize(SdlDisplay.renderer, ScreenWidth, ScreenHeight) != 0 ||
        SDL_RenderSetIntegerScale(SdlDisplay.renderer, WholeSteps() ? SDL_TRUE : SDL_FALSE) != 0 ||
        SDL_SetRenderDrawColor(SdlDisplay.renderer, 0, 0, 0, SDL_ALPHA_OPAQUE) != 0) {
        FailStartup(StartupText::DisplayMode);
        return false;
    }

    // The surface the screen memory is copied into on every present.
    SdlDisplay.texture = SDL_CreateTexture(SdlDisplay.renderer, SDL_PIXELFORMAT_RGB565,
                                           SDL_TEXTUREACCESS_STREAMING, ScreenWidth, ScreenHeight);
    if (!SdlDisplay.texture) {
        FailStartup(StartupText::BackSurfaces);
        return false;
    }

    SetScreenFormat(PixelFormat::Rgb565);
    ClearScreen();
    SdlShowScreen();
    return true;
}

void SdlCloseDisplay() {
    ReleaseRenderer();
    if (SdlDisplay.window) {
        SDL_DestroyWindow(SdlDisplay.window);
        SdlDisplay.window = nullptr;
    }
    if (SdlDisplay.videoStarted) {
        SDL_ShowCursor(SDL_ENABLE);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SdlDisplay.videoStarted = false;
    }
}

double SdlVsyncPeriod() { return SdlDisplay.vsyncActive ? 1.0 / SdlDisplay.refreshRate : 0.0; }

void SdlWindowResized() {
    if (SdlDisplay.renderer) SDL_RenderSetIntegerScale(SdlDisplay.renderer, WholeSteps() ? SDL_TRUE : SDL_FALSE);
}

void SdlToggleFullScreen() {
    if (!SdlDisplay.window) return;
    const bool full = !SdlDisplay.fullScreen;
    if (SDL_SetWindowFullscreen(SdlDisplay.window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    SdlDisplay.fullScreen = full;
    if (!full) {
        // The window a full-screen start never had: bordered, resizable, three times the screen.
        SDL_SetWindowBordered(SdlDisplay.window, SDL_TRUE);
        SDL_SetWindowResizable(SdlDisplay.window, SDL_TRUE);
        SDL_SetWindowMinimumSize(SdlDisplay.window, ScreenWidth, ScreenHeight);
        int w = 0, h = 0;
        SDL_GetWindowSize(SdlDisplay.window, &w, &h);
        SDL_DisplayMode desktop{};
        SDL_GetDesktopDisplayMode(0, &desktop);
        if (w >= desktop.w || h >= desktop.h) {
            SDL_SetWindowSize(SdlDisplay.window, ScreenWidth * WindowScale, ScreenHeight * WindowScale);
            SDL_SetWindowPosition(SdlDisplay.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        }
    }
    SDL_ShowCursor(full ? SDL_DISABLE : SDL_ENABLE);
    SdlWindowResized();
    SdlShowScreen();
}

void SdlSetOverlay(const char* text) { SetOverlayText(SdlDisplay.overlay, text); }

void SdlSetFastForward(bool on) {
    if (SdlDisplay.renderer && SdlDisplay.vsyncActive) SDL_RenderSetVSync(SdlDisplay.renderer, on ? 0 : 1);
}
