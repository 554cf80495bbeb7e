// The server's machine and the tools that work it: one console with its
// image, the buttons held, the frames run and the named state slots. Each
// tool takes its arguments as a JSON object and answers with a plain JSON
// result (for JSON-RPC callers), a text (for agents) and, for the picture,
// a PNG; bad arguments throw ArgumentError, refusals Refusal.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "shell/serve_args.h"

struct ServeSlot {
    std::vector<uint8_t> state;
    uint64_t frame = 0;
};

class ServeMachine {
public:
    // Console messages go to `log`, never to the replies.
    explicit ServeMachine(std::ostream& log);
    ~ServeMachine();
    ServeMachine(const ServeMachine&) = delete;
    ServeMachine& operator=(const ServeMachine&) = delete;

    // Loads the image in place of the current one, which stays when this
    // one is refused: false with the reason in `why`.
    bool Load(const std::string& path, std::string* why);
    // Writes the battery file and lets the image go; false when the battery
    // file could not be written (said on the log).
    bool Finish();

    Console& console() { return *console_; }
    std::ostream& log() { return log_; }
    const std::string& imagePath() const { return imagePath_; }
    uint32_t tag() const { return tag_; }

    uint64_t frame = 0;  // frames run since the image was loaded
    uint8_t held[2] = {0, 0};  // buttons held from press until release
    std::map<std::string, ServeSlot> slots;

private:
    std::ostream& log_;
    ConsolePtr console_;
    std::string imagePath_;
    uint32_t tag_ = 0;
    std::ostream* outerLog_;
};

struct ToolReply {
    Json result;                 // the plain JSON-RPC result
    std::string text;            // the same for an agent to read
    std::vector<uint8_t> png;    // a picture, when the tool gives one
};

struct ServeTool {
    const char* name;
    const char* description;
    Json (*schema)();  // the arguments, as JSON Schema
    ToolReply (*run)(ServeMachine& machine, const Json& args);
};

const std::vector<ServeTool>& ServeTools();
// Null when there is no such tool.
const ServeTool* FindServeTool(const std::string& name);

// Limits of one request.
constexpr int64_t MaxStepFrames = 36000;
constexpr size_t MaxSlots = 64;
constexpr size_t MaxSlotName = 64;
