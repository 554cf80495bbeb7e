/*
 * Turns the JSON arguments of tools into checked C++ values, and bytes into base64 and back. The
 * *Value functions convert a value already in hand, with `what` naming it in the message; the
 * *Argument functions look a member up by name and return the fallback when it is absent. A value
 * of the wrong kind or range ends in Refuse, whose ArgumentError the server turns into an
 * invalid-arguments answer. DecodeBase64 reports failure by returning false instead. Nothing here
 * keeps state between calls.
 */
#include "shell/serve_args.h"

#include <cctype>
#include <cmath>

namespace {

// The index is the bit number in a button byte, for ButtonsValue and ButtonNames alike, so the
// order must stay.
constexpr const char* ButtonName[8] = {"A", "B", "Select", "Start", "Up", "Down", "Left", "Right"};

std::string Lower(const std::string& text) {
    std::string lower = text;
    // tolower is undefined for negative values, which a plain char from UTF-8 text can have, hence
    // the cast.
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower;
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Being noreturn, it lets callers end a branch with it and return no value there.
[[noreturn]] void Refuse(const std::string& text) { throw ArgumentError(text); }

}  // namespace

// Catches misspelt names, which the *Argument functions would take for absent ones and answer with
// the fallback.
void CheckNames(const Json& args, std::initializer_list<const char*> known) {
    if (!args.is_object()) Refuse("the arguments must be an object");
    for (auto it = args.begin(); it != args.end(); ++it) {
        bool found = false;
        for (const char* name : known) found = found || it.key() == name;
        if (!found) Refuse("unknown argument \"" + it.key() + "\"");
    }
}

int64_t IntegerValue(const Json& value, const std::string& what, int64_t lo, int64_t hi) {
    const std::string range = what + " must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
    // Asked first because is_number_integer also holds for unsigned values, and one above the
    // int64_t range would turn negative in that branch.
    if (value.is_number_unsigned()) {
        const uint64_t n = value.get<uint64_t>();
        // A negative `hi` is sorted out before its cast, which would make it huge. Once n is no
        // more than `hi` it fits int64_t, so the comparison with `lo` is sound.
        if (hi < 0 || n > static_cast<uint64_t>(hi) || static_cast<int64_t>(n) < lo) Refuse(range);
        return static_cast<int64_t>(n);
    }
    if (value.is_number_integer()) {
        const int64_t n = value.get<int64_t>();
        if (n < lo || n > hi) Refuse(range);
        return n;
    }
    if (value.is_number_float()) {
        // 10.0 is ten; 1e400 (infinite), 1.5 and the like are no integers.
        const double d = value.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi))
            Refuse(range);
        return static_cast<int64_t>(d);
    }
    Refuse(range);
}

int64_t IntegerArgument(const Json& args, const char* name, int64_t lo, int64_t hi, int64_t fallback) {
    const auto it = args.find(name);
    // The fallback is not held to the range, so a caller may pass a value outside it to recognise
    // an absent argument. A null that is present is refused.
    return it == args.end() ? fallback : IntegerValue(*it, name, lo, hi);
}

uint16_t AddressValue(const Json& value, const std::string& what) {
    const std::string form = what + " must be an address from 0 to 65535, or hex such as \"$C000\" or \"0xC000\"";
    if (!value.is_string()) {
        if (!value.is_number()) Refuse(form);
        return static_cast<uint16_t>(IntegerValue(value, what, 0, 0xFFFF));
    }
    const std::string& text = value.get_ref<const std::string&>();
    size_t at = 0;
    if (text.size() > 1 && text[0] == '$')
        at = 1;
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        at = 2;
    else
        Refuse(form);
    // At most four digits follow the prefix, so the result fits 16 bits. The size tests above made
    // sure of at least one.
    if (text.size() - at > 4) Refuse(form);
    unsigned address = 0;
    for (size_t i = at; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0) Refuse(form);
        // "$C000" goes 12, 192, 3072, 49152. A string without a prefix, such as "49152", is
        // refused above rather than read as decimal or hex.
        address = address * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<uint16_t>(address);
}

bool FlagArgument(const Json& args, const char* name, bool fallback) {
    const auto it = args.find(name);
    if (it == args.end()) return fallback;
    if (!it->is_boolean()) Refuse(std::string(name) + " must be true or false");
    return it->get<bool>();
}

std::string StringArgument(const Json& args, const char* name, size_t maxLength, const std::string& fallback) {
    const auto it = args.find(name);
    if (it == args.end()) return fallback;
    // The length is counted in bytes, not characters, and an empty string is refused rather than
    // taken as absent.
    if (!it->is_string() || it->get_ref<const std::string&>().empty() ||
        it->get_ref<const std::string&>().size() > maxLength)
        Refuse(std::string(name) + " must be a string of 1 to " + std::to_string(maxLength) + " bytes");
    return it->get<std::string>();
}

