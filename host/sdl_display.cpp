// Full screen keeps the desktop's own mode and scales the picture by whole
// steps with black bars, so pixels stay sharp. A window starts at the largest
// whole scale that fits the usable screen (or the scale asked for) and is
// scaled to fit with its aspect kept. The picture is the 256 x 224 of the
// 320 x 240 screen (208 lines with the overscan cropped), its pixels square
// or 8:7.
#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/overlay.h"
#include "host/picture_placement.h"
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
    PictureShape shape;    // the picture's size at scale 1
    SDL_Rect source;       // its part of the screen
    bool integerScaling;
    int scale;             // the window scale asked for; 0: the largest that fits
    OverlayRecord overlay;  // on-screen text, drawn into `shown`, never into HostScreen
    uint16_t shown[ScreenHeight * ScreenWidth];
    // The menu's lines, drawn over the overlay's picture; none: no menu.
    std::vector<std::string> menuLines;
    int menuSelected;
    std::string menuStatus;
    uint16_t withMenu[ScreenHeight * ScreenWidth];
};

SdlDisplayRecord SdlDisplay;

constexpr double ConsoleFrameRate = 60.0988;
// The window frame's size when the window manager does not tell it before
// the window is shown: side borders and a title bar.
constexpr int GuessedDecorationWidth = 8;
constexpr int GuessedDecorationHeight = 40;

// Whole steps keep the pixels even: always in full screen, and in a window
// once it holds the picture at least twice; a smaller window fits it. Unless
// whole steps are turned off: then the picture always fills what it can.
bool SdlWholeSteps() {
    if (!SdlDisplay.integerScaling) return false;
    if (SdlDisplay.fullScreen) return true;
    int w = 0, h = 0;
    SDL_GetWindowSize(SdlDisplay.window, &w, &h);
    const PixelSize twice = ScaledSize(SdlDisplay.shape, 2);
    return w >= twice.width && h >= twice.height;
}

// The window's size at its start and on leaving full screen.
PixelSize SdlWindowSize() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        SDL_DisplayMode desktop{};
        SDL_GetDesktopDisplayMode(0, &desktop);
        usable = {0, 0, desktop.w, desktop.h};
    }
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool known = SdlDisplay.window && SDL_GetWindowBordersSize(SdlDisplay.window, &top, &left, &bottom, &right) == 0 &&
                       top + bottom > 0;
    const int decorationWidth = known ? left + right : GuessedDecorationWidth;
    const int decorationHeight = known ? top + bottom : GuessedDecorationHeight;
    const int scale = WindowScaleFor(usable.w, usable.h, decorationWidth, decorationHeight, SdlDisplay.shape, SdlDisplay.scale);
    return ScaledSize(SdlDisplay.shape, scale);
}

}  // namespace

void SdlShowScreen() {
    if (!SdlDisplay.texture) return;
    // After start-up a failed upload or present only costs that frame.
    const uint16_t* pixels = &HostScreen.pixels[0][0];
    if (OverlayShown(SdlDisplay.overlay)) {
        ComposeOverlay(SdlDisplay.overlay, pixels, SdlDisplay.shown);
        pixels = SdlDisplay.shown;
    }
    if (!SdlDisplay.menuLines.empty()) {
        std::vector<const char*> lines;
        for (const std::string& line : SdlDisplay.menuLines) lines.push_back(line.c_str());
        ComposeMenu(lines.data(), static_cast<int>(lines.size()), SdlDisplay.menuSelected, SdlDisplay.menuStatus.c_str(),
                    pixels, SdlDisplay.withMenu);
        pixels = SdlDisplay.withMenu;
    }
    SDL_UpdateTexture(SdlDisplay.texture, nullptr, pixels, ScreenWidth * sizeof(uint16_t));
    SDL_RenderClear(SdlDisplay.renderer);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(SdlDisplay.renderer, &w, &h);
    const PictureRect place = PlacePicture(w, h, SdlDisplay.shape, SdlWholeSteps());
    const SDL_Rect target = {place.x, place.y, place.width, place.height};
    SDL_RenderCopy(SdlDisplay.renderer, SdlDisplay.texture, &SdlDisplay.source, &target);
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

// The box says which file and why under the established text; stderr has
// had the detail from the core already.
void SdlShowMessageDetail(const char* caption, const char* text, const char* detail) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (SdlDisplay.videoStarted) SDL_ShowCursor(SDL_ENABLE);
    const std::string box = detail && *detail ? std::string(text) + "\n\n" + detail : std::string(text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, box.c_str(), SdlDisplay.window);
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
        const PixelSize least = ScaledSize(SdlDisplay.shape, 1);
        SdlDisplay.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, least.width,
                                             least.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (SdlDisplay.window) {
            SDL_SetWindowMinimumSize(SdlDisplay.window, least.width, least.height);
            const PixelSize size = SdlWindowSize();
            SDL_SetWindowSize(SdlDisplay.window, size.width, size.height);
            SDL_SetWindowPosition(SdlDisplay.window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            SDL_ShowWindow(SdlDisplay.window);
        }
    } else {
        // Hidden until it covers the desktop, so no window-sized flash shows.
        SdlDisplay.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                             desktop.w, desktop.h, SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    }
    return SdlDisplay.window != nullptr;
}

