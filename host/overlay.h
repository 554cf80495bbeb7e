// Text over the presented picture: the hosts' on-screen messages, in a small
// built-in font, composed into a copy of the screen so that the screen
// memory (and with it the screenshots) never holds them.
#pragma once

#include <cstdint>

#include "host/screen.h"

// Glyphs are 5 x 7 pixels, 6 pixels a character: a line across the picture.
constexpr int OverlayMaxChars = 40;

struct OverlayRecord {
    char text[OverlayMaxChars + 1];  // empty: nothing is drawn
    int raised;                      // rows the band sits above its place, to stay in a cropped picture
};

void SetOverlayText(OverlayRecord& overlay, const char* text);
inline void SetOverlayRaised(OverlayRecord& overlay, int rows) { overlay.raised = rows; }
inline bool OverlayShown(const OverlayRecord& overlay) { return overlay.text[0] != 0; }

// Copies the screen into `out` (320 x 240) with the text on a dark band at
// the foot of the picture, in the screen's pixel format.
void ComposeOverlay(const OverlayRecord& overlay, const uint16_t* screen, uint16_t* out);

// The menu: a darkened picture with up to MenuMaxLines lines, the first a
// title, the selected one on a light band (the list scrolled to keep it in
// view), and a status line at the foot. Copies the screen into `out`.
constexpr int MenuMaxLines = 19;
// The item (counted after the title) drawn at screen row `y`, or -1.
int MenuItemAt(int count, int selected, int y);
void ComposeMenu(const char* const* lines, int count, int selected, const char* status, const uint16_t* screen,
                 uint16_t* out);
