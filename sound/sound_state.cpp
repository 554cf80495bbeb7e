// The sound unit's part of the console's sequences: the channels' levels and
// counters, the delta-modulation sample of the moment and the mixer's voices,
// down to their positions and ramps, so that a loaded state sounds on exactly.
#include <cstring>

#include "console/machine.h"
#include "console/units.h"
#include "save/state_io.h"
#include "sound/audio_library.h"
#include "sound/channel_state.h"
#include "sound/sound_output.h"

namespace {

constexpr uint32_t MaxStoredSample = PcmBufferSize;  // the longest sample the sound unit makes

// Samples the voices can play, by number: none, the six built waves, the
// delta-modulation (or PCM) sample of the moment.
enum SampleId : uint8_t { NoSample, Duty0Sample, Duty1Sample, Duty2Sample, Duty3Sample, TriangleSample, NoiseSample, DmcSample, SampleIdCount };

SampleDescriptor* DescriptorOf(Console& c, int id) {
    switch (id) {
        case Duty0Sample: case Duty1Sample: case Duty2Sample: case Duty3Sample:
            return c.SoundOutput.dutyWaves[id - Duty0Sample];
        case TriangleSample: return c.SoundOutput.triangleWave;
        case NoiseSample: return c.SoundOutput.noiseWave;
        case DmcSample: return c.SoundOutput.dmcWave;
        default: return nullptr;
    }
}

// False for a sample the state has no number for (a freed one still fading).
bool IdOf(Console& c, const MixerPlaybackState& p, uint8_t& id) {
    id = NoSample;
    if (p.retired) return false;
    if (!p.sample) return true;
    for (int i = Duty0Sample; i < SampleIdCount; ++i)
        if (DescriptorOf(c, i) == p.sample) {
            id = static_cast<uint8_t>(i);
            return true;
        }
    return false;
}

// One playing sound: its sample by number, where it is, how it moves.
void Playback(Console& c, StateIo& io, MixerPlaybackState& p, SampleDescriptor* dmc) {
    uint8_t id = NoSample;
    if (!io.Loading() && !IdOf(c, p, id)) io.ok = false;
    io.Value(id);
    io.Value(p.position), io.Value(p.step), io.Value(p.gain), io.Value(p.target), io.Value(p.rampLeft);
    if (!io.Loading()) return;
    if (id >= SampleIdCount || (id == DmcSample && !dmc)) io.ok = false;
    p.sample = id == DmcSample ? dmc : DescriptorOf(c, id);
    p.retired = false;
}

void Channels(Console& c, StateIo& io) {
    for (ChannelStateRecord& ch : c.ChannelState) {
        io.Value(ch.level), io.Value(ch.lengthCounter);
        io.Flag(ch.active);
        io.Value(ch.lastDuty);
    }
    io.Flag(c.SoundFrameState.dmcPlaying);
    io.Value(c.SoundFrameState.frameCount);
}

// The delta-modulation sample as bytes; loading makes a new one, which the
// mixer's voices may then name. Null when there is none (or it is refused).
SampleDescriptor* DmcSampleState(Console& c, StateIo& io) {
    SampleDescriptor* now = c.SoundOutput.dmcWave;
    // A sample decoded as it plays is stored whole.
    if (!io.Loading() && now != nullptr) c.AudioLibrary.FinishSampleBytes(c, now);
    uint8_t present = now && now->data ? 1 : 0;
    uint32_t length = present ? now->length : 0;
    uint16_t rate = present ? now->sampleRate : 0;
    uint16_t format = present ? now->format : 0;
    if (!io.Loading() && length > MaxStoredSample) io.ok = false;
    io.Value(present), io.Value(length), io.Value(rate), io.Value(format);
    const bool stored = present && length <= MaxStoredSample;
    const uint8_t* bytes = nullptr;
    io.Padded(stored ? now->data : nullptr, stored ? length : 0, MaxStoredSample, &bytes);
    if (!io.Loading() || !io.ok) return nullptr;
    if (present > 1 ||
        (present && (!Within(length, 1, MaxStoredSample) || (format != SampleOneShot && format != SampleLooping)))) {
        io.ok = false;
        return nullptr;
    }
    if (!present) return nullptr;
    SampleDescriptor* made = CreateSample(c, reinterpret_cast<const int8_t*>(bytes), length, rate, format);
    if (!made) io.ok = false;
    return made;
}

void MixerPart(Console& c, StateIo& io, SampleDescriptor* dmc) {
    MixerState mixer{};
    if (!io.Loading()) ExportMixerState(c, mixer);
    io.Flag(mixer.outputOpen);
    io.Value(mixer.reservedVoices);
    for (MixerVoiceState& v : mixer.voices) {
        io.Flag(v.allocated), io.Flag(v.playing), io.Value(v.level);
        Playback(c, io, v.now, dmc);
    }
    // Tails fade out within one mixed frame, so between frames none plays a
    // freed sample; should one ever do, no state is made rather than an
    // inexact one.
    const int tails = mixer.tailCount;
    for (int i = 0; i < MaxMixerTails; ++i) {
        MixerPlaybackState none{};
        Playback(c, io, io.Loading() || i < tails ? mixer.tails[i] : none, dmc);
    }
    io.Value(mixer.tailCount);
    io.Value(mixer.highPassIn), io.Value(mixer.highPassOut), io.Value(mixer.frameRemainder);
    if (io.Loading() && io.ok && !ImportMixerState(c, mixer)) io.ok = false;
}

void SoundState(Console& c, StateIo& io) {
    Channels(c, io);
    SampleDescriptor* dmc = DmcSampleState(c, io);
    MixerPart(c, io, dmc);
    if (!io.Loading()) return;
    if (!io.ok) {
        DestroySample(c, dmc);
        return;
    }
    // The old sample goes only now that no voice plays it any more.
    SampleDescriptor* old = c.SoundOutput.dmcWave;
    c.SoundOutput.dmcWave = dmc;
    DestroySample(c, old);
}

bool SoundStateValid(const Console& c) {
    for (const ChannelStateRecord& ch : c.ChannelState)
        if (!Within(ch.level, 0, FullLevel) || !Within(ch.lengthCounter, -RegisterBound, RegisterBound)) return false;
    return Within(c.SoundFrameState.frameCount, 0, CountBound);
}

void ClearSound(Console& c) {
    for (ChannelStateRecord& ch : c.ChannelState) ch = {};
    c.SoundFrameState = {};
    c.SoundOutput = {};
}

}  // namespace

const UnitRecord SoundUnit = {
    .name = "sound",
    .clear = ClearSound,
    .reset = SilenceVoices,
    .state = SoundState,
    .stateValid = SoundStateValid,
};