// Ends start-up after a failing step.
void FailStartup(const char* text) {
    if (SdlDisplay.videoStarted) SDL_ShowCursor(SDL_ENABLE);
    ReleaseRenderer();
    SdlShowMessage(StartupCaption, text);
    SdlCloseDisplay();
}

}  // namespace

bool SdlOpenDisplay(const HostSettings& settings) {
    const char* title = settings.title;
    const bool windowed = settings.windowed;
    const bool vsync = settings.vsync;
    SdlDisplay.shape = ShapeOf(settings);
    const int cropped = (PictureHeight - SdlDisplay.shape.height) / 2;
    SdlDisplay.source = {PictureLeft, PictureTop + cropped, PictureWidth, SdlDisplay.shape.height};
    SdlDisplay.integerScaling = settings.integerScaling;
    SdlDisplay.scale = settings.scale;
    SetOverlayRaised(SdlDisplay.overlay, cropped);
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
    if (SDL_SetRenderDrawColor(SdlDisplay.renderer, 0, 0, 0, SDL_ALPHA_OPAQUE) != 0) {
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

// The picture is placed anew on every show.
void SdlWindowResized() {}

void SdlSetTitle(const char* title) {
    if (SdlDisplay.window && title) SDL_SetWindowTitle(SdlDisplay.window, title);
}

void SdlToggleFullScreen() {
    if (!SdlDisplay.window) return;
    const bool full = !SdlDisplay.fullScreen;
    if (SDL_SetWindowFullscreen(SdlDisplay.window, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
    SdlDisplay.fullScreen = full;
    if (!full) {
        // The window a full-screen start never had: bordered, resizable, the
        // largest whole scale that fits.
        SDL_SetWindowBordered(SdlDisplay.window, SDL_TRUE);
        SDL_SetWindowResizable(SdlDisplay.window, SDL_TRUE);
        const PixelSize least = ScaledSize(SdlDisplay.shape, 1);
        SDL_SetWindowMinimumSize(SdlDisplay.window, least.width, least.height);
        int w = 0, h = 0;
        SDL_GetWindowSize(SdlDisplay.window, &w, &h);
        SDL_DisplayMode desktop{};
        SDL_GetDesktopDisplayMode(0, &desktop);
        if (w >= desktop.w || h >= desktop.h) {
            const PixelSize size = SdlWindowSize();
            SDL_SetWindowSize(SdlDisplay.window, size.width, size.height);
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

void SdlSetMenu(const char* const* lines, int count, int selected, const char* status) {
    // Full screen hides the pointer; the menu can be clicked.
    if (SdlDisplay.fullScreen && SdlDisplay.menuLines.empty() != (count <= 0)) SDL_ShowCursor(count > 0 ? SDL_ENABLE : SDL_DISABLE);
    SdlDisplay.menuLines.assign(lines, lines + (count > 0 ? count : 0));
    SdlDisplay.menuSelected = selected;
    SdlDisplay.menuStatus = status ? status : "";
}

int SdlMenuItemAt(int windowX, int windowY) {
    if (SdlDisplay.menuLines.empty() || !SdlDisplay.renderer) return -1;
    int w = 0, h = 0, windowW = 0, windowH = 0;
    SDL_GetRendererOutputSize(SdlDisplay.renderer, &w, &h);
    SDL_GetWindowSize(SdlDisplay.window, &windowW, &windowH);
    if (windowW <= 0 || windowH <= 0) return -1;
    // Window points to output pixels (they differ on high-density screens).
    const int x = windowX * w / windowW, y = windowY * h / windowH;
    const PictureRect place = PlacePicture(w, h, SdlDisplay.shape, SdlWholeSteps());
    if (place.width <= 0 || place.height <= 0 || x < place.x || y < place.y || x >= place.x + place.width ||
        y >= place.y + place.height)
        return -1;
    const int screenY = SdlDisplay.source.y + (y - place.y) * SdlDisplay.source.h / place.height;
    return MenuItemAt(static_cast<int>(SdlDisplay.menuLines.size()), SdlDisplay.menuSelected, screenY);
}
