// The mixer. Each voice steps through its sample in 32.32 fixed point and
// every output sample is the mean of the sample's zero-order-hold signal
// over a window as wide as the step, but at least one source sample: below
// one source sample per output sample that is linear interpolation, above it
// a box filter, so the pulse and noise waves played at megahertz rates do
// not alias into harsh tones. The mean comes from prefix sums of the sample
// bytes, one division per voice and output sample whatever the step.
//
// What the voices are told takes effect as it would on a real mixing desk,
// not as an instant step: a level moves to its new value over a short ramp,
// and a voice that is halted or switched to another sample fades its old
// sound out while the new one fades in. The sum then passes a gentle
// high-pass (the console's output has no DC) and a soft limiter.
#include "sound/audio_library.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "console/machine.h"
#include "sound/audio_sink.h"
#include "sound/fixed_divisor.h"
#include "sound/mixer.h"

namespace {

constexpr int FractionBits = 32;
constexpr uint64_t OneSample = uint64_t{1} << FractionBits;
constexpr uint64_t FractionMask = OneSample - 1;

// Keeps the prefix sums and their fixed-point products well inside 64 bits.
constexpr uint32_t MaxSampleLength = 1u << 20;

// Level ramps and cross-fades last 64 output samples, about 1.5 ms: short
// enough to keep every attack, long enough that no step clicks.
constexpr int RampSamples = 64;
// Gains are levels (0-64) in 1/256 steps, so a ramp moves smoothly.
constexpr int32_t GainUnit = 256;

// Output stage. A mean of one full-level voice at full swing is 32512 x 64
// in the accumulator; this gain puts typical music (two squares, triangle,
// noise and samples) with its peaks near -3 dB of full scale.
constexpr double OutputGain = 15.0 / 4096.0;
// One-pole high-pass at 20 Hz: removes the offset of the unipolar voices.
constexpr double HighPassPole = 0.997155;  // exp(-2 pi 20 / 44100)
// Above this level the limiter bends the curve smoothly towards full scale
// instead of clipping.
constexpr double LimiterKnee = 24576.0;
constexpr double FullScale = 32767.0;


// With every spare taken the sample is simply released.
void Recycle(Console& c, std::unique_ptr<LibrarySample> s) {
    if (!s) return;
    for (auto& spare : c.Mixer.spares)
        if (!spare) {
            s->owner = nullptr;
            spare = std::move(s);
            return;
        }
}

// A spare whose buffers hold `size` bytes and sums, or null.
std::unique_ptr<LibrarySample> TakeSpare(Console& c, uint32_t size) {
    for (auto& spare : c.Mixer.spares)
        if (spare && spare->capacity >= size) return std::move(spare);
    return nullptr;
}

void RetireAll(Console& c) {
    for (auto& s : c.Mixer.retired) Recycle(c, std::move(s));
    c.Mixer.retired.clear();
}

LibrarySample* Lookup(Console& c, const SampleDescriptor* d) {
    if (d == nullptr || d->handle == 0 || d->handle > c.Mixer.samples.size()) return nullptr;
    LibrarySample* s = c.Mixer.samples[d->handle - 1].get();
    return (s != nullptr && s->owner == d) ? s : nullptr;
}

Voice* VoiceOf(Console& c, VoiceHandle v) {
    if (v < 0 || v >= MaxLibraryVoices || !c.Mixer.voices[v].allocated) return nullptr;
    return &c.Mixer.voices[v];
}

// Delta-modulation bytes decoded at a time at least, so that a call
// decodes more than a few outputs.
constexpr uint32_t DecodeRun = 16;

// Makes bytes[0] to bytes[last] (the guard byte at the end is always there).
void FillTo(const LibrarySample& s, uint32_t last) {
    if (last < s.filled) return;
    const uint32_t packedCount = s.length / 8;
    const uint32_t from = s.filled / 8;
    const uint32_t to = std::min(packedCount, std::max(last / 8 + 1, from + DecodeRun));
    const int8_t level = from == 0 ? 0 : s.bytes[8 * from - 1];
    int8_t* out = s.bytes.get() + 8 * from;
    const int n = static_cast<int>(to - from);
    if (s.vectorDecoder)
        DecodeDpcmLanes(s.packed.get() + from, n, out, level);
    else
        DecodeDpcmPlain(s.packed.get() + from, n, out, level);
    s.filled = to == packedCount ? s.length + 1 : 8 * to;
}

// Fills in the prefix sums up to prefix[last]; bytes[last] is there too.
void SumUpTo(const LibrarySample& s, uint32_t last) {
    FillTo(s, last);
    for (uint32_t i = s.ready; i < last; ++i) s.prefix[i + 1] = s.prefix[i] + s.bytes[i];
    if (last > s.ready) s.ready = last;
}

// The integral of the held sample from its start up to position x.
inline int64_t Area(const LibrarySample& s, uint64_t x) {
    const uint64_t i = x >> FractionBits;
    return (static_cast<int64_t>(s.prefix[i]) << FractionBits) +
           static_cast<int64_t>(s.bytes[i]) * static_cast<int64_t>(x & FractionMask);
}

// Means come out in 1/256 of a sample step: -32768 to 32512. Both forms
// write `count` means (0 once a one-shot sample has ended) and move the
// position on; they return false when the sample has ended.
bool MeansLooping(Playback& p, int32_t* means, int count) {
    const LibrarySample& s = *p.sample;
    SumUpTo(s, s.length);
    const uint64_t end = uint64_t{s.length} << FractionBits;
    const int64_t loopArea = static_cast<int64_t>(s.prefix[s.length]) << FractionBits;
    const uint64_t window = std::max(p.step, OneSample);
    const uint64_t stepInLoop = p.step % end;
    const int64_t wholeLoops = static_cast<int64_t>(window / end) * loopArea;
    const uint64_t windowInLoop = window % end;
    const FixedDivisor divisor(static_cast<int64_t>(window >> 8));
    uint64_t a = p.position;
    // When windows abut (a step of a sample or more), each window's end area
    // is the next one's start, looked up once.
    const auto windows = [&](auto abut) {
        int64_t areaA = abut ? Area(s, a) : 0;
        for (int k = 0; k < count; ++k) {
            uint64_t b = a + windowInLoop;
            const bool wraps = b >= end;
            b -= wraps ? end : 0;
            const int64_t areaB = Area(s, b);
            const int64_t start = abut ? areaA : Area(s, a);
            means[k] = static_cast<int32_t>(divisor.Divide(wholeLoops + (wraps ? loopArea : 0) + areaB - start));
            a += stepInLoop;
            a -= (a >= end) ? end : 0;
            areaA = areaB;
        }
    };
    if (window == p.step)
        windows(std::true_type{});
    else
        windows(std::false_type{});
    p.position = a;
    return true;
}

bool MeansOneShot(Playback& p, int32_t* means, int count) {
    const LibrarySample& s = *p.sample;
    const uint64_t end = uint64_t{s.length} << FractionBits;
    const uint64_t window = std::max(p.step, OneSample);
    uint64_t a = p.position;
    // The furthest position this call reads.
    const uint64_t furthest = std::min(a + static_cast<uint64_t>(count) * p.step + window, end);
    SumUpTo(s, static_cast<uint32_t>(furthest >> FractionBits));
    const FixedDivisor divisor(static_cast<int64_t>(window >> 8));
    int k = 0;
    // Past the end the sample counts as silence, so the last window fades
    // out. Abutting windows look each area up once, as above.
    const auto windows = [&](auto abut) {
        int64_t areaA = abut && a < end ? Area(s, a) : 0;
        for (; k < count && a < end; ++k) {
            const uint64_t b = std::min(a + window, end);
            const int64_t areaB = Area(s, b);
            means[k] = static_cast<int32_t>(divisor.Divide(areaB - (abut ? areaA : Area(s, a))));
            a += p.step;
            areaA = areaB;
        }
    };
    if (window == p.step)
        windows(std::true_type{});
    else
        windows(std::false_type{});
    std::fill(means + k, means + count, 0);
    p.position = std::min(a, end);
    return a < end;
}

// Moves a silent playback on without computing its means.
bool SkipSilent(Playback& p, int count) {
    const uint64_t end = uint64_t{p.sample->length} << FractionBits;
    if (p.sample->looping) {
        p.position = (p.position + (static_cast<uint64_t>(count) * (p.step % end)) % end) % end;
        return true;
    }
    const uint64_t a = p.position + static_cast<uint64_t>(count) * p.step;
    p.position = std::min(a, end);
    return a < end;
}

// Adds one block of a playback to the accumulator, its gain ramping towards
// the target; false once a one-shot sample has ended.
bool MixPlayback(Playback& p, int32_t* acc, int32_t* means, int count) {
    if (p.gain == 0 && p.target == 0) return SkipSilent(p, count);
    if (p.target == 0 && p.rampLeft > 0 && p.rampLeft < count) {
        // A fade to silence: only its ramp is heard, the rest of the block
        // just moves the position on.
        const int heard = p.rampLeft;
        if (!MixPlayback(p, acc, means, heard)) return false;
        return SkipSilent(p, count - heard);
    }
    const bool going = p.sample->looping ? MeansLooping(p, means, count) : MeansOneShot(p, means, count);
    int k = 0;
    if (p.rampLeft > 0) {
        const int32_t from = p.gain;
        const int32_t span = p.target - from;
        const int steps = p.rampLeft;
        for (; k < count && p.rampLeft > 0; ++k) {
            --p.rampLeft;
            const int32_t gain = from + span * (steps - p.rampLeft) / steps;
            acc[k] += (means[k] * gain) >> 8;
        }
        p.gain = p.rampLeft > 0 ? from + span * (steps - p.rampLeft) / steps : p.target;
        if (p.rampLeft > 0) {
            // The rest of the ramp continues in the next block from here.
            return going;
        }
    }
    const int32_t gain = p.gain;
    if (gain != 0)
        for (; k < count; ++k) acc[k] += (means[k] * gain) >> 8;
    return going;
}

void StartRamp(Playback& p, int32_t target) {
    p.target = target;
    p.rampLeft = p.gain == target ? 0 : RampSamples;
}

// The voice's sound so far goes on as a tail that fades out.
void FadeOut(Console& c, const Playback& p) {
    if (p.sample == nullptr || (p.gain == 0 && p.target == 0)) return;
    if (c.Mixer.tailCount == MaxTails) {
        // The oldest tail has faded furthest; it makes room.
        std::copy(c.Mixer.tails + 1, c.Mixer.tails + MaxTails, c.Mixer.tails);
        --c.Mixer.tailCount;
    }
    Playback& tail = c.Mixer.tails[c.Mixer.tailCount++];
    tail = p;
    StartRamp(tail, 0);
}

void ReleaseFadedSamples(Console& c) {
    auto stillPlayed = [&c](const std::unique_ptr<LibrarySample>& s) {
        for (int i = 0; i < c.Mixer.tailCount; ++i)
            if (c.Mixer.tails[i].sample == s.get()) return true;
        return false;
    };
    for (auto& s : c.Mixer.retired)
        if (!stillPlayed(s)) Recycle(c, std::move(s));
    c.Mixer.retired.erase(std::remove(c.Mixer.retired.begin(), c.Mixer.retired.end(), nullptr), c.Mixer.retired.end());
}

// Rounds to the nearest integer, halves to even, as the default rounding
// mode does: adding and taking away 1.5 x 2^52 leaves no fraction bits. Exact
// for the mixer's range, and without a library call per sample.
inline int32_t RoundToEven(double x) {
    constexpr double Shift = 6755399441055744.0;
    return static_cast<int32_t>((x + Shift) - Shift);
}

// The soft limiter: straight below the knee, then bending smoothly so that
// full scale is approached but never reached.
inline int16_t Limit(double x) {
    const double magnitude = std::fabs(x);
    if (magnitude <= LimiterKnee) return static_cast<int16_t>(RoundToEven(x));
    const double room = FullScale - LimiterKnee;
    const double bent = LimiterKnee + room * std::tanh((magnitude - LimiterKnee) / room);
    return static_cast<int16_t>(RoundToEven(x < 0 ? -bent : bent));
}

}  // namespace

