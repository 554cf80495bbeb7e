// Keeps a sound device's queue at a small target fill whatever the two
// clocks do: the emulator makes 44100 samples per emulated second, the
// device plays 44100 of its own, and the display may pace the frames at its
// refresh rather than at the console's 60.0988 Hz. Each mixed block is
// resampled by up to half a per cent, a little faster while the queue is
// above its target and a little slower below it, so the queue neither runs
// dry nor overflows over hours.
#pragma once

#include <cstdint>

// The queue's target: two and a half frames of sound, about 42 ms.
constexpr int AudioQueueTarget = 1837;
// Resampling never strays further than this from 1.
constexpr double AudioRateLimit = 0.005;
// The most samples one resampled block of `count` can hold.
constexpr int ResampledCapacity(int count) { return count + count / 100 + 2; }

struct AudioRateRecord {
    double fill;      // smoothed queue fill, samples
    double ratio;     // output samples per input sample
    double position;  // where the next output sample falls, from the previous block's last sample
    int16_t last;     // the previous block's last sample
};

void AudioRateReset(AudioRateRecord& rate);
// Resamples one mixed block for a queue now holding `queued` samples into
// `out` (at least ResampledCapacity(count) samples); returns how many it
// wrote.
int AudioRateProcess(AudioRateRecord& rate, const int16_t* in, int count, int queued, int16_t* out);
