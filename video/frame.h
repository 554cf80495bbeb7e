// Frame runners: one emulated frame, scanline by scanline. The generic runner
// serves every board without an interrupt counter of its own; each board
// family with one has a runner that clocks it at its own grain and places
// vertical blank and the sprite-0 hit its own way.
#pragma once

#include <cstdint>

using FrameRunner = void (*)();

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
};

extern LineCarryRecord LineCarry;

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

// The runner of a mapper number's board.
FrameRunner FrameRunnerFor(int mapper);
