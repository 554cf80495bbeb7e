// The mixer's own state: the samples it holds, the voices that play them,
// the tails still fading out and the output stage.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/audio_library.h"

struct LibrarySample {
    const SampleDescriptor* owner;
    std::unique_ptr<int8_t[]> bytes;    // length + 1; the last is a zero guard
    std::unique_ptr<int32_t[]> prefix;  // length + 1; prefix[i] = bytes[0] + ... + bytes[i - 1]
    // prefix[0] to prefix[ready] hold their sums; the rest are filled in as
    // the mixer reaches them. A sample restarted every frame is mostly never
    // played to its end.
    mutable uint32_t ready;
    // bytes[0] to bytes[filled - 1] are there; a delta-modulation sample
    // decodes the rest from `packed` (8 bytes each) as the mixer reaches them.
    mutable uint32_t filled;
    std::unique_ptr<uint8_t[]> packed;
    uint32_t packedCapacity;
    bool vectorDecoder;
    uint32_t length;
    uint32_t capacity;  // bytes and sums the buffers hold, at least length + 1
    bool looping;
};

// One sound being played: a voice's current sample, or the fading tail of
// what a voice played before it was halted or switched.
struct Playback {
    const LibrarySample* sample;
    uint64_t position;  // source samples, 32 fractional bits
    uint64_t step;      // source samples per output sample, 32 fractional bits
    int32_t gain;       // level x GainUnit at the start of the next block
    int32_t target;     // where the ramp is heading
    int32_t rampLeft;   // samples until it gets there
};

struct Voice {
    bool allocated;
    bool playing;
    int32_t level;  // 0-64 as last set
    Playback now;
};

// Tails of halted or switched voices, fading out over one ramp.
constexpr int MaxTails = 2 * MaxLibraryVoices;
constexpr int MaxSpares = 4;

struct MixerRecord {
    bool outputOpen;
    int32_t reservedVoices;
    Voice voices[MaxLibraryVoices];
    Playback tails[MaxTails];
    int tailCount;
    // High-pass state: the last input and output.
    double highPassIn;
    double highPassOut;
    // Emulated frames produce AudioSampleRate x 10000 / FrameRateTimes10000
    // samples each; what is left over of a sample is carried, so there is no drift.
    int64_t frameRemainder;
    int32_t accumulator[MaxSamplesPerFrame];
    int32_t means[MaxSamplesPerFrame];
    int16_t output[MaxSamplesPerFrame];
    std::vector<std::unique_ptr<LibrarySample>> samples;  // handle - 1 indexes it
    // Freed samples that a fading tail still plays; released once it is done.
    std::vector<std::unique_ptr<LibrarySample>> retired;
    // Samples done with, kept for their buffers: games restart a sample every
    // frame, and a new 32 KB sample with its 128 KB of sums each time would
    // cost the allocator and the kernel more than the mixing.
    std::unique_ptr<LibrarySample> spares[MaxSpares];
};