int32_t LibraryStartup(Console& c) {
    for (Voice& v : c.Mixer.voices) v = Voice{};
    c.Mixer.tailCount = 0;
    RetireAll(c);
    c.Mixer.highPassIn = c.Mixer.highPassOut = 0;
    c.Mixer.reservedVoices = 0;
    c.Mixer.outputOpen = false;
    c.Mixer.frameRemainder = 0;
    return 0;
}

int32_t OpenOutput(Console& c, const OutputDescriptor* output) {
    if (output == nullptr || output->sampleRate != AudioSampleRate) return 1;
    c.Mixer.outputOpen = true;
    return 0;
}

int32_t ReserveVoices(Console& c, int32_t count) {
    c.Mixer.reservedVoices = std::clamp(count, 0, MaxLibraryVoices);
    return count == c.Mixer.reservedVoices ? 0 : 1;
}

int32_t NewVoice(Console& c, VoiceHandle* slot) {
    if (slot == nullptr) return 1;
    for (int i = 0; i < c.Mixer.reservedVoices; ++i) {
        if (!c.Mixer.voices[i].allocated) {
            c.Mixer.voices[i] = Voice{};
            c.Mixer.voices[i].allocated = true;
            *slot = i;
            return 0;
        }
    }
    *slot = InvalidVoice;
    return 1;
}

