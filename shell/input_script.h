// Scripted keys for automation: each line "FROM TO KEY [KEY...]" holds the
// named keys during passes FROM to TO (1-based, inclusive).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/key_names.h"  // ScanCodeForKeyName

struct Console;

// An input script of a few MB already holds years of frames.
constexpr uint64_t MaxInputScriptSize = 4u << 20;

struct ScriptedKeys {
    int64_t from;
    int64_t to;
    std::vector<uint8_t> scanCodes;
};

struct InputScript {
    std::vector<ScriptedKeys> entries;
    // ORs the keys held in `pass` into a 256-byte snapshot.
    void Apply(int64_t pass, uint8_t keys[256]) const;
};

struct InputScriptResult {
    bool ok = false;
    std::string error;  // names the line
    InputScript script;
};

InputScriptResult ParseInputScript(const std::string& text);
// Reads the script as an input of `console`'s run (never overwritten by it).
InputScriptResult LoadInputScript(Console& console, const std::string& path);
