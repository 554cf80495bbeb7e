// The audio mixing library the sound unit plays through: signed 8-bit
// samples, looping or one-shot, started on a small set of voices, each with
// its own playback rate and level, mixed once per emulated frame into
// 44100 Hz signed 16-bit mono that goes to the installed sinks (audio_sink.h).
// No platform code lives here.
//
// The per-frame channel code reaches the library only through the table
// `AudioLibrary`, so a test can put a recording double in its place; the
// mixing itself never goes through it.
#pragma once

#include <cstdint>

#include "console/host.h"

struct Console;

// A voice handle; InvalidVoice when none could be had. Operations on an
// invalid handle do nothing.
using VoiceHandle = int32_t;
constexpr VoiceHandle InvalidVoice = -1;

constexpr int MaxLibraryVoices = 9;

// Sample formats.
constexpr uint16_t SampleOneShot = 0;
constexpr uint16_t SampleLooping = 16;  // repeats from loopStart to loopEnd

// The record through which a sample is created; the sample handle is its
// address. The library fills `data` and `handle`.
struct SampleDescriptor {
    int8_t* data;         // `length` writable bytes once the sample exists
    uint32_t handle;      // the library's own
    uint32_t length;      // sample bytes
    uint32_t loopStart;   // 0
    uint32_t loopEnd;     // = length
    uint16_t sampleRate;  // nominal rate, samples per second
    uint16_t format;      // SampleLooping or SampleOneShot
};

struct OutputDescriptor {
    uint32_t deviceSelector;  // $FFFF: the default output
    uint16_t format;          // 0: signed 16-bit mono
    uint16_t sampleRate;      // only 44100 is mixed
};

// The library itself. Every operation answers 0 for success.
int32_t LibraryStartup(Console& c);
int32_t OpenOutput(Console& c, const OutputDescriptor* output);
int32_t ReserveVoices(Console& c, int32_t count);
int32_t NewVoice(Console& c, VoiceHandle* slot);
// Non-zero when the sample cannot be made (no memory, length 0, bad fields).
int32_t NewSample(Console& c, SampleDescriptor* sample);
int32_t LoadSampleBytes(Console& c, SampleDescriptor* sample, uint32_t offset, uint32_t count);
// The sample's bytes become the delta-modulation decoding of `count` bytes
// (8 each, from level 0; the sample's length is 8 x count), made as they
// are played. `data` holds them once FinishSampleBytes has run.
int32_t LoadDeltaBytes(Console& c, SampleDescriptor* sample, const uint8_t* packed, uint32_t count);
// Makes every byte of a sample still being decoded.
int32_t FinishSampleBytes(Console& c, SampleDescriptor* sample);
// Voices still playing the sample are halted first.
int32_t FreeSample(Console& c, SampleDescriptor* sample);
int32_t PlaySample(Console& c, VoiceHandle voice, SampleDescriptor* sample);
int32_t HaltVoice(Console& c, VoiceHandle voice);
// Samples per second; a negative rate is taken as 0.
int32_t SetVoiceRate(Console& c, VoiceHandle voice, int32_t rate);
// 0 silent to 64 full; larger values are taken as 64.
int32_t SetVoiceLevel(Console& c, VoiceHandle voice, int32_t level);
// Writes non-zero when the voice is not playing: never started, halted, or
// its one-shot sample has ended.
int32_t IsVoiceIdle(Console& c, VoiceHandle voice, int32_t* idle);
// Mixes one emulated frame of output (733 or 734 samples, 44100 / 60.0988 on
// average with no drift) and hands it to the sinks while the output is open.
int32_t MixPending(Console& c);
int32_t FreeVoice(Console& c, VoiceHandle voice);
int32_t ReleaseVoices(Console& c);
int32_t CloseOutput(Console& c);


struct AudioLibraryTable {
    int32_t (*LibraryStartup)(Console&);
    int32_t (*OpenOutput)(Console&, const OutputDescriptor*);
    int32_t (*ReserveVoices)(Console&, int32_t);
    int32_t (*NewVoice)(Console&, VoiceHandle*);
    int32_t (*NewSample)(Console&, SampleDescriptor*);
    int32_t (*LoadSampleBytes)(Console&, SampleDescriptor*, uint32_t, uint32_t);
    int32_t (*FreeSample)(Console&, SampleDescriptor*);
    int32_t (*PlaySample)(Console&, VoiceHandle, SampleDescriptor*);
    int32_t (*HaltVoice)(Console&, VoiceHandle);
    int32_t (*SetVoiceRate)(Console&, VoiceHandle, int32_t);
    int32_t (*SetVoiceLevel)(Console&, VoiceHandle, int32_t);
    int32_t (*IsVoiceIdle)(Console&, VoiceHandle, int32_t*);
    int32_t (*MixPending)(Console&);
    int32_t (*FreeVoice)(Console&, VoiceHandle);
    int32_t (*ReleaseVoices)(Console&);
    int32_t (*CloseOutput)(Console&);
    int32_t (*LoadDeltaBytes)(Console&, SampleDescriptor*, const uint8_t*, uint32_t);
    int32_t (*FinishSampleBytes)(Console&, SampleDescriptor*);
};

// The mixer above.
extern const AudioLibraryTable MixerLibrary;

// The mixer's state between two frames, for a whole-machine state. The
// samples that voices and tails play are named by the descriptor that made
// them; `retired` marks a freed sample that a fading tail still plays.
struct MixerPlaybackState {
    const SampleDescriptor* sample;  // null: none
    bool retired;
    uint64_t position;
    uint64_t step;
    int32_t gain;
    int32_t target;
    int32_t rampLeft;
};

struct MixerVoiceState {
    bool allocated;
    bool playing;
    int32_t level;
    MixerPlaybackState now;
};

constexpr int MaxMixerTails = 2 * MaxLibraryVoices;

struct MixerState {
    bool outputOpen;
    int32_t reservedVoices;
    MixerVoiceState voices[MaxLibraryVoices];
    MixerPlaybackState tails[MaxMixerTails];
    int32_t tailCount;
    double highPassIn;
    double highPassOut;
    int64_t frameRemainder;
};

void ExportMixerState(Console& c, MixerState& state);
// Puts the state in place; false, changing nothing, when a named sample is
// not a live one (or is retired), or a position, gain, ramp or count lies
// outside what the mixer itself can reach.
bool ImportMixerState(Console& c, const MixerState& state);
// What the sound unit calls; MixerLibrary unless a test has put its own.
