// The settings file's reader: the defaults, then each good line over them.
#include "shell/settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <set>
#include <sstream>

#include "shell/key_names.h"

namespace {

// A settings file of a megabyte is already far past any real one.
constexpr size_t MaxSettingsSize = 1 << 20;

// Strips spaces and tabs only. A '\r' stays, so ParseSettings takes it off the line before
// trimming.
std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Changes the letters a-z alone, so the result does not hang on the locale and the bytes of UTF-8
// characters pass through as they were. Lower does the same the other way round.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A tab may stand in a line; the other bytes below 0x20 and DEL may not. The parameter is unsigned
// so that UTF-8 bytes of 0x80 and up count as text: as a signed char they would be negative and
// fall under 0x20.
bool ControlByte(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// "a, b,c": the trimmed items; false for an empty item between commas.
bool SplitList(const std::string& value, std::vector<std::string>& items) {
    items.clear();
    // An empty value is a good, empty list: "up =" in [pad] leaves that button bound to nothing,
    // which differs from leaving the line out and keeping the default.
    if (value.empty()) return true;
    std::string item;
    std::istringstream in(value);
    while (std::getline(in, item, ',')) {
        item = Trim(item);
        if (item.empty()) return false;
        items.push_back(item);
    }
    // getline gives no last empty item after a closing comma: "a," yields only "a", so the comma
    // itself is looked for. This counts on a trimmed value, as ParseSettings passes it; with "a, "
    // the loop meets the blank item instead.
    if (value.back() == ',') return false;
    return true;
}

// Takes the words in either case. `out` is written only on a match, so a bad word leaves the
// earlier value standing.
bool ParseBool(const std::string& v, bool& out) {
    const std::string l = Lower(v);
    if (l == "true" || l == "yes" || l == "on" || l == "1") {
        out = true;
        return true;
    }
    if (l == "false" || l == "no" || l == "off" || l == "0") {
        out = false;
        return true;
    }
    return false;
}

bool ParseInt(const std::string& v, int min, int max, int& out) {
    // Nine digits reach at most 999999999, which fits a 32-bit int, so atoi below cannot overflow.
    // Leading zeros count towards the nine, and a sign or a space fails the digit check.
    if (v.empty() || v.size() > 9) return false;
    for (char c : v)
        if (c < '0' || c > '9') return false;
    const int n = std::atoi(v.c_str());
    if (n < min || n > max) return false;
    out = n;
    return true;
}

// Each key's scan code, in order and once; false naming the bad name.
bool ParseKeyList(const std::string& value, std::vector<uint8_t>& codes, std::string& why) {
    std::vector<std::string> names;
    if (!SplitList(value, names)) {
        why = "an empty key name in the list";
        return false;
    }
    codes.clear();
    for (const std::string& name : names) {
        // The lookup gets the name in capitals, so the file may use either case, while the warning
        // quotes it as the user wrote it.
        const int code = ScanCodeForKeyName(Upper(name));
        if (code < 0) {
            why = "unknown key name '" + name + "'";
            return false;
        }
        // A code that is already in the list is skipped, so a key named twice keeps its first
        // place.
        bool seen = false;
        for (uint8_t c : codes) seen = seen || c == code;
        if (!seen) codes.push_back(static_cast<uint8_t>(code));
    }
    return true;
}

bool ParseButtonList(const std::string& value, HostPadMask& mask, std::string& why) {
    std::vector<std::string> names;
    if (!SplitList(value, names)) {
        why = "an empty button name in the list";
        return false;
    }
    // The mask is gathered in a local and handed over only once every name is known, so one bad
    // name leaves the whole earlier binding in place.
    HostPadMask m = 0;
    for (const std::string& name : names) {
        const int b = PadButtonForName(Lower(name));
        if (b < 0) {
            why = "unknown controller button '" + name + "'";
            return false;
        }
        m |= PadMask(b);
    }
    mask = m;
    return true;
}

// None and Unknown are kept apart for the warnings: keys before any header are reported by name,
// while those under an unknown header are passed over, as the header was reported.
enum class Section { None, Keys, Pad, Video, Sound, Paths, Unknown };

// The match is exact, so "[Keys]" is an unknown section although key and button names may be in
// either case.
Section SectionOf(const std::string& name) {
    if (name == "keys") return Section::Keys;
    if (name == "pad") return Section::Pad;
    if (name == "video") return Section::Video;
    if (name == "sound") return Section::Sound;
    if (name == "paths") return Section::Paths;
    return Section::Unknown;
}

// The position in this table is the index into HostPadSettings::buttons. Its order must agree with
// the `uses` table in WarnPadConflicts, and its length with the loop in ApplyPad.
constexpr const char* PadKeys[] = {"a", "b", "select", "start", "up", "down", "left", "right"};

// UnknownKey is warned about once for each section and key; BadValue every time, with the `why`
// text of the function that refused the value.
enum class Outcome { Applied, UnknownKey, BadValue };

Outcome ApplyPad(HostPadSettings& pad, const std::string& key, const std::string& value, std::string& why) {
    for (int i = 0; i < 8; ++i)
        if (key == PadKeys[i]) return ParseButtonList(value, pad.buttons[i], why) ? Outcome::Applied : Outcome::BadValue;
    if (key == "menu") return ParseButtonList(value, pad.menu, why) ? Outcome::Applied : Outcome::BadValue;
    if (key == "turbo_a") return ParseButtonList(value, pad.turboA, why) ? Outcome::Applied : Outcome::BadValue;
    if (key == "turbo_b") return ParseButtonList(value, pad.turboB, why) ? Outcome::Applied : Outcome::BadValue;
    if (key == "turbo_rate") {
        // `why` is set before the parse and holds the accepted form. The caller reads it only on
        // BadValue, so it does no harm when the value is good.
        why = "a whole number of presses a second, 1-30";
        return ParseInt(value, 1, 30, pad.turboRate) ? Outcome::Applied : Outcome::BadValue;
    }
    return Outcome::UnknownKey;
}

Outcome ApplyVideo(VideoSettings& v, const std::string& key, const std::string& value, std::string& why) {
    // The three yes/no keys share one path: the pointer picks the field to write, and null means
    // the key is one of those further down.
    bool* flag = key == "fullscreen" ? &v.fullscreen : key == "crop" ? &v.crop
                 : key == "integer_scaling"                 ? &v.integerScaling
                                                            : nullptr;
    if (flag) {
        why = "yes or no";
        return ParseBool(value, *flag) ? Outcome::Applied : Outcome::BadValue;
    }
    if (key == "scale") {
        why = "1-8 or auto";
        // "auto" is stored as 0. The number range starts at 1, so a written "scale = 0" is refused
        // and 0 can only come from "auto" or the default.
        if (Lower(value) == "auto") {
            v.scale = 0;
            return Outcome::Applied;
        }
        return ParseInt(value, 1, 8, v.scale) ? Outcome::Applied : Outcome::BadValue;
    }
    if (key == "aspect") {
        why = "8:7 or square";
        if (value == "8:7") v.aspect8to7 = true;
        else if (Lower(value) == "square") v.aspect8to7 = false;
        else return Outcome::BadValue;
        return Outcome::Applied;
    }
    if (key == "palette") {
        // Any text is taken here; whether it names a usable palette file is not checked while
        // parsing.
        v.palette = value;
        return Outcome::Applied;
    }
    return Outcome::UnknownKey;
}

Outcome ApplySound(SoundSettings& s, const std::string& key, const std::string& value, std::string& why) {
    if (key == "volume") {
        why = "a whole number 0-100";
        return ParseInt(value, 0, 100, s.volume) ? Outcome::Applied : Outcome::BadValue;
    }
    if (key == "mute") {
        why = "yes or no";
        return ParseBool(value, s.mute) ? Outcome::Applied : Outcome::BadValue;
    }
    return Outcome::UnknownKey;
}

// recent1 ... recent10 land in their places; the list is closed up after.
Outcome ApplyPaths(PathSettings& p, std::string recent[MaxRecentGames], const std::string& key,
                   const std::string& value) {
    if (key == "saves") {
        p.saves = value;
        return Outcome::Applied;
    }
    // The number must be written plainly: "recent1" to "recent10" match, while "recent01" and
    // "recent11" are unknown keys. No value is refused here, which is why this function has no
    // `why`.
    for (int i = 0; i < MaxRecentGames; ++i)
        if (key == "recent" + std::to_string(i + 1)) {
            recent[i] = value;
            return Outcome::Applied;
        }
    return Outcome::UnknownKey;
}

// Only warns; the bindings stay as they are. Each further use of a button is paired with the first
// one in table order: a button on a, turbo_b and menu gives "a and turbo_b" and "a and menu".
void WarnPadConflicts(const HostPadSettings& pad, std::vector<SettingsWarning>& warnings) {
    struct Use {
        const char* name;
        HostPadMask mask;
    };
    const Use uses[] = {{"a", pad.buttons[0]},     {"b", pad.buttons[1]},    {"select", pad.buttons[2]},
                        {"start", pad.buttons[3]}, {"up", pad.buttons[4]},   {"down", pad.buttons[5]},
                        {"left", pad.buttons[6]},  {"right", pad.buttons[7]}, {"turbo_a", pad.turboA},
                        {"turbo_b", pad.turboB},   {"menu", pad.menu}};
    for (int b = 0; b < HostPadButtonCount; ++b) {
        const char* first = nullptr;
        for (const Use& u : uses) {
            if (!(u.mask & PadMask(b))) continue;
            if (!first) {
                first = u.name;
                continue;
            }
            warnings.push_back({0, std::string("controller button '") + PadButtonName(b) + "' is bound to both " +
                                       first + " and " + u.name + " in [pad]"});
        }
    }
}

}  // namespace

SettingsParse ParseSettings(const std::string& text) {
    SettingsParse result;
    Settings& s = result.settings;
    std::vector<SettingsWarning>& warnings = result.warnings;
    std::set<std::string> warned;  // "section\nkey" and "[section" already named
    std::string recent[MaxRecentGames];
    bool recentGiven = false;
    Section section = Section::None;
    std::string sectionName;
    std::istringstream lines(text);
    std::string raw;
    for (int number = 1; std::getline(lines, raw); ++number) {
        auto warn = [&](const std::string& why) { warnings.push_back({number, why}); };
        // This has to come before the control byte check: '\r' is 0x0D, so without it every line
        // of a file with CRLF ends would be refused as not text.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        bool control = false;
        for (char c : raw) control = control || ControlByte(static_cast<unsigned char>(c));
        // Checked before the line is taken for anything, so a damaged header does not change the
        // section. SplitLines in the writer goes by the same rule, and the two must agree on what
        // counts as a key.
        if (control) {
            warn("the line holds bytes that are not text");
            continue;
        }
        const std::string line = Trim(raw);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            // A comment after a header is not supported: "[pad] # mine" does not end in ']' and
            // lands here. Past this test the line holds at least "[]", so size() - 2 below cannot
            // wrap.
            if (line.back() != ']') {
                warn("unterminated section header '" + line + "'");
                section = Section::Unknown;  // its keys are not taken for another section's
                sectionName.clear();
                continue;
            }
            sectionName = Trim(line.substr(1, line.size() - 2));
            section = SectionOf(sectionName);
            if (section == Section::Unknown && warned.insert("[" + sectionName).second)
                warn("unknown section [" + sectionName + "]");
            continue;
        }
        // The first '=' splits the line, so a value may hold more of them: "saves = /a=b" gives
        // the key "saves" and the value "/a=b".
        const size_t equals = line.find('=');
        if (equals == std::string::npos) {
            warn("expected KEY = VALUE, found '" + line + "'");
            continue;
        }
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (key.empty()) {
            warn("a value without a key: '" + line + "'");
            continue;
        }
        if (section == Section::None) {
            if (warned.insert("\n" + key).second) warn("key '" + key + "' before any [section]");
            continue;
        }
        if (section == Section::Unknown) continue;  // named once, with its header
        std::string why;
        // Starts as UnknownKey so that a name KeyFunctionForName does not know in [keys] reaches
        // the common warning below without a branch of its own.
        Outcome outcome = Outcome::UnknownKey;
        switch (section) {
            case Section::Keys: {
                KeyFunction f;
                if (KeyFunctionForName(key, f)) {
                    // ParseKeyList may fail with the list half filled, so it works on this local,
                    // which replaces the binding only when the whole value was good.
                    std::vector<uint8_t> codes;
                    outcome = ParseKeyList(value, codes, why) ? Outcome::Applied : Outcome::BadValue;
                    if (outcome == Outcome::Applied) s.keys.keys[static_cast<int>(f)] = std::move(codes);
                }
                break;
            }
            case Section::Pad: outcome = ApplyPad(s.pad, key, value, why); break;
            case Section::Video: outcome = ApplyVideo(s.video, key, value, why); break;
            case Section::Sound: outcome = ApplySound(s.sound, key, value, why); break;
            case Section::Paths:
                outcome = ApplyPaths(s.paths, recent, key, value);
                recentGiven = recentGiven || (outcome == Outcome::Applied && key != "saves");
                break;
            default: break;
        }
        if (outcome == Outcome::UnknownKey && warned.insert(sectionName + "\n" + key).second)
            warn("unknown key '" + key + "' in [" + sectionName + "]");
        if (outcome == Outcome::BadValue) warn("bad value '" + value + "' for " + key + ": " + why);
    }
    // Gaps and repeats go, and the first place wins: recent1 = x, recent3 = y and recent4 = x
    // become the list x, y.
    if (recentGiven)
        for (const std::string& r : recent) {
            bool seen = r.empty();
            for (const std::string& kept : s.paths.recent) seen = seen || kept == r;
            if (!seen) s.paths.recent.push_back(r);
        }
    // Conflicts are looked for only now, in the final bindings, so a line that clashes with a
    // default the file never mentions is found too, and a clash that a later line undoes is not
    // reported.
    for (const KeyConflict& c : FindKeyConflicts(s.keys)) warnings.push_back({0, c.text + " in [keys]"});
    WarnPadConflicts(s.pad, warnings);
    return result;
}

