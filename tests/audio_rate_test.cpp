// The sound device's rate control against a simulated device whose clock
// runs fast or slow: an hour of frames must neither starve nor overflow the
// queue, and the resampled sound must stay the sound.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "host/audio_rate.h"

namespace {

struct Outcome {
    int starvedPulls = 0;  // device pulls that found too little queued
    int largestQueue = 0;
    int smallestQueue = 1 << 30;
};

// Frames come at the console's rate; the device pulls 512 samples at a time
// at 44100 x (1 + drift) per second of the same clock. The queue starts
// primed with the target's worth of silence, as the backend does.
Outcome Simulate(double drift, double framesPerSecond, int frames) {
    AudioRateRecord rate;
    AudioRateReset(rate);
    std::vector<int16_t> block(734, 0), out(ResampledCapacity(734));
    long queued = AudioQueueTarget;
    const double pullPeriod = 512.0 / (44100.0 * (1.0 + drift));
    double nextPull = pullPeriod;
    double produced = 0;  // mixed samples, with the mixer's own fraction
    Outcome o;
    for (int f = 1; f <= frames; ++f) {
        const double now = f / framesPerSecond;
        while (nextPull <= now) {
            if (queued < 512) ++o.starvedPulls;
            queued = std::max(0L, queued - 512);
            nextPull += pullPeriod;
        }
        const double due = f * 44100.0 / 60.0988;
        const int count = static_cast<int>(due - produced);
        produced += count;
        o.smallestQueue = std::min<int>(o.smallestQueue, static_cast<int>(queued));
        queued += AudioRateProcess(rate, block.data(), count, static_cast<int>(queued), out.data());
        o.largestQueue = std::max<int>(o.largestQueue, static_cast<int>(queued));
    }
    return o;
}

TEST(AudioRate, AnHourOfADeviceRunningFastOrSlowNeitherStarvesNorOverflows) {
    constexpr int HourOfFrames = 60 * 60 * 60;
    for (double drift : {-0.005, 0.0, 0.005}) {
        SCOPED_TRACE(drift);
        const Outcome o = Simulate(drift, 60.0988, HourOfFrames);
        EXPECT_EQ(o.starvedPulls, 0);
        // Within about six frames of sound: the backend's hard cap is not reached.
        EXPECT_LT(o.largestQueue, 6 * 735);
        EXPECT_GT(o.smallestQueue, 0);
    }
}

TEST(AudioRate, FramesPacedByA60HzDisplayAreAbsorbedToo) {
    const Outcome o = Simulate(0.0, 60.0, 60 * 60 * 60);
    EXPECT_EQ(o.starvedPulls, 0);
    EXPECT_LT(o.largestQueue, 6 * 735);
}

TEST(AudioRate, ResamplingKeepsPitchAndLevelAndJoinsBlocksSmoothly) {
    AudioRateRecord rate;
    AudioRateReset(rate);
    // A 441 Hz sine in frame-sized blocks, the queue held well above target
    // so the rate sits at its limit.
    std::vector<int16_t> all;
    std::vector<int16_t> out(ResampledCapacity(735));
    int n = 0;
    for (int f = 0; f < 120; ++f) {
        std::vector<int16_t> block(735);
        for (int16_t& s : block) s = static_cast<int16_t>(std::lrint(10000 * std::sin(2 * M_PI * 441 * n++ / 44100.0)));
        const int w = AudioRateProcess(rate, block.data(), 735, 4 * AudioQueueTarget, out.data());
        all.insert(all.end(), out.begin(), out.begin() + w);
    }
    EXPECT_NEAR(rate.ratio, 1.0 - AudioRateLimit, 1e-9);
    EXPECT_NEAR(static_cast<double>(all.size()), 120 * 735 * (1.0 - AudioRateLimit), 300);
    int largest = 0, crossings = 0;
    for (size_t i = 1; i < all.size(); ++i) {
        largest = std::max(largest, std::abs(all[i] - all[i - 1]));
        crossings += all[i - 1] < 0 && all[i] >= 0;
    }
    // A 441 Hz sine of 10000 moves at most 2 pi 441 x 10000 / 44100 = 628
    // per sample; nothing jumps at the block joins.
    EXPECT_LE(largest, 640);
    // Played 0.5 % short, the same cycles sound 0.5 % higher.
    EXPECT_NEAR(crossings * 44100.0 / all.size(), 441 / (1.0 - AudioRateLimit), 3);
}

}  // namespace
