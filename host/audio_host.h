// The sound device: the mixer's output (sound/audio_sink.h) queued to an
// SDL audio device from the main thread, 44100 Hz signed 16-bit mono.
#pragma once

// Opens the default output device and installs it as an audio sink. False
// when there is no device: that is not an error, the program runs silently.
bool OpenAudioDevice();
// Removes the sink and closes the device; harmless when none is open.
void CloseAudioDevice();
