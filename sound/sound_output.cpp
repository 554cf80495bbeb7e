/*
 * Builds the sound unit's looping waves and manages the life of its voices and samples. SoundStart
 * opens the output, obtains the voices, then computes each wave as bytes and copies it into a
 * library sample. SoundStop gives up the voices, then the samples, then the output. Playback goes
 * through the AudioLibrary table, and the voice handles and wave descriptors live in
 * c.SoundOutput, where the channel code finds them.
 */
#include "sound/sound_output.h"

#include <cstring>
#include <new>

#include "console/machine.h"
#include "cpu/wide_loops.h"
#include "sound/channel_state.h"


namespace {

constexpr uint16_t WaveRate = 44100;

// The noise wave: runs of equal bytes drawn until at least this many.
constexpr size_t NoiseMinimumLength = 20000;

// A linear congruential generator, seeded with 1 for every build so the
// noise wave is the same on every run.
struct NoiseGenerator {
    uint32_t state = 1;
    uint32_t Draw() {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    }
};

SampleDescriptor* CreateWave(Console& c, const std::vector<int8_t>& bytes) {
    return CreateSample(c, bytes.data(), static_cast<uint32_t>(bytes.size()), WaveRate, SampleLooping);
}

}  // namespace

std::vector<int8_t> PulseWaveBytes(int duty) {
    static constexpr int DutyOf200[4] = {25, 50, 100, 150};
    // Index where the high part ends: 8, 16, 32 or 48 for duty 0 to 3. With duty 0, samples 1 to 7
    // are 127 and 9 to 63 are -128.
    const int t = DutyOf200[duty & 3] * 64 / 200;
    std::vector<int8_t> wave(64);
    for (int i = 0; i < 64; ++i) wave[i] = (i <= t) ? 127 : -128;
    // Zero at both edges softens the steps.
    wave[0] = 0;
    wave[t] = 0;
    return wave;
}

std::vector<int8_t> TriangleWaveBytes() {
    std::vector<int8_t> wave(64);
    // Rises from -128 at 0 to 119 at 31, then falls from 127 at 32 to -120 at 63, so every value
    // fits a signed byte.
    for (int i = 0; i < 64; ++i) wave[i] = static_cast<int8_t>(i < 32 ? 255 * i / 32 - 128 : 382 - 255 * i / 32);
    return wave;
}

std::vector<int8_t> NoiseWaveBytes() {
    NoiseGenerator rng;
    std::vector<int8_t> wave;
    wave.reserve(NoiseMinimumLength + 16);
    while (wave.size() < NoiseMinimumLength) {
        // The order of the three draws fixes the wave. Runs are 8 to 15 bytes, so the last ends at
        // 20014 at most, within the reserve.
        const uint32_t length = 8 + rng.Draw() % 8;
        const int magnitude = static_cast<int>(rng.Draw() % 128);
        const bool negative = rng.Draw() & 1;
        wave.insert(wave.end(), length, static_cast<int8_t>(negative ? -magnitude : magnitude));
    }
    return wave;
}

SampleDescriptor* CreateSample(Console& c, const int8_t* bytes, uint32_t length, uint16_t rate, uint16_t format) {
    SampleDescriptor* d = new (std::nothrow) SampleDescriptor{};
    if (d == nullptr) return nullptr;
    d->length = length;
    d->loopStart = 0;
    d->loopEnd = length;
    d->sampleRate = rate;
    d->format = format;
    // On failure the descriptor is deleted here, so callers get either null or a sample to release
    // with DestroySample.
    if (c.AudioLibrary.NewSample(c, d) != 0 || d->data == nullptr) {
        delete d;
        return nullptr;
    }
    std::memcpy(d->data, bytes, length);
    c.AudioLibrary.LoadSampleBytes(c, d, 0, length);
    return d;
}

void DestroySample(Console& c, SampleDescriptor* sample) {
    if (sample == nullptr) return;
    // The library knows the sample by its descriptor's address, so it must let go before the
    // descriptor is deleted.
    c.AudioLibrary.FreeSample(c, sample);
    delete sample;
}

void BuildWaveforms(Console& c) {
    for (int duty = 0; duty < 4; ++duty) c.SoundOutput.dutyWaves[duty] = CreateWave(c, PulseWaveBytes(duty));
    c.SoundOutput.triangleWave = CreateWave(c, TriangleWaveBytes());
    c.SoundOutput.noiseWave = CreateWave(c, NoiseWaveBytes());
}

void SoundStart(Console& c) {
    c.AudioLibrary.LibraryStartup(c);
    const OutputDescriptor output = {0xFFFF, 0, 44100};
    c.AudioLibrary.OpenOutput(c, &output);
    c.AudioLibrary.ReserveVoices(c, SoundVoiceCount);
    for (VoiceHandle& voice : c.SoundOutput.voices) c.AudioLibrary.NewVoice(c, &voice);
    BuildWaveforms(c);
    c.SoundOutput.dmcWave = nullptr;
    c.SoundOutput.vectorDecoder = DetectMmx() != 0;
    ResetChannels(c);
}

void SoundStop(Console& c) {
    for (VoiceHandle& voice : c.SoundOutput.voices) {
        int32_t idle = 1;
        c.AudioLibrary.IsVoiceIdle(c, voice, &idle);
        if (!idle) c.AudioLibrary.HaltVoice(c, voice);
        c.AudioLibrary.FreeVoice(c, voice);
        voice = InvalidVoice;
    }
    c.AudioLibrary.ReleaseVoices(c);
    for (SampleDescriptor*& wave : c.SoundOutput.dutyWaves) {
        DestroySample(c, wave);
        wave = nullptr;
    }
    DestroySample(c, c.SoundOutput.triangleWave);
    DestroySample(c, c.SoundOutput.noiseWave);
    DestroySample(c, c.SoundOutput.dmcWave);
    c.SoundOutput.triangleWave = c.SoundOutput.noiseWave = c.SoundOutput.dmcWave = nullptr;
    c.AudioLibrary.CloseOutput(c);
}

void SilenceVoices(Console& c) {
    // Reaches voices 0 to 4 only; voices 5 to 8 are left as they are.
    for (int v = 0; v <= DmcChannel; ++v) c.AudioLibrary.HaltVoice(c, c.SoundOutput.voices[v]);
}
