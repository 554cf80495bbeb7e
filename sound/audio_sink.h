// Where the mixed sound goes. The mixer hands every block it makes, in order,
// to each installed sink: 44100 samples per second, mono, signed 16-bit. A
// sink is a plain function with a context pointer of its own (the sound
// device, a WAV recorder, a test's collector); several may be installed.
#pragma once

#include <cstdint>

constexpr int AudioSampleRate = 44100;

using AudioSinkFunction = void (*)(void* context, const int16_t* samples, int count);

constexpr int MaxAudioSinks = 4;

// False when the table is full or the same sink is already installed.
bool AddAudioSink(AudioSinkFunction sink, void* context);
// Removing a sink that is not installed does nothing.
void RemoveAudioSink(AudioSinkFunction sink, void* context);
// Hands one block to every installed sink. A sink must not add or remove
// sinks from inside its own call.
void DeliverAudio(const int16_t* samples, int count);
