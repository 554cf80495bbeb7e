// Where the mixed sound goes. The mixer hands every block it makes, in order,
// to the console's host and to each installed sink: 44100 samples per
// second, mono, signed 16-bit. A sink is a plain function with a context
// pointer of its own (a WAV recorder, a test's collector); several may be
// installed.
#pragma once

#include <cstdint>

#include "console/host.h"

struct Console;

using AudioSinkFunction = void (*)(void* context, const int16_t* samples, int count);

constexpr int MaxAudioSinks = 4;

struct InstalledSink {
    AudioSinkFunction sink;
    void* context;
};

// The installed sinks, in the order they were added.
struct AudioSinksRecord {
    InstalledSink sinks[MaxAudioSinks];
    int count;
};

// False when the table is full or the same sink is already installed.
bool AddAudioSink(Console& c, AudioSinkFunction sink, void* context);
// Removing a sink that is not installed does nothing.
void RemoveAudioSink(Console& c, AudioSinkFunction sink, void* context);
// Hands one block to the host (unless muted) and every installed sink. A sink must not add or remove
// sinks from inside its own call.
void DeliverAudio(Console& c, const int16_t* samples, int count);
