// --record-input: every emulated frame's held keys that reach the machine
// (the ones bound to the controllers, the microphone and reset, and the
// debugging keys I and S), written at exit as an input script: lines FROM
// TO KEY..., consecutive frames with the same keys merged, after comment
// lines naming the program and the image's CRC-32. Played back with --input
// on the same image from power-on (with the same key bindings) it gives the
// same frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Session;

struct InputRecording {
    std::string path;
    uint32_t imageCrc = 0;
    std::vector<std::vector<uint8_t>> frames;  // scan codes held in each frame, ascending
};

// After a frame ran.
void RecordFrameInput(InputRecording& r, const Session& s);
// A frame stepped back over (rewind): it is no longer part of the run.
void DropRecordedFrame(InputRecording& r);
// The script's text.
std::string RecordingText(const InputRecording& r, const char* version);

// The CRC-32 a script's "# image CRC-32 XXXXXXXX" line names; false when it
// names none (a script written by hand).
bool RecordedImageCrc(const std::string& scriptText, uint32_t& crc);