int32_t NewSample(Console& c, SampleDescriptor* d) {
    if (d == nullptr) return 1;
    d->data = nullptr;
    d->handle = 0;
    if (d->length == 0 || d->length > MaxSampleLength) return 1;
    if (d->format != SampleOneShot && d->format != SampleLooping) return 1;
    std::unique_ptr<LibrarySample> s = TakeSpare(c, d->length + 1);
    if (s) {
        std::memset(s->bytes.get(), 0, d->length + 1);
    } else {
        s.reset(new (std::nothrow) LibrarySample{});
        if (!s) return 1;
        s->bytes.reset(new (std::nothrow) int8_t[d->length + 1]());
        // Not cleared: every sum is written before it is read.
        s->prefix.reset(new (std::nothrow) int32_t[d->length + 1]);
        if (!s->bytes || !s->prefix) return 1;
        s->capacity = d->length + 1;
    }
    s->prefix[0] = 0;
    s->ready = 0;
    s->filled = d->length + 1;
    s->owner = d;
    s->length = d->length;
    s->looping = d->format == SampleLooping;
    size_t slot = 0;
    while (slot < c.Mixer.samples.size() && c.Mixer.samples[slot]) ++slot;
    try {
        if (slot == c.Mixer.samples.size()) c.Mixer.samples.emplace_back();
    } catch (const std::bad_alloc&) {
        return 1;
    }
    d->data = s->bytes.get();
    d->handle = static_cast<uint32_t>(slot + 1);
    c.Mixer.samples[slot] = std::move(s);
    return 0;
}

