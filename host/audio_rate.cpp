#include "host/audio_rate.h"

#include <algorithm>
#include <cmath>

namespace {

// How fast the smoothed fill follows the measured one: about 20 frames.
constexpr double FillSmoothing = 0.05;
// A fill off by half the target asks for the whole correction.
constexpr double Gain = AudioRateLimit / 0.5;

}  // namespace

void AudioRateReset(AudioRateRecord& rate) {
    rate.fill = AudioQueueTarget;
    rate.ratio = 1.0;
    rate.position = 1.0;
    rate.last = 0;
}

int AudioRateProcess(AudioRateRecord& rate, const int16_t* in, int count, int queued, int16_t* out) {
    if (count <= 0) return 0;
    rate.fill += FillSmoothing * (queued - rate.fill);
    const double error = (rate.fill - AudioQueueTarget) / AudioQueueTarget;
    rate.ratio = 1.0 - std::clamp(Gain * error, -AudioRateLimit, AudioRateLimit);

    // Linear interpolation over the block, the previous block's last sample
    // standing at index -1; the read position runs on across blocks.
    const double step = 1.0 / rate.ratio;
    const int capacity = ResampledCapacity(count);
    double t = rate.position - 1.0;
    int written = 0;
    while (t <= count - 1 && written < capacity) {
        const int i = static_cast<int>(std::floor(t));
        const double f = t - i;
        const double a = i < 0 ? rate.last : in[i];
        const double b = in[std::min(i + 1, count - 1)];
        out[written++] = static_cast<int16_t>(std::lrint(a + (b - a) * f));
        t += step;
    }
    rate.position = t - (count - 1);
    rate.last = in[count - 1];
    return written;
}
