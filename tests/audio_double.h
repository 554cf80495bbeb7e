// A recording stand-in for the audio library: every call the per-frame
// sound code makes, with its voice (as an index 0-8), value and sample, and
// sample storage so the sound code can fill and load its samples.
// Install with `AudioLibrary = audio_double::RecordingLibrary`.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <vector>

#include "sound/audio_library.h"
#include "sound/channel_state.h"

namespace audio_double {

enum class Op { Startup, Open, Reserve, NewVoice, NewSample, Load, Free, Play, Halt, Rate, Level, Idle, Mix,
                FreeVoice, Release, Close };

struct Call {
    Op op;
    int voice;  // index 0-8, -1 for none
    int32_t value;
    const SampleDescriptor* sample;
    bool operator==(const Call&) const = default;
    friend void PrintTo(const Call& c, std::ostream* os) {
        *os << "{op " << static_cast<int>(c.op) << ", voice " << c.voice << ", " << c.value << "}";
    }
};

// Handles are deliberately not the voice indexes.
constexpr VoiceHandle FirstHandle = 100;

struct Recorder {
    std::vector<Call> calls;
    bool busy[9] = {};  // what IsVoiceIdle reports, inverted
    std::map<const SampleDescriptor*, std::vector<int8_t>> storage;  // the bytes handed to `data`
    std::map<const SampleDescriptor*, std::vector<int8_t>> loaded;   // as taken by LoadSampleBytes
    int voicesMade = 0;
    OutputDescriptor output{};
};

inline Recorder Rec;

inline int IndexOf(VoiceHandle v) { return (v >= FirstHandle && v < FirstHandle + 9) ? v - FirstHandle : -1; }
// A call on a handle the library never gave out fails the test.
inline bool& Busy(VoiceHandle v) {
    static bool stray;
    const int i = IndexOf(v);
    EXPECT_GE(i, 0) << "voice handle " << v;
    return i >= 0 ? Rec.busy[i] : stray;
}
inline void Record(Op op, VoiceHandle v = -1, int32_t value = 0, const SampleDescriptor* s = nullptr) {
    Rec.calls.push_back({op, v < 0 ? -1 : IndexOf(v), value, s});
}

inline const AudioLibraryTable RecordingLibrary = {
    [](Console&) { Record(Op::Startup); return int32_t{0}; },
    [](Console&, const OutputDescriptor* o) { Rec.output = *o; Record(Op::Open); return int32_t{0}; },
    [](Console&, int32_t n) { Record(Op::Reserve, -1, n); return int32_t{0}; },
    [](Console&, VoiceHandle* slot) { *slot = FirstHandle + Rec.voicesMade++; Record(Op::NewVoice, *slot); return int32_t{0}; },
    [](Console&, SampleDescriptor* d) {
        auto& bytes = Rec.storage[d];
        bytes.assign(d->length, 0);
        d->data = bytes.data();
        Record(Op::NewSample, -1, static_cast<int32_t>(d->length), d);
        return int32_t{0};
    },
    [](Console&, SampleDescriptor* d, uint32_t offset, uint32_t count) {
        Rec.loaded[d] = std::vector<int8_t>(d->data + offset, d->data + offset + count);
        Record(Op::Load, -1, static_cast<int32_t>(count), d);
        return int32_t{0};
    },
    [](Console&, SampleDescriptor* d) { Rec.storage.erase(d); Record(Op::Free, -1, 0, d); return int32_t{0}; },
    [](Console&, VoiceHandle v, SampleDescriptor* d) { Busy(v) = true; Record(Op::Play, v, 0, d); return int32_t{0}; },
    [](Console&, VoiceHandle v) { Busy(v) = false; Record(Op::Halt, v); return int32_t{0}; },
    [](Console&, VoiceHandle v, int32_t rate) { Record(Op::Rate, v, rate); return int32_t{0}; },
    [](Console&, VoiceHandle v, int32_t level) { Record(Op::Level, v, level); return int32_t{0}; },
    [](Console&, VoiceHandle v, int32_t* idle) { *idle = !Busy(v); Record(Op::Idle, v, *idle); return int32_t{0}; },
    [](Console&) { Record(Op::Mix); return int32_t{0}; },
    [](Console&, VoiceHandle v) { Record(Op::FreeVoice, v); return int32_t{0}; },
    [](Console&) { Record(Op::Release); return int32_t{0}; },
    [](Console&) { Record(Op::Close); return int32_t{0}; },
    // Decoded whole at once, and recorded as a load of the whole sample.
    [](Console&, SampleDescriptor* d, const uint8_t* packed, uint32_t count) {
        DecodeDpcmPlain(packed, static_cast<int>(count), d->data);
        Rec.loaded[d] = std::vector<int8_t>(d->data, d->data + d->length);
        Record(Op::Load, -1, static_cast<int32_t>(d->length), d);
        return int32_t{0};
    },
    [](Console&, SampleDescriptor*) { return int32_t{0}; },
};

}  // namespace audio_double