int32_t LoadSampleBytes(Console& c, SampleDescriptor* d, uint32_t offset, uint32_t count) {
    LibrarySample* s = Lookup(c, d);
    if (s == nullptr || offset > s->length || count > s->length - offset) return 1;
    // The sums from `offset` on change; the ones before it stand.
    if (offset < s->ready) s->ready = offset;
    return 0;
}

int32_t LoadDeltaBytes(Console& c, SampleDescriptor* d, const uint8_t* packed, uint32_t count) {
    LibrarySample* s = Lookup(c, d);
    if (s == nullptr || packed == nullptr || uint64_t{count} * 8 != s->length) return 1;
    if (s->packedCapacity < count) {
        s->packed.reset(new (std::nothrow) uint8_t[count]);
        s->packedCapacity = s->packed ? count : 0;
        if (!s->packed) return 1;
    }
    std::memcpy(s->packed.get(), packed, count);
    s->vectorDecoder = c.SoundOutput.vectorDecoder;
    s->filled = 0;
    s->ready = 0;
    return 0;
}

int32_t FinishSampleBytes(Console& c, SampleDescriptor* d) {
    const LibrarySample* s = Lookup(c, d);
    if (s == nullptr) return 1;
    FillTo(*s, s->length);
    return 0;
}

int32_t FreeSample(Console& c, SampleDescriptor* d) {
    LibrarySample* s = Lookup(c, d);
    if (s == nullptr) return 1;
    for (Voice& v : c.Mixer.voices) {
        if (v.now.sample == s) {
            if (v.playing) FadeOut(c, v.now);
            v.now.sample = nullptr;
            v.playing = false;
        }
    }
    // The caller may reuse the descriptor at once; the bytes stay for the
    // tails that still fade them out.
    s->owner = nullptr;
    bool fading = false;
    for (int i = 0; i < c.Mixer.tailCount; ++i) fading |= c.Mixer.tails[i].sample == s;
    if (fading) {
        try {
            c.Mixer.retired.push_back(std::move(c.Mixer.samples[d->handle - 1]));
        } catch (const std::bad_alloc&) {
            // Without room to keep it, its tails stop here.
            c.Mixer.tailCount = static_cast<int>(
                std::remove_if(c.Mixer.tails, c.Mixer.tails + c.Mixer.tailCount,
                               [s](const Playback& t) { return t.sample == s; }) -
                c.Mixer.tails);
        }
    }
    Recycle(c, std::move(c.Mixer.samples[d->handle - 1]));
    d->data = nullptr;
    d->handle = 0;
    return 0;
}

