// Frame runners: one emulated frame, scanline by scanline.
#pragma once

#include <cstdint>

using FrameRunner = void (*)();

// Cycle overshoot of the generic runner, carried from line to line.
extern int32_t lineCarry;

void RunGenericFrame();
// Clears the vertical-blank flag and the $2005 toggle.
void ClearVblank();
// Sets the sprite-0 hit at once when the query reports sprite 0 on the line.
void SpriteZeroAtLineStart();

// The runner the main loop calls for a mapper number.
FrameRunner FrameRunnerFor(int mapper);
