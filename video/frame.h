// Frame runners: one emulated frame, scanline by scanline. The generic runner
// (video/frame.cpp) serves every board without an interrupt counter of its
// own; each board family with one has a runner, in its family file in
// mappers/, that clocks it at its own grain and places vertical blank and the
// sprite-0 hit its own way. Only the generic runner draws lines 0-7 and
// 232-239 in full; the board runners leave them undrawn (MMC4: background
// only) and set the sprite-0 hit at the start of a line rather than timing it
// inside (MMC4 excepted).
#pragma once

#include <cstdint>

struct Console;

using FrameRunner = void (*)(Console&);

// Each runner's cycle overshoot, carried from line to line. Most run on from
// frame to frame; those of MMC4 and mapper 33 start afresh in every frame.
struct LineCarryRecord {
    int32_t generic;
    int32_t mmc3;
    int32_t mmc5;
    int32_t mmc4;
    int32_t bandai;
    int32_t jaleco;
    int32_t namco;
    int32_t vrc;
    int32_t mapper33;
    int32_t sunsoft;
    int32_t rambo1;
    int32_t mapper48;
};


void RunGenericFrame(Console& c);
void RunMmc3Frame(Console& c);      // 4
void RunMmc5Frame(Console& c);      // 5
void RunMmc4Frame(Console& c);      // 10
void RunBandaiFrame(Console& c);    // 16, 17
void RunJalecoFrame(Console& c);    // 18
void RunNamcoFrame(Console& c);     // 19
void RunVrcFrame(Console& c);       // 21, 23, 24, 25, 73, 85
void RunMapper33Frame(Console& c);  // 33
void RunMapper48Frame(Console& c);  // 48
void RunRambo1Frame(Console& c);    // 64
void RunSunsoftFrame(Console& c);   // 67, 69

// Clears the vertical-blank flag and the $2005 toggle.
void ClearVblank(Console& c);
// Sets the sprite-0 hit at once when the query reports sprite 0 on the line.
void SpriteZeroAtLineStart(Console& c);

// The runner of a mapper number's board.
FrameRunner FrameRunnerFor(int mapper);
