// Keeps the program at the console's frame rate whatever the monitor does:
// each frame is due at start + n x period, so rounding never accumulates.
#pragma once

#include <chrono>
#include <cstdint>

class FramePacer {
public:
    // 60.0988 frames per second: 262 lines of 114 CPU cycles at 1.789773 MHz.
    static constexpr double FramesPerSecond = 60.0988;

    FramePacer();
    // Sleeps until the next frame is due. After a long stall (more than a few
    // frames late) the schedule restarts from now instead of racing to catch up.
    void Wait();

private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start_;
    int64_t frames_ = 0;
};