int32_t PlaySample(Console& c, VoiceHandle voice, SampleDescriptor* d) {
    Voice* v = VoiceOf(c, voice);
    const LibrarySample* s = Lookup(c, d);
    if (v == nullptr || s == nullptr) return 1;
    // Rate and level stay as last set. What played before fades out while
    // the sample fades in from its start.
    if (v->playing) FadeOut(c, v->now);
    v->now.sample = s;
    v->now.position = 0;
    v->now.gain = 0;
    StartRamp(v->now, v->level * GainUnit);
    v->playing = true;
    return 0;
}

int32_t HaltVoice(Console& c, VoiceHandle voice) {
    Voice* v = VoiceOf(c, voice);
    if (v == nullptr) return 1;
    if (v->playing) FadeOut(c, v->now);
    v->playing = false;
    return 0;
}

int32_t SetVoiceRate(Console& c, VoiceHandle voice, int32_t rate) {
    Voice* v = VoiceOf(c, voice);
    if (v == nullptr) return 1;
    v->now.step = (static_cast<uint64_t>(std::max(rate, 0)) << FractionBits) / AudioSampleRate;
    return 0;
}

int32_t SetVoiceLevel(Console& c, VoiceHandle voice, int32_t level) {
    Voice* v = VoiceOf(c, voice);
    if (v == nullptr) return 1;
    v->level = std::clamp(level, 0, 64);
    StartRamp(v->now, v->level * GainUnit);
    return 0;
}

int32_t IsVoiceIdle(Console& c, VoiceHandle voice, int32_t* idle) {
    if (idle == nullptr) return 1;
    const Voice* v = VoiceOf(c, voice);
    *idle = (v == nullptr || !v->playing) ? 1 : 0;
    return v == nullptr ? 1 : 0;
}

int32_t MixPending(Console& c) {
    c.Mixer.frameRemainder += int64_t{AudioSampleRate} * 10000;
    const int count = static_cast<int>(c.Mixer.frameRemainder / FrameRateTimes10000);
    c.Mixer.frameRemainder -= count * FrameRateTimes10000;

    int32_t* acc = c.Mixer.accumulator;
    int32_t* means = c.Mixer.means;
    std::fill(acc, acc + count, 0);
    for (Voice& v : c.Mixer.voices) {
        if (!v.allocated || !v.playing) continue;
        // A halted voice is silent from the next block on; an ended one-shot is idle.
        if (!MixPlayback(v.now, acc, means, count)) v.playing = false;
    }
    int kept = 0;
    for (int i = 0; i < c.Mixer.tailCount; ++i) {
        Playback& tail = c.Mixer.tails[i];
        if (MixPlayback(tail, acc, means, count) && (tail.gain != 0 || tail.rampLeft > 0))
            c.Mixer.tails[kept++] = tail;
    }
    c.Mixer.tailCount = kept;
    if (!c.Mixer.retired.empty()) ReleaseFadedSamples(c);

    // A frame run without sound keeps every voice where it would be and
    // leaves the output stage as it stands.
    if (c.SkipSoundOutput) return 0;
    double in = c.Mixer.highPassIn;
    double out = c.Mixer.highPassOut;
    for (int k = 0; k < count; ++k) {
        const double x = acc[k] * OutputGain;
        out = x - in + HighPassPole * out;
        in = x;
        c.Mixer.output[k] = Limit(out);
    }
    c.Mixer.highPassIn = in;
    c.Mixer.highPassOut = out;
    if (c.Mixer.outputOpen) DeliverAudio(c, c.Mixer.output, count);
    return 0;
}

int32_t FreeVoice(Console& c, VoiceHandle voice) {
    Voice* v = VoiceOf(c, voice);
    if (v == nullptr) return 1;
    *v = Voice{};
    return 0;
}

int32_t ReleaseVoices(Console& c) {
    for (Voice& v : c.Mixer.voices) v = Voice{};
    c.Mixer.tailCount = 0;
    RetireAll(c);
    c.Mixer.reservedVoices = 0;
    return 0;
}

int32_t CloseOutput(Console& c) {
    c.Mixer.outputOpen = false;
    return 0;
}

