// Recording the mixed sound as a 16-bit mono 44100 Hz WAV file. The header
// is rewritten with the current sizes after every block and the file is
// flushed, so a recording cut off by a signal or a crash is still a valid
// file holding everything up to the last whole frame.
#pragma once

#include <cstdint>
#include <cstdio>

struct Console;

struct WavWriterRecord {
    std::FILE* file;     // null when closed
    uint32_t dataBytes;  // sample bytes written so far
    bool failed;         // a write failed or the file is full; nothing more is written
};

// Creates (or truncates) the file and writes an empty header; false when the
// file cannot be written, the record left closed.
bool WavOpen(WavWriterRecord& wav, const char* path);
// Appends the samples and brings the header up to date. Nothing happens once
// the record is closed or has failed; a WAV file stops short of 4 GB.
void WavAppend(WavWriterRecord& wav, const int16_t* samples, int count);
// Closes the file; harmless when already closed.
void WavClose(WavWriterRecord& wav);

// The program's recording of everything the mixer produces.
// Opens the file and installs the recording as an audio sink; false when
// the file cannot be written (then nothing is recorded).
bool StartAudioRecording(Console& c, const char* path);
// Removes the sink and closes the file; harmless when not recording.
void StopAudioRecording(Console& c);