uint8_t ButtonsValue(const Json& value, const std::string& what) {
    const std::string form = what +
                             " must be a byte (A, B, Select, Start, Up, Down, Left, Right from bit 0) or a list of "
                             "those names";
    if (value.is_number()) return static_cast<uint8_t>(IntegerValue(value, what, 0, 255));
    auto bit = [&](const Json& name) -> uint8_t {
        if (!name.is_string()) Refuse(form);
        const std::string lower = Lower(name.get<std::string>());
        for (int i = 0; i < 8; ++i)
            if (lower == Lower(ButtonName[i])) return static_cast<uint8_t>(1u << i);
        Refuse(what + ": no button is called \"" + name.get<std::string>() + "\" (A, B, Select, Start, Up, Down, "
               "Left, Right)");
    };
    if (value.is_string()) return bit(value);
    if (!value.is_array()) Refuse(form);
    uint8_t buttons = 0;
    // Names count in either case and repeats change nothing: ["a", "Right", "A"] gives 1 | 128 =
    // 129. An empty list gives 0, no button held.
    for (const Json& name : value) buttons |= bit(name);
    return buttons;
}

// The reverse of ButtonsValue, in bit order: 129 becomes ["A", "Right"].
Json ButtonNames(uint8_t buttons) {
    Json names = Json::array();
    for (int i = 0; i < 8; ++i)
        if (buttons & (1u << i)) names.push_back(ButtonName[i]);
    return names;
}

std::vector<uint8_t> BytesValue(const Json& value, const std::string& what, size_t maxCount) {
    const std::string form = what + " must be a list of 1 to " + std::to_string(maxCount) +
                             " numbers from 0 to 255, or a string of as many hex digit pairs";
    std::vector<uint8_t> bytes;
    if (value.is_array()) {
        if (value.empty() || value.size() > maxCount) Refuse(form);
        bytes.reserve(value.size());
        for (const Json& byte : value) {
            if (!byte.is_number()) Refuse(form);
            bytes.push_back(static_cast<uint8_t>(IntegerValue(byte, what + " entries", 0, 255)));
        }
        return bytes;
    }
    if (!value.is_string()) Refuse(form);
    // The first digit of an unfinished pair; -1 means none, as 0 is a digit itself.
    int high = -1;
    for (const char ch : value.get_ref<const std::string&>()) {
        if (ch == ' ') {
            // Spaces may stand between pairs but not inside one: "A9 00" gives 169 and 0, while "A
            // 9" is refused.
            if (high >= 0) Refuse(form);
            continue;
        }
        const int digit = HexDigit(ch);
        if (digit < 0) Refuse(form);
        if (high < 0) {
            high = digit;
            continue;
        }
        if (bytes.size() == maxCount) Refuse(form);
        bytes.push_back(static_cast<uint8_t>(high * 16 + digit));
        high = -1;
    }
    // A digit left without its partner is refused, and so is a string with no digits at all.
    if (high >= 0 || bytes.empty()) Refuse(form);
    return bytes;
}

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Digit(char ch) {
    if (ch >= 'A' && ch <= 'Z') return ch - 'A';
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9') return ch - '0' + 52;
    if (ch == '+') return 62;
    if (ch == '/') return 63;
    return -1;
}

}  // namespace

std::string EncodeBase64(const uint8_t* data, size_t size) {
    std::string text;
    text.reserve((size + 2) / 3 * 4);
    for (size_t i = 0; i < size; i += 3) {
        // Three bytes make four digits; absent ones count as zero and their digits become '='. The
        // single byte $4D gives 19 and 16, so "TQ==".
        const uint32_t chunk = static_cast<uint32_t>(data[i]) << 16 |
                               (i + 1 < size ? static_cast<uint32_t>(data[i + 1]) << 8 : 0) |
                               (i + 2 < size ? data[i + 2] : 0);
        text += Alphabet[chunk >> 18 & 63];
        text += Alphabet[chunk >> 12 & 63];
        text += i + 1 < size ? Alphabet[chunk >> 6 & 63] : '=';
        text += i + 2 < size ? Alphabet[chunk & 63] : '=';
    }
    return text;
}

bool DecodeBase64(const std::string& text, std::vector<uint8_t>& bytes) {
    size_t end = text.size();
    for (int pad = 0; pad < 2 && end > 0 && text[end - 1] == '='; ++pad) --end;
    // A lone digit in the last group holds no whole byte.
    if (end % 4 == 1) return false;
    // Padding may be left out, but if present it must fill the last group exactly: "TQ" and "TQ=="
    // pass, "TQ=" does not.
    if (end != text.size() && (end + (4 - end % 4) % 4) != text.size()) return false;
    bytes.clear();
    bytes.reserve(end / 4 * 3 + 2);
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < end; ++i) {
        const int digit = Base64Digit(text[i]);
        if (digit < 0) return false;
        // Old bits run off the top of the word, which does no harm: fewer than eight are still
        // waiting when a digit comes in.
        bits = bits << 6 | static_cast<uint32_t>(digit);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> count));
        }
    }
    // Up to four bits can be left over and are ignored, so "TR==" decodes to the same byte as
    // "TQ==".
    return true;
}
