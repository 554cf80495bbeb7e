// The texts of the start-up failure boxes, captioned "Brisca". They are the
// program's established wording and stay as they are, misspelling included.
#pragma once

constexpr const char* StartupCaption = "Brisca";

// Said once, on stderr, when a window is needed and no display can be reached.
constexpr const char* NoDisplayText = "no display available; use --headless to run without a window";

namespace StartupText {
constexpr const char* VideoSystem = "Could not create DirectDraw object";
constexpr const char* VideoInterface = "Could not create DirectDraw2 object";
constexpr const char* DisplayModes = "Could not enumerate display modes";
constexpr const char* FullScreen = "Could not set cooperative level";
constexpr const char* DisplayMode = "Could not set display mode";
constexpr const char* PrimarySurface = "Could not create primary Direct Draw surface";
constexpr const char* BackSurfaces = "Could not create Direct Draw back surfaces";
constexpr const char* InputSystem = "Could not obtain DirectInput object";
constexpr const char* KeyboardDevice = "Could not establish access to keybaord";
constexpr const char* KeyboardSetup = "Could not initialize keybaord";
}  // namespace StartupText
