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
int32_t LibraryStartup();
int32_t OpenOutput(const OutputDescriptor* output);
int32_t ReserveVoices(int32_t count);
int32_t NewVoice(VoiceHandle* slot);
// Non-zero when the sample cannot be made (no memory, length 0, bad fields).
int32_t NewSample(SampleDescriptor* sample);
int32_t LoadSampleBytes(SampleDescriptor* sample, uint32_t offset, uint32_t count);
// Voices still playing the sample are halted first.
int32_t FreeSample(SampleDescriptor* sample);
int32_t PlaySample(VoiceHandle voice, SampleDescriptor* sample);
int32_t HaltVoice(VoiceHandle voice);
// Samples per second; a negative rate is taken as 0.
int32_t SetVoiceRate(VoiceHandle voice, int32_t rate);
// 0 silent to 64 full; larger values are taken as 64.
int32_t SetVoiceLevel(VoiceHandle voice, int32_t level);
// Writes non-zero when the voice is not playing: never started, halted, or
// its one-shot sample has ended.
int32_t IsVoiceIdle(VoiceHandle voice, int32_t* idle);
// Mixes one emulated frame of output (733 or 734 samples, 44100 / 60.0988 on
// average with no drift) and hands it to the sinks while the output is open.
int32_t MixPending();
int32_t FreeVoice(VoiceHandle voice);
int32_t ReleaseVoices();
int32_t CloseOutput();

// Emulated frames per second times 10000: the console's 60.0988.
constexpr int64_t FrameRateTimes10000 = 600988;
// The most samples one MixPending produces.
constexpr int MaxSamplesPerFrame = 734;

struct AudioLibraryTable {
    int32_t (*LibraryStartup)();
    int32_t (*OpenOutput)(const OutputDescriptor*);
    int32_t (*ReserveVoices)(int32_t);
    int32_t (*NewVoice)(VoiceHandle*);
    int32_t (*NewSample)(SampleDescriptor*);
    int32_t (*LoadSampleBytes)(SampleDescriptor*, uint32_t, uint32_t);
    int32_t (*FreeSample)(SampleDescriptor*);
    int32_t (*PlaySample)(VoiceHandle, SampleDescriptor*);
    int32_t (*HaltVoice)(VoiceHandle);
    int32_t (*SetVoiceRate)(VoiceHandle, int32_t);
    int32_t (*SetVoiceLevel)(VoiceHandle, int32_t);
    int32_t (*IsVoiceIdle)(VoiceHandle, int32_t*);
    int32_t (*MixPending)();
    int32_t (*FreeVoice)(VoiceHandle);
    int32_t (*ReleaseVoices)();
    int32_t (*CloseOutput)();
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

void ExportMixerState(MixerState& state);
// Puts the state in place; false, changing nothing, when a named sample is
// not a live one (or is retired), or a position, gain, ramp or count lies
// outside what the mixer itself can reach.
bool ImportMixerState(const MixerState& state);
// What the sound unit calls; MixerLibrary unless a test has put its own.
extern AudioLibraryTable AudioLibrary;