namespace {

MixerPlaybackState ExportPlayback(const Playback& p) {
    MixerPlaybackState out{};
    if (p.sample) {
        out.sample = p.sample->owner;
        out.retired = p.sample->owner == nullptr;
    }
    out.position = p.position;
    out.step = p.step;
    out.gain = p.gain;
    out.target = p.target;
    out.rampLeft = p.rampLeft;
    return out;
}

constexpr int32_t MaxGain = 64 * GainUnit;

// The playback the state describes, when the mixer could be in it.
bool ImportPlayback(Console& c, const MixerPlaybackState& in, Playback& out) {
    if (in.retired) return false;
    const LibrarySample* s = nullptr;
    if (in.sample) {
        s = Lookup(c, in.sample);
        if (s == nullptr) return false;
        const uint64_t end = uint64_t{s->length} << FractionBits;
        // A loop's position stays inside it; a one-shot's stops at the end.
        if (s->looping ? in.position >= end : in.position > end) return false;
    }
    if (in.gain < 0 || in.gain > MaxGain || in.target < 0 || in.target > MaxGain) return false;
    if (in.rampLeft < 0 || in.rampLeft > RampSamples) return false;
    // The steps of any rate a voice can be set to.
    if (in.step > (uint64_t{INT32_MAX} << FractionBits) / AudioSampleRate) return false;
    out = {s, in.position, in.step, in.gain, in.target, in.rampLeft};
    return true;
}

bool Plausible(double x) { return std::isfinite(x) && std::fabs(x) < 1e7; }

}  // namespace

void ExportMixerState(Console& c, MixerState& state) {
    state = MixerState{};
    state.outputOpen = c.Mixer.outputOpen;
    state.reservedVoices = c.Mixer.reservedVoices;
    for (int i = 0; i < MaxLibraryVoices; ++i) {
        const Voice& v = c.Mixer.voices[i];
        state.voices[i] = {v.allocated, v.playing, v.level, ExportPlayback(v.now)};
    }
    state.tailCount = c.Mixer.tailCount;
    for (int i = 0; i < c.Mixer.tailCount; ++i) state.tails[i] = ExportPlayback(c.Mixer.tails[i]);
    state.highPassIn = c.Mixer.highPassIn;
    state.highPassOut = c.Mixer.highPassOut;
    state.frameRemainder = c.Mixer.frameRemainder;
}

bool ImportMixerState(Console& c, const MixerState& state) {
    if (state.reservedVoices < 0 || state.reservedVoices > MaxLibraryVoices) return false;
    if (state.tailCount < 0 || state.tailCount > MaxTails) return false;
    if (state.frameRemainder < 0 || state.frameRemainder >= FrameRateTimes10000) return false;
    if (!Plausible(state.highPassIn) || !Plausible(state.highPassOut)) return false;
    Voice voices[MaxLibraryVoices];
    Playback tails[MaxTails];
    for (int i = 0; i < MaxLibraryVoices; ++i) {
        const MixerVoiceState& in = state.voices[i];
        if (in.level < 0 || in.level > 64) return false;
        // A playing voice has a sample; one past the reserved count is never allocated.
        if ((in.playing && !in.now.sample) || (in.allocated && i >= state.reservedVoices)) return false;
        voices[i] = Voice{in.allocated, in.playing, in.level, {}};
        if (!ImportPlayback(c, in.now, voices[i].now)) return false;
    }
    for (int i = 0; i < state.tailCount; ++i)
        if (!state.tails[i].sample || !ImportPlayback(c, state.tails[i], tails[i])) return false;
    // Whether the output is open belongs to the host, not to the machine.
    c.Mixer.reservedVoices = state.reservedVoices;
    std::copy(voices, voices + MaxLibraryVoices, c.Mixer.voices);
    std::copy(tails, tails + state.tailCount, c.Mixer.tails);
    c.Mixer.tailCount = state.tailCount;
    // Whatever was fading before is gone with the tails it had.
    RetireAll(c);
    c.Mixer.highPassIn = state.highPassIn;
    c.Mixer.highPassOut = state.highPassOut;
    c.Mixer.frameRemainder = state.frameRemainder;
    return true;
}

constexpr AudioLibraryTable MixerLibrary = {
    LibraryStartup, OpenOutput,  ReserveVoices, NewVoice,      NewSample,     LoadSampleBytes,
    FreeSample,     PlaySample,  HaltVoice,     SetVoiceRate,  SetVoiceLevel, IsVoiceIdle,
    MixPending,     FreeVoice,   ReleaseVoices, CloseOutput,   LoadDeltaBytes, FinishSampleBytes,
};

