// The mixer. Each voice steps through its sample in 32.32 fixed point and
// every output sample is the mean of the sample's zero-order-hold signal
// over a window as wide as the step, but at least one source sample: below
// one source sample per output sample that is linear interpolation, above it
// a box filter, so the pulse and noise waves played at megahertz rates do
// not alias into harsh tones. The mean comes from prefix sums of the sample
// bytes, one division per voice and output sample whatever the step.
#include "sound/audio_library.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "sound/audio_sink.h"
#include "sound/fixed_divisor.h"

namespace {

constexpr int FractionBits = 32;
constexpr uint64_t OneSample = uint64_t{1} << FractionBits;
constexpr uint64_t FractionMask = OneSample - 1;

// Keeps the prefix sums and their fixed-point products well inside 64 bits.
constexpr uint32_t MaxSampleLength = 1u << 20;

// Nine voices of full level at full swing stay below 32768 after this gain:
// 9 x 128 x 256 x 64 x 7 / 4096 = 32256.
constexpr int32_t OutputGainNumerator = 7;
constexpr int OutputGainShift = 12;

struct LibrarySample {
    const SampleDescriptor* owner;
    std::unique_ptr<int8_t[]> bytes;    // length + 1; the last is a zero guard
    std::unique_ptr<int32_t[]> prefix;  // length + 1; prefix[i] = bytes[0] + ... + bytes[i - 1]
    // prefix[0] to prefix[ready] hold their sums; the rest are filled in as
    // the mixer reaches them. A sample restarted every frame is mostly never
    // played to its end.
    mutable uint32_t ready;
    uint32_t length;
    bool looping;
};

struct Voice {
    bool allocated;
    bool playing;
    const LibrarySample* sample;
    uint64_t position;  // source samples, 32 fractional bits
    uint64_t step;      // source samples per output sample, 32 fractional bits
    int32_t level;      // 0-64
};

struct MixerRecord {
    bool outputOpen;
    int32_t reservedVoices;
    Voice voices[MaxLibraryVoices];
    // Emulated frames produce AudioSampleRate x 10000 / FrameRateTimes10000
    // samples each; what is left over of a sample is carried, so there is no drift.
    int64_t frameRemainder;
    int32_t accumulator[MaxSamplesPerFrame];
    int16_t output[MaxSamplesPerFrame];
};

MixerRecord Mixer;
std::vector<std::unique_ptr<LibrarySample>> Samples;  // handle - 1 indexes it

LibrarySample* Lookup(const SampleDescriptor* d) {
    if (d == nullptr || d->handle == 0 || d->handle > Samples.size()) return nullptr;
    LibrarySample* s = Samples[d->handle - 1].get();
    return (s != nullptr && s->owner == d) ? s : nullptr;
}

Voice* VoiceOf(VoiceHandle v) {
    if (v < 0 || v >= MaxLibraryVoices || !Mixer.voices[v].allocated) return nullptr;
    return &Mixer.voices[v];
}

// Fills in the prefix sums up to prefix[last].
void SumUpTo(const LibrarySample& s, uint32_t last) {
    for (uint32_t i = s.ready; i < last; ++i) s.prefix[i + 1] = s.prefix[i] + s.bytes[i];
    if (last > s.ready) s.ready = last;
}

// The integral of the held sample from its start up to position x.
inline int64_t Area(const LibrarySample& s, uint64_t x) {
    const uint64_t i = x >> FractionBits;
    return (static_cast<int64_t>(s.prefix[i]) << FractionBits) +
           static_cast<int64_t>(s.bytes[i]) * static_cast<int64_t>(x & FractionMask);
}

// Means come out in 1/256 of a sample step: -32768 to 32512.
void MixLooping(Voice& v, int32_t* out, int count) {
    const LibrarySample& s = *v.sample;
    SumUpTo(s, s.length);
    const uint64_t end = uint64_t{s.length} << FractionBits;
    const int64_t loopArea = static_cast<int64_t>(s.prefix[s.length]) << FractionBits;
    const uint64_t window = std::max(v.step, OneSample);
    const uint64_t stepInLoop = v.step % end;
    uint64_t a = v.position;
    if (v.level == 0) {
        v.position = (a + (static_cast<uint64_t>(count) * stepInLoop) % end) % end;
        return;
    }
    const int64_t wholeLoops = static_cast<int64_t>(window / end) * loopArea;
    const uint64_t windowInLoop = window % end;
    const FixedDivisor divisor(static_cast<int64_t>(window >> 8));
    const int32_t level = v.level;
    for (int k = 0; k < count; ++k) {
        uint64_t b = a + windowInLoop;
        const bool wraps = b >= end;
        b -= wraps ? end : 0;
        const int64_t area = wholeLoops + (wraps ? loopArea : 0) + Area(s, b) - Area(s, a);
        out[k] += static_cast<int32_t>(divisor.Divide(area)) * level;
        a += stepInLoop;
        a -= (a >= end) ? end : 0;
    }
    v.position = a;
}

void MixOneShot(Voice& v, int32_t* out, int count) {
    const LibrarySample& s = *v.sample;
    const uint64_t end = uint64_t{s.length} << FractionBits;
    uint64_t a = v.position;
    if (v.level != 0) {
        const uint64_t window = std::max(v.step, OneSample);
        // The furthest position this call reads.
        const uint64_t furthest = std::min(a + static_cast<uint64_t>(count) * v.step + window, end);
        SumUpTo(s, static_cast<uint32_t>(furthest >> FractionBits));
        const FixedDivisor divisor(static_cast<int64_t>(window >> 8));
        const int32_t level = v.level;
        // Past the end the sample counts as silence, so the last window fades out.
        for (int k = 0; k < count && a < end; ++k) {
            const uint64_t b = std::min(a + window, end);
            out[k] += static_cast<int32_t>(divisor.Divide(Area(s, b) - Area(s, a))) * level;
            a += v.step;
        }
    } else {
        a += static_cast<uint64_t>(count) * v.step;
    }
    v.position = std::min(a, end);
    if (a >= end) v.playing = false;
}

}  // namespace

