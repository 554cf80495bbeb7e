// Frame runners: one emulated frame, scanline by scanline. The generic runner
// serves every board without an interrupt counter of its own; each board
// family with one has a runner that clocks it at its own grain and places
// vertical blank and the sprite-0 hit its own way.
#pragma once

#include <cstdint>

using FrameRunner = void (*)();

// Cycle overshoot of the generic runner, carried from line to line.
extern int32_t lineCarry;

// The board runners' own carries. Most run on from frame to frame; those of
// MMC4 and mapper 33 start afresh at 0 in every frame.
extern int32_t mmc3LineCarry;
extern int32_t mmc5LineCarry;
extern int32_t mmc4LineCarry;
extern int32_t bandaiLineCarry;
extern int32_t jalecoLineCarry;
extern int32_t namcoLineCarry;
extern int32_t vrcLineCarry;
extern int32_t mapper33LineCarry;
extern int32_t sunsoftLineCarry;

void RunGenericFrame();
void RunMmc3Frame();      // 4
void RunMmc5Frame();      // 5
void RunMmc4Frame();      // 10
void RunBandaiFrame();    // 16, 17
void RunJalecoFrame();    // 18
void RunNamcoFrame();     // 19
void RunVrcFrame();       // 21, 23, 24, 25, 73, 85
void RunMapper33Frame();  // 33
void RunSunsoftFrame();   // 67, 69

// Clears the vertical-blank flag and the $2005 toggle.
void ClearVblank();
// Sets the sprite-0 hit at once when the query reports sprite 0 on the line.
void SpriteZeroAtLineStart();

// The runner the main loop calls for a mapper number.
FrameRunner FrameRunnerFor(int mapper);
