/*
 * Turns script text into a list of pass ranges with their scan codes, then lays the ranges that
 * cover a pass over a key snapshot. Loading reads the text through the console and hands it to the
 * parser. Parsing is all or nothing: the first bad line ends it with ok false, an error naming
 * that line and no entries, so a caller must check ok before using the script.
 */
#include "shell/input_script.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "console/console.h"

namespace {

enum class Pass { Ok, Malformed, OutOfRange };

// The first-digit test turns away signs and leading blanks, which strtoll would accept. Trailing
// text is tested before the range, so a huge number followed by a letter is malformed, not out of
// range. Passes count from 1, so "0" is malformed; out is set only on Ok.
Pass ParsePass(const std::string& text, int64_t& out) {
    if (text.empty() || text[0] < '0' || text[0] > '9') return Pass::Malformed;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0') return Pass::Malformed;
    if (errno == ERANGE) return Pass::OutOfRange;
    if (errno != 0 || v < 1) return Pass::Malformed;
    out = v;
    return Pass::Ok;
}

// Control bytes other than the white space of text lines; a NUL would also
// cut the line short wherever it is printed.
bool ControlByte(unsigned char c) { return (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') || c == 0x7F; }

std::string HexByte(unsigned char c) {
    static constexpr char Digits[] = "0123456789ABCDEF";
    return std::string("0x") + Digits[c >> 4] + Digits[c & 15];
}

}  // namespace

void InputScript::Apply(int64_t pass, uint8_t keys[256]) const {
    // Ranges may overlap: bits are only set, so the order of entries does not matter and keys
    // already held stay held.
    for (const ScriptedKeys& e : entries)
        if (pass >= e.from && pass <= e.to)
            for (uint8_t code : e.scanCodes) keys[code] |= 0x80;
}

InputScriptResult ParseInputScript(const std::string& text) {
    InputScriptResult result;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Checked before the comment is cut off, so a control byte inside a comment fails the
        // script too.
        for (size_t column = 0; column < line.size(); ++column)
            if (ControlByte(static_cast<unsigned char>(line[column]))) {
                result.error = "line " + std::to_string(number) + ": byte " +
                               HexByte(static_cast<unsigned char>(line[column])) + " at column " +
                               std::to_string(column + 1) + " is not text";
                result.script.entries.clear();
                return result;
            }
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string fromText, toText, key;
        if (!(words >> fromText)) continue;  // blank or comment only
        auto fail = [&](const std::string& why) {
            result.error = "line " + std::to_string(number) + ": " + why;
            result.script.entries.clear();
            return result;
        };
        ScriptedKeys entry{};
        switch (ParsePass(fromText, entry.from)) {
            case Pass::Ok: break;
            case Pass::OutOfRange: return fail("frame number '" + fromText + "' is out of range");
            case Pass::Malformed: return fail("'" + fromText + "' is not a frame number");
        }
        if (!(words >> toText)) return fail("expected FROM TO KEY [KEY...]");
        switch (ParsePass(toText, entry.to)) {
            case Pass::Ok: break;
            case Pass::OutOfRange: return fail("frame number '" + toText + "' is out of range");
            case Pass::Malformed: return fail("expected FROM TO KEY [KEY...]");
        }
        // FROM equal to TO is allowed: "5 5 Z" holds Z for pass 5 alone.
        if (entry.to < entry.from) return fail("TO is before FROM");
        while (words >> key) {
            const int code = ScanCodeForKeyName(key);
            if (code < 0) return fail("unknown key name '" + key + "'");
            entry.scanCodes.push_back(static_cast<uint8_t>(code));
        }
        if (entry.scanCodes.empty()) return fail("expected FROM TO KEY [KEY...]");
        result.script.entries.push_back(std::move(entry));
    }
    // Also reached when no line gave an entry, so an empty or comment-only script is valid.
    result.ok = true;
    return result;
}

InputScriptResult LoadInputScript(Console& c, const std::string& path) {
    InputScriptResult r;
    std::string text;
    std::string error;
    if (!ReadRunInputFile(c, path, MaxInputScriptSize, &text, &error)) {
        r.error = "cannot read " + path + " (" + error + ")";
        return r;
    }
    return ParseInputScript(text);
}
