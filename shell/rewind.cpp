/*
 * Records play as keyframes plus the inputs run between them, and goes back by loading a keyframe
 * and running those inputs again. Configure sets the limits and empties the history; Record and
 * StepBack do nothing until Restart has taken a first keyframe. Record adds a frame, has
 * CaptureKeyframe close a full segment, and lets Trim drop old ones. StepBack gets its keyframe
 * through Decode, drives the console with Replay and cuts off what followed. newest_ is the state
 * of segments_.back(), and bytes_ and frames_ have to follow each change to the deque.
 */
#include "shell/rewind.h"

#include <cstring>

namespace {

// States are kept only for this console: any tag does, the same each time.
constexpr uint32_t RewindTag = 0x52574E44;

// Seven bits a byte, lowest first, the top bit set while more follow: 300 goes out as $AC $02.
void PutCount(std::vector<uint8_t>& out, size_t n) {
    while (n >= 0x80) {
        out.push_back(static_cast<uint8_t>(n | 0x80));
        n >>= 7;
    }
    out.push_back(static_cast<uint8_t>(n));
}

// Reads what PutCount wrote and moves `at` past it. Input that ends early, or a ninth byte with
// its top bit still set, gives false.
bool GetCount(const std::vector<uint8_t>& in, size_t& at, size_t& n) {
    n = 0;
    for (int shift = 0; shift < 63; shift += 7) {
        if (at >= in.size()) return false;
        const uint8_t b = in[at++];
        n |= static_cast<size_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

inline uint64_t Word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

}  // namespace

// Runs of equal words cost a count; a lone equal word inside changed ones
// stays in the literal run, which is cheaper than ending it.
void RewindBuffer::EncodeDifference(const uint8_t* from, const uint8_t* to, size_t size, std::vector<uint8_t>& out) {
    out.clear();
    const size_t words = size / 8;
    size_t i = 0;
    while (i < words) {
        size_t same = 0;
        // Most of a state stays as it was: equal stretches go by 64 bytes at a time.
        while (i + same + 8 <= words && std::memcmp(from + 8 * (i + same), to + 8 * (i + same), 64) == 0) same += 8;
        while (i + same < words && Word(from + 8 * (i + same)) == Word(to + 8 * (i + same))) ++same;
        i += same;
        size_t changed = 0;
        // The run goes on over one equal word if the next one differs. Words equal, changed,
        // equal, changed, equal, equal give counts 1 and 3 with three words, then 2 and 0 with
        // none.
        while (i + changed < words) {
            if (Word(from + 8 * (i + changed)) != Word(to + 8 * (i + changed))) {
                ++changed;
                continue;
            }
            if (i + changed + 1 < words && Word(from + 8 * (i + changed + 1)) != Word(to + 8 * (i + changed + 1))) {
                changed += 2;
                continue;
            }
            break;
        }
        PutCount(out, same);
        PutCount(out, changed);
        for (size_t k = 0; k < changed; ++k) {
            const uint64_t x = Word(from + 8 * (i + k)) ^ Word(to + 8 * (i + k));
            const size_t at = out.size();
            out.resize(at + 8);
            std::memcpy(out.data() + at, &x, 8);
        }
        i += changed;
    }
    for (size_t b = words * 8; b < size; ++b) out.push_back(from[b] ^ to[b]);
}

bool RewindBuffer::ApplyDifference(const std::vector<uint8_t>& d, uint8_t* state, size_t size) {
    const size_t words = size / 8;
    size_t at = 0, i = 0;
    const size_t tail = size - words * 8;
    while (i < words) {
        size_t same = 0, changed = 0;
        if (!GetCount(d, at, same) || !GetCount(d, at, changed)) return false;
        // Each test relies on the one before it, so the subtractions cannot wrap and the run stays
        // inside both buffers.
        if (same > words - i || changed > words - i - same || changed > (d.size() - at) / 8) return false;
        i += same;
        for (size_t k = 0; k < changed; ++k, ++i, at += 8) {
            const uint64_t x = Word(state + 8 * i) ^ Word(d.data() + at);
            std::memcpy(state + 8 * i, &x, 8);
        }
    }
    if (d.size() - at != tail) return false;
    for (size_t b = 0; b < tail; ++b) state[words * 8 + b] ^= d[at + b];
    return true;
}

void RewindBuffer::Configure(int seconds, size_t maxBytes) {
    // The console's 60.0988 frames a second, rounded up.
    maxFrames_ = seconds > 0 ? static_cast<int64_t>(seconds) * 61 : 0;
    maxBytes_ = maxBytes;
    segments_.clear();
    newest_.clear();
    cursorIndex_ = SIZE_MAX;
    bytes_ = 0;
    frames_ = 0;
}

void RewindBuffer::Restart(Console& c) {
    segments_.clear();
    newest_.clear();
    cursorIndex_ = SIZE_MAX;
    bytes_ = 0;
    frames_ = 0;
    if (!Enabled()) return;
    stateSize_ = ConsoleStateSize(c);
    if (stateSize_ == 0) return;
    newest_.resize(stateSize_);
    if (!SaveConsoleState(c, newest_.data(), stateSize_, RewindTag)) {
        newest_.clear();
        return;
    }
    segments_.emplace_back();
    bytes_ = stateSize_;
}

bool RewindBuffer::CaptureKeyframe(Console& c) {
    scratch_.resize(stateSize_);
    if (!SaveConsoleState(c, scratch_.data(), stateSize_, RewindTag)) return false;
    // The newest keyframe so far becomes its difference from this one.
    Segment& last = segments_.back();
    // Coded from the new state to the old one, because Decode walks from newer to older. newest_
    // must still be the old keyframe here, so the swap comes after.
    EncodeDifference(scratch_.data(), newest_.data(), stateSize_, last.difference);
    bytes_ += last.difference.size();
    newest_.swap(scratch_);
    if (cursorIndex_ == segments_.size() - 1) cursorIndex_ = SIZE_MAX;  // it held the old newest
    segments_.emplace_back();
    return true;
}

size_t RewindBuffer::SegmentBytes(const Segment& s) const {
    return s.difference.size() + s.frames.size() * sizeof(FrameInput);
}

void RewindBuffer::Trim() {
    // Whole segments go, oldest first; the last one stays even over the byte limit, as newest_ is
    // its state. Ten seconds allow 610 frames: at 627 a segment of 16 goes and 611 remain.
    while (segments_.size() > 1 && (frames_ > maxFrames_ + KeyframeInterval || bytes_ > maxBytes_)) {
        bytes_ -= SegmentBytes(segments_.front());
        frames_ -= static_cast<int64_t>(segments_.front().frames.size());
        segments_.pop_front();
        if (cursorIndex_ != SIZE_MAX) cursorIndex_ = cursorIndex_ == 0 ? SIZE_MAX : cursorIndex_ - 1;
    }
}

void RewindBuffer::Record(Console& c, const ConsoleInput& input, bool reset) {
    if (!Enabled() || segments_.empty()) return;
    segments_.back().frames.push_back({input, reset});
    bytes_ += sizeof(FrameInput);
    ++frames_;
    // The keyframe is the console as it stands now, so a reset must have reached it before Record
    // is called: a replay from that keyframe does not repeat it. A failed capture starts the
    // history afresh.
    if (segments_.back().frames.size() >= static_cast<size_t>(KeyframeInterval) && !CaptureKeyframe(c)) {
        Restart(c);
        return;
    }
    Trim();
}

int64_t RewindBuffer::FramesKept() const { return frames_; }

bool RewindBuffer::Decode(size_t index) {
    const size_t last = segments_.size() - 1;
    if (cursorIndex_ == index) return true;
    if (cursorIndex_ == index + 1) {
        if (!ApplyDifference(segments_[index].difference, cursor_.data(), stateSize_)) return false;
        cursorIndex_ = index;
        return true;
    }
    cursor_ = newest_;
    // Undoes differences from the newest down: with last 5 and index 3, those of 4 and then 3. For
    // the last index the copy alone is enough.
    for (size_t i = last; i-- > index;) {
        if (!ApplyDifference(segments_[i].difference, cursor_.data(), stateSize_)) {
            cursorIndex_ = SIZE_MAX;
            return false;
        }
    }
    cursorIndex_ = index;
    return true;
}

void RewindBuffer::Replay(Console& c, const std::vector<FrameInput>& frames, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        SetConsoleInput(c, frames[i].input);
        // Sound stays silent while rewinding; only the wanted frame is drawn.
        RunConsoleFrame(c, FrameOptions{.draw = i + 1 == count, .sound = false});
        if (frames[i].reset) ResetConsole(c);
    }
}

bool RewindBuffer::StepBack(Console& c) {
    if (!Enabled() || segments_.empty() || frames_ == 0) return false;
    // The wanted frame: `k` frames after keyframe `s`.
    size_t s = segments_.size() - 1;
    size_t k = segments_[s].frames.size();
    // An empty last segment means a keyframe was just taken; with frames_ above zero there is an
    // earlier segment that has frames.
    if (k == 0) {
        --s;
        k = segments_[s].frames.size();
    }
    // With five frames after the keyframe, k becomes 4 and four are replayed. With one, k becomes
    // 0 and the whole earlier segment is run, which ends at keyframe `s` with a picture.
    --k;
    // A keyframe alone has no picture: the frame before it is replayed too.
    const bool fromEarlier = k == 0 && s > 0;
    const size_t start = fromEarlier ? s - 1 : s;
    const size_t count = fromEarlier ? segments_[start].frames.size() : k;
    const uint8_t* state = newest_.data();
    if (start != segments_.size() - 1) {
        if (!Decode(start)) return false;
        state = cursor_.data();
    }
    if (!LoadConsoleState(c, state, stateSize_, RewindTag, nullptr)) return false;
    Replay(c, segments_[start].frames, count);

    // What came after the wanted frame is gone; keyframe `s` is the newest.
    if (s != segments_.size() - 1) {
        // If the replay began at `s` itself, cursor_ still holds it and this returns at once.
        if (!Decode(s)) return false;
        newest_ = cursor_;
    }
    segments_.resize(s + 1);
    // The newest segment carries no difference, and its frames now end where the console stands,
    // so Record can carry on from here.
    segments_[s].difference.clear();
    segments_[s].frames.resize(k);
    cursorIndex_ = SIZE_MAX;
    bytes_ = stateSize_;
    frames_ = 0;
    for (const Segment& seg : segments_) {
        bytes_ += SegmentBytes(seg);
        frames_ += static_cast<int64_t>(seg.frames.size());
    }
    return true;
}