int32_t LibraryStartup() {
    for (Voice& v : Mixer.voices) v = Voice{};
    Mixer.reservedVoices = 0;
    Mixer.outputOpen = false;
    Mixer.frameRemainder = 0;
    return 0;
}

int32_t OpenOutput(const OutputDescriptor* output) {
    if (output == nullptr || output->sampleRate != AudioSampleRate) return 1;
    Mixer.outputOpen = true;
    return 0;
}

int32_t ReserveVoices(int32_t count) {
    Mixer.reservedVoices = std::clamp(count, 0, MaxLibraryVoices);
    return count == Mixer.reservedVoices ? 0 : 1;
}

int32_t NewVoice(VoiceHandle* slot) {
    if (slot == nullptr) return 1;
    for (int i = 0; i < Mixer.reservedVoices; ++i) {
        if (!Mixer.voices[i].allocated) {
            Mixer.voices[i] = Voice{};
            Mixer.voices[i].allocated = true;
            *slot = i;
            return 0;
        }
    }
    *slot = InvalidVoice;
    return 1;
}

int32_t NewSample(SampleDescriptor* d) {
    if (d == nullptr) return 1;
    d->data = nullptr;
    d->handle = 0;
    if (d->length == 0 || d->length > MaxSampleLength) return 1;
    if (d->format != SampleOneShot && d->format != SampleLooping) return 1;
    auto s = std::unique_ptr<LibrarySample>(new (std::nothrow) LibrarySample{});
    if (!s) return 1;
    s->bytes.reset(new (std::nothrow) int8_t[d->length + 1]());
    // Not cleared: every sum is written before it is read.
    s->prefix.reset(new (std::nothrow) int32_t[d->length + 1]);
    if (!s->bytes || !s->prefix) return 1;
    s->prefix[0] = 0;
    s->ready = 0;
    s->owner = d;
    s->length = d->length;
    s->looping = d->format == SampleLooping;
    size_t slot = 0;
    while (slot < Samples.size() && Samples[slot]) ++slot;
    try {
        if (slot == Samples.size()) Samples.emplace_back();
    } catch (const std::bad_alloc&) {
        return 1;
    }
    d->data = s->bytes.get();
    d->handle = static_cast<uint32_t>(slot + 1);
    Samples[slot] = std::move(s);
    return 0;
}

