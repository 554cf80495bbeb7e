// Drawing one scanline: background, sprites, and the line's conversion to
// host colours.
#pragma once

// Draws the current scanline completely and moves the display row on.
void DrawPictureLine();
// The background pass of the current scanline into its LineBuffer row.
void RenderBackgroundLine();
// Runs SpriteZeroProbe, then draws every sprite of the current scanline.
void RenderSpriteLine();
// Sets renderLine and works out whether sprite 0 meets background here.
void SpriteZeroProbe();
// Sets renderLine and returns the last probe's result.
bool QuerySpriteZero();

// Whether the last probe found sprite 0 over background on its line; kept
// until the next probe.
extern bool spriteZeroOnLine;
