// Turbo buttons: held, they press and let go in turn, `rate` presses a
// second at the console's frame rate, starting pressed.
#pragma once

#include <cstdint>


constexpr int MinTurboRate = 1;
constexpr int MaxTurboRate = 30;  // pressed one frame, released the next

// Whether a turbo button held for `frames` frames (0: the frame it went
// down) presses its button in this one.
constexpr bool TurboPressed(int64_t frames, int rate) {
    if (rate < MinTurboRate) rate = MinTurboRate;
    if (rate > MaxTurboRate) rate = MaxTurboRate;
    // Half periods passed, a half period being 30 / rate frames: the
    // console's 60.0988 frames a second taken as 60, so that 30 a second
    // is exactly every other frame.
    return (frames * rate / 30) % 2 == 0;
}