SettingsParse LoadSettingsFile(const std::string& path) {
    SettingsParse defaults;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        // Having no settings file is the normal first start, so only other failures are told.
        if (errno != ENOENT) defaults.warnings.push_back({0, std::string("cannot read it (") + std::strerror(errno) + ")"});
        return defaults;
    }
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() <= MaxSettingsSize) text.append(buffer, n);
    // Opening can succeed where reading fails, as with a folder on Linux, so the stream's error
    // state is asked before the file is closed. The loop above stops soon after the limit is
    // passed: exactly 1048576 bytes are accepted, one more is refused, and a huge file is never
    // read whole.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || text.size() > MaxSettingsSize) {
        defaults.warnings.push_back({0, failed ? "cannot read it" : "larger than 1 MB: not read"});
        return defaults;
    }
    return ParseSettings(text);
}

std::string FormatSettingsWarning(const std::string& path, const SettingsWarning& w) {
    return "brisca: " + path + (w.line > 0 ? ":" + std::to_string(w.line) : std::string()) + ": " + w.text;
}

std::string DefaultSettingsPath(const char* xdgConfigHome, const char* home) {
    // A relative or empty XDG_CONFIG_HOME is passed over in favour of HOME. Null, which getenv
    // gives for an unset variable, is tested before the first character is looked at.
    if (xdgConfigHome && xdgConfigHome[0] == '/') return std::string(xdgConfigHome) + "/brisca/brisca.conf";
    if (home && home[0] != '\0') return std::string(home) + "/.config/brisca/brisca.conf";
    return {};
}

std::string SettingsPathFromEnvironment() {
    return DefaultSettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}
