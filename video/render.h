// Drawing one scanline: background, sprites, and the line's conversion to
// host colours.
#pragma once

struct Console;

// Draws the current scanline completely and moves the display row on.
void DrawPictureLine(Console& c);
// The background pass of the current scanline into its LineBuffer row.
void RenderBackgroundLine(Console& c);
// Runs SpriteZeroProbe, then draws every sprite of the current scanline.
void RenderSpriteLine(Console& c);
// Sets renderLine and works out whether sprite 0 meets background here.
void SpriteZeroProbe(Console& c);
// Sets renderLine and returns the last probe's result.
bool QuerySpriteZero(Console& c);

// Whether the last probe found sprite 0 over background on its line; kept
// until the next probe.
