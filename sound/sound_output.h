// The sound unit's side of the audio library: nine voices, the built
// waveforms and the delta-modulation sample of the moment.
#pragma once

#include <cstdint>
#include <vector>

#include "sound/audio_library.h"

struct Console;

constexpr int SoundVoiceCount = 9;

struct SoundOutputRecord {
    // 0 square 1, 1 square 2, 2 triangle, 3 noise, 4 delta modulation and
    // $4011 PCM, 5-8 the Namco 106 channels.
    VoiceHandle voices[SoundVoiceCount];
    SampleDescriptor* dutyWaves[4];  // 12.5, 25, 50 and 75 per cent pulses
    SampleDescriptor* triangleWave;
    SampleDescriptor* noiseWave;
    SampleDescriptor* dmcWave;  // owned by voice 4; null when none
    bool vectorDecoder;         // the eight-lane delta-modulation decoder
};


// Opens the output, makes the voices and the waveforms, resets the channels.
// Without a working output the emulation runs silently: nothing is checked.
void SoundStart(Console& c);
// Halts and frees the voices, frees every sample, closes the output.
void SoundStop(Console& c);
// Halts voices 0-4 (the console reset); the Namco 106 voices keep playing.
void SilenceVoices(Console& c);

// A sample holding a copy of the bytes; null when it cannot be made.
SampleDescriptor* CreateSample(Console& c, const int8_t* bytes, uint32_t length, uint16_t rate, uint16_t format);
// Frees the sample and its descriptor; null does nothing.
void DestroySample(Console& c, SampleDescriptor* sample);

// The waveform bytes: pulse waves of 64 bytes by duty index, the 64-byte
// triangle and the 20008-byte noise run sequence.
std::vector<int8_t> PulseWaveBytes(int duty);
std::vector<int8_t> TriangleWaveBytes();
std::vector<int8_t> NoiseWaveBytes();
// Creates the six waves, looping, at 44100.
void BuildWaveforms(Console& c);
