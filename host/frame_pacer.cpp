/*
 * Sleeps until deadlines counted from a start time, which moves to the present when the caller
 * falls too far behind.
 */
#include "host/frame_pacer.h"

#include <thread>

namespace {

constexpr auto Period = std::chrono::duration<double>(1.0 / FramePacer::FramesPerSecond);
constexpr int MaxFramesLate = 4;

}  // namespace

FramePacer::FramePacer() : start_(Clock::now()) {}

void FramePacer::Wait() {
    ++frames_;
    const auto due = start_ + std::chrono::duration_cast<Clock::duration>(Period * static_cast<double>(frames_));
    const auto now = Clock::now();
    // Up to four periods late, about 67 ms, the schedule stands and the sleep returns at once.
    if (now > due + std::chrono::duration_cast<Clock::duration>(Period * MaxFramesLate)) {
        start_ = now;
        frames_ = 0;
        return;
    }
    std::this_thread::sleep_until(due);
}