int32_t LoadSampleBytes(SampleDescriptor* d, uint32_t offset, uint32_t count) {
    LibrarySample* s = Lookup(d);
    if (s == nullptr || offset > s->length || count > s->length - offset) return 1;
    // The sums from `offset` on change; the ones before it stand.
    if (offset < s->ready) s->ready = offset;
    return 0;
}

int32_t FreeSample(SampleDescriptor* d) {
    LibrarySample* s = Lookup(d);
    if (s == nullptr) return 1;
    for (Voice& v : Mixer.voices) {
        if (v.sample == s) {
            v.sample = nullptr;
            v.playing = false;
        }
    }
    Samples[d->handle - 1].reset();
    d->data = nullptr;
    d->handle = 0;
    return 0;
}

int32_t PlaySample(VoiceHandle voice, SampleDescriptor* d) {
    Voice* v = VoiceOf(voice);
    const LibrarySample* s = Lookup(d);
    if (v == nullptr || s == nullptr) return 1;
    // Rate and level stay as last set.
    v->sample = s;
    v->position = 0;
    v->playing = true;
    return 0;
}

int32_t HaltVoice(VoiceHandle voice) {
    Voice* v = VoiceOf(voice);
    if (v == nullptr) return 1;
    v->playing = false;
    return 0;
}

int32_t SetVoiceRate(VoiceHandle voice, int32_t rate) {
    Voice* v = VoiceOf(voice);
    if (v == nullptr) return 1;
    v->step = (static_cast<uint64_t>(std::max(rate, 0)) << FractionBits) / AudioSampleRate;
    return 0;
}

int32_t SetVoiceLevel(VoiceHandle voice, int32_t level) {
    Voice* v = VoiceOf(voice);
    if (v == nullptr) return 1;
    v->level = std::clamp(level, 0, 64);
    return 0;
}

int32_t IsVoiceIdle(VoiceHandle voice, int32_t* idle) {
    if (idle == nullptr) return 1;
    const Voice* v = VoiceOf(voice);
    *idle = (v == nullptr || !v->playing) ? 1 : 0;
    return v == nullptr ? 1 : 0;
}

int32_t MixPending() {
    Mixer.frameRemainder += int64_t{AudioSampleRate} * 10000;
    const int count = static_cast<int>(Mixer.frameRemainder / FrameRateTimes10000);
    Mixer.frameRemainder -= count * FrameRateTimes10000;

    int32_t* acc = Mixer.accumulator;
    std::fill(acc, acc + count, 0);
    for (Voice& v : Mixer.voices) {
        if (!v.allocated || !v.playing) continue;
        if (v.sample->looping)
            MixLooping(v, acc, count);
        else
            MixOneShot(v, acc, count);
    }
    for (int k = 0; k < count; ++k) {
        const int32_t s = (acc[k] * OutputGainNumerator) >> OutputGainShift;
        Mixer.output[k] = static_cast<int16_t>(std::clamp(s, -32768, 32767));
    }
    if (Mixer.outputOpen) DeliverAudio(Mixer.output, count);
    return 0;
}

int32_t FreeVoice(VoiceHandle voice) {
    Voice* v = VoiceOf(voice);
    if (v == nullptr) return 1;
    *v = Voice{};
    return 0;
}

int32_t ReleaseVoices() {
    for (Voice& v : Mixer.voices) v = Voice{};
    Mixer.reservedVoices = 0;
    return 0;
}

int32_t CloseOutput() {
    Mixer.outputOpen = false;
    return 0;
}

constexpr AudioLibraryTable MixerLibrary = {
    LibraryStartup, OpenOutput,  ReserveVoices, NewVoice,      NewSample,     LoadSampleBytes,
    FreeSample,     PlaySample,  HaltVoice,     SetVoiceRate,  SetVoiceLevel, IsVoiceIdle,
    MixPending,     FreeVoice,   ReleaseVoices, CloseOutput,
};

AudioLibraryTable AudioLibrary = MixerLibrary;
