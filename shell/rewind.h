// Rewind: the last seconds of play kept so that the game can run backwards.
// A whole-machine state is kept every KeyframeInterval frames with the input
// of every frame in between; a step back loads the keyframe before the
// wanted frame and runs the recorded frames up to it, so every frame comes
// back exactly. Only the newest keyframe is held whole; each older one is
// the difference from the next newer one (exclusive or, zero runs skipped),
// so the oldest can be dropped at any time and a step back through them
// undoes one difference at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "console/console.h"

class RewindBuffer {
public:
    static constexpr int KeyframeInterval = 16;
    static constexpr size_t DefaultBytes = 64u << 20;

    // Keeps `seconds` of frames (0: off) in at most `maxBytes`.
    void Configure(int seconds, size_t maxBytes = DefaultBytes);
    bool Enabled() const { return maxFrames_ > 0; }
    // Forgets everything and starts from the console's state now: at power-on
    // and after anything the frames cannot replay (a snapshot loaded, another
    // game).
    void Restart(Console& c);
    // After each emulated frame: the input it ran with and whether the
    // reset button went down after it (as the main loop does).
    void Record(Console& c, const ConsoleInput& input, bool reset);
    // The console one frame back, with that frame's picture drawn; what was
    // recorded after it is forgotten. False when nothing older is kept.
    bool StepBack(Console& c);

    int64_t FramesKept() const;  // frames that can be stepped back
    size_t BytesKept() const { return bytes_; }

    // The differences' coding, for tests: `to` from `from` (equal sizes),
    // and applied back.
    static void EncodeDifference(const uint8_t* from, const uint8_t* to, size_t size, std::vector<uint8_t>& out);
    static bool ApplyDifference(const std::vector<uint8_t>& difference, uint8_t* state, size_t size);

private:
    struct FrameInput {
        ConsoleInput input;
        bool reset;
    };
    struct Segment {
        std::vector<uint8_t> difference;  // this keyframe from the next newer one; empty for the newest
        std::vector<FrameInput> frames;   // the frames run after this keyframe
    };

    bool CaptureKeyframe(Console& c);
    void Trim();
    size_t SegmentBytes(const Segment& s) const;
    // The keyframe of segment `index`, whole, in cursor_.
    bool Decode(size_t index);
    void Replay(Console& c, const std::vector<FrameInput>& frames, size_t count);

    int64_t maxFrames_ = 0;
    size_t maxBytes_ = DefaultBytes;
    size_t stateSize_ = 0;
    std::deque<Segment> segments_;
    std::vector<uint8_t> newest_;  // the newest keyframe, whole
    std::vector<uint8_t> cursor_;  // a decoded older keyframe
    size_t cursorIndex_ = SIZE_MAX;
    std::vector<uint8_t> scratch_;
    size_t bytes_ = 0;
    int64_t frames_ = 0;
};
