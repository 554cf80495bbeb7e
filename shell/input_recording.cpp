/*
 * Keeps one sorted list of held scan codes per emulated frame and turns those lists into script
 * text, merging runs of equal frames. Frames are added and dropped at the end of the vector only,
 * so a frame's index plus one is its number in the script. The CRC line is written and found
 * through the same prefix constant, which keeps the two sides in step.
 */
#include "shell/input_recording.h"

#include <cstdio>
#include <sstream>

#include "console/input.h"
#include "shell/bindings.h"
#include "shell/key_names.h"
#include "shell/session.h"

namespace {

// The functions whose keys change what the machine does.
constexpr KeyFunction MachineFunctions[] = {
    KeyFunction::Pad1A,    KeyFunction::Pad1B,    KeyFunction::Pad1Select, KeyFunction::Pad1Start,
    KeyFunction::Pad1Up,   KeyFunction::Pad1Down, KeyFunction::Pad1Left,   KeyFunction::Pad1Right,
    KeyFunction::Pad2A,    KeyFunction::Pad2B,    KeyFunction::Pad2Select, KeyFunction::Pad2Start,
    KeyFunction::Pad2Up,   KeyFunction::Pad2Down, KeyFunction::Pad2Left,   KeyFunction::Pad2Right,
    KeyFunction::Microphone, KeyFunction::Reset,
};

constexpr const char* CrcLine = "# image CRC-32 ";

}  // namespace

void RecordFrameInput(InputRecording& r, const Session& s) {
    bool machine[256] = {};
    const KeyBindings& bindings = s.bindings ? *s.bindings : DefaultKeyBindings();
    for (KeyFunction f : MachineFunctions)
        for (uint8_t code : bindings.keys[static_cast<int>(f)]) machine[code] = true;
    machine[ScanCode::I] = machine[ScanCode::S] = true;
    std::vector<uint8_t> held;
    // Going up through the codes gives equal key sets equal vectors, which the merging in
    // RecordingText compares. A code without a name is left out because RecordingText appends the
    // name with no test for null.
    for (int code = 0; code < 256; ++code)
        if (machine[code] && s.input.keys[code] && KeyNameForScanCode(static_cast<uint8_t>(code)))
            held.push_back(static_cast<uint8_t>(code));
    r.frames.push_back(std::move(held));
}

void DropRecordedFrame(InputRecording& r) {
    if (!r.frames.empty()) r.frames.pop_back();
}

std::string RecordingText(const InputRecording& r, const char* version) {
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08X", r.imageCrc);
    std::string text = std::string("# ") + version + " input recording: " + std::to_string(r.frames.size()) +
                       " frames from power-on\n" + CrcLine + crc + "\n";
    for (size_t from = 0; from < r.frames.size();) {
        // Frames holding Z, Z, Z and nothing give from 0 and to 2, so the line is "1 3 Z"; the
        // empty fourth frame writes none.
        size_t to = from;
        while (to + 1 < r.frames.size() && r.frames[to + 1] == r.frames[from]) ++to;
        if (!r.frames[from].empty()) {
            text += std::to_string(from + 1) + " " + std::to_string(to + 1);
            for (uint8_t code : r.frames[from]) text += std::string(" ") + KeyNameForScanCode(code);
            text += "\n";
        }
        from = to + 1;
    }
    return text;
}

bool RecordedImageCrc(const std::string& scriptText, uint32_t& crc) {
    std::istringstream lines(scriptText);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '#') break;  // the comments at the top only
        if (line.rfind(CrcLine, 0) != 0) continue;
        const std::string digits = line.substr(std::string(CrcLine).size(), 8);
        // A line cut short gives fewer than 8 digits and fails here, so stoul cannot throw and its
        // value fits 32 bits.
        if (digits.size() != 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return false;
        crc = static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
        return true;
    }
    return false;
}
