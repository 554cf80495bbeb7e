/*
 * Ties scan codes to functions: it supplies the default keys, translates function names, finds
 * keys with two uses and reduces 256 key states to one held flag per function. KeyFunction's
 * numeric value indexes the name table, the key lists and the `held` array alike, so the order of
 * that enum binds them together.
 */
#include "shell/bindings.h"

#include "console/input.h"
#include "shell/key_names.h"

namespace {

// The names stand in KeyFunction's order, which the compiler does not check. A new function needs
// its name at the same position; a list left too short ends in null pointers, which the comparison
// in KeyFunctionForName cannot take.
constexpr const char* FunctionNames[KeyFunctionCount] = {
    "pad1.a",     "pad1.b",     "pad1.select", "pad1.start", "pad1.up",    "pad1.down",   "pad1.left",
    "pad1.right", "pad2.a",     "pad2.b",      "pad2.select", "pad2.start", "pad2.up",    "pad2.down",
    "pad2.left",  "pad2.right", "microphone",  "reset",      "quit",       "save",        "load",
    "pause",      "fast_forward", "fullscreen", "screenshot", "menu",      "volume_up",   "volume_down",
    "mute",       "rewind",     "frame_advance", "slow_motion",
};

KeyBindings MakeDefaults() {
    using namespace ScanCode;
    KeyBindings b;
    // A call replaces the function's whole list, so each function is set once with all its keys. A
    // function without a call has an empty list and is never held.
    auto set = [&](KeyFunction f, std::vector<uint8_t> codes) { b.keys[static_cast<int>(f)] = std::move(codes); };
    set(KeyFunction::Pad1A, {Z, LeftAlt, Decimal});
    set(KeyFunction::Pad1B, {LeftShift, LeftCtrl, Numpad0});
    set(KeyFunction::Pad1Select, {Tab});
    set(KeyFunction::Pad1Start, {Return});
    set(KeyFunction::Pad1Up, {Up, U});
    set(KeyFunction::Pad1Down, {Down, J});
    set(KeyFunction::Pad1Left, {Left, H});
    set(KeyFunction::Pad1Right, {Right, K});
    // Controller 2 of the console has no Select or Start.
    set(KeyFunction::Pad2A, {End});
    set(KeyFunction::Pad2B, {Delete});
    set(KeyFunction::Pad2Up, {Numpad8});
    set(KeyFunction::Pad2Down, {Numpad5});
    set(KeyFunction::Pad2Left, {Numpad4});
    set(KeyFunction::Pad2Right, {Numpad6});
    set(KeyFunction::Microphone, {M});
    set(KeyFunction::Reset, {R});
    set(KeyFunction::Quit, {Escape});
    set(KeyFunction::Save, {F5});
    set(KeyFunction::Load, {F7});
    set(KeyFunction::Pause, {P});
    set(KeyFunction::FastForward, {Grave});
    set(KeyFunction::FullScreen, {F11});
    set(KeyFunction::Screenshot, {F12});
    set(KeyFunction::Menu, {F1});
    set(KeyFunction::VolumeUp, {Equals});
    set(KeyFunction::VolumeDown, {Minus});
    set(KeyFunction::Mute, {F8});
    set(KeyFunction::Rewind, {Backspace});
    set(KeyFunction::FrameAdvance, {F9});
    set(KeyFunction::SlowMotion, {F10});
    return b;
}

bool ReservedKey(uint8_t code) {
    // The range test relies on the scan codes of 1 to 9 being consecutive.
    return (code >= ScanCode::Digit1 && code <= ScanCode::Digit9) || code == ScanCode::I || code == ScanCode::S;
}

std::string NameOf(uint8_t code) {
    const char* name = KeyNameForScanCode(code);
    return name ? name : "?";
}

}  // namespace

const char* KeyFunctionName(KeyFunction f) { return FunctionNames[static_cast<int>(f)]; }

// The match is exact, case included, and `out` is left alone when there is none.
bool KeyFunctionForName(const std::string& name, KeyFunction& out) {
    for (int i = 0; i < KeyFunctionCount; ++i)
        if (name == FunctionNames[i]) {
            out = static_cast<KeyFunction>(i);
            return true;
        }
    return false;
}

const KeyBindings& DefaultKeyBindings() {
    // Built on the first call and shared from then on; a caller that wants to change keys works on
    // a copy.
    static const KeyBindings Defaults = MakeDefaults();
    return Defaults;
}

std::string KeyListText(const std::vector<uint8_t>& codes) {
    std::string text;
    for (uint8_t code : codes) {
        if (!text.empty()) text += ", ";
        text += NameOf(code);
    }
    return text;
}

// For each key, the first function bound to it is paired with every later one, so a key on three
// functions gives two conflicts. A key listed twice under one function gives none, as `bound` is
// only a flag.
std::vector<KeyConflict> FindKeyConflicts(const KeyBindings& bindings) {
    std::vector<KeyConflict> conflicts;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int code = 0; code < 256; ++code) {
        int first = -1;
        for (int f = 0; f < KeyFunctionCount; ++f) {
            bool bound = false;
            for (uint8_t c : bindings.keys[f]) bound = bound || c == code;
            if (!bound) continue;
            const KeyFunction fn = static_cast<KeyFunction>(f);
            if (first < 0) {
                first = f;
                // A reserved key is reported once, against its first function; `second` then only
                // repeats `first`.
                if (ReservedKey(static_cast<uint8_t>(code)))
                    conflicts.push_back({static_cast<uint8_t>(code), fn, true, fn,
                                         "key " + NameOf(static_cast<uint8_t>(code)) + " of " + KeyFunctionName(fn) +
                                             " is also one of the program's own keys (1-9 pick a snapshot slot, "
                                             "I and S are debugging keys)"});
                continue;
            }
            const KeyFunction firstFn = static_cast<KeyFunction>(first);
            conflicts.push_back({static_cast<uint8_t>(code), firstFn, false, fn,
                                 "key " + NameOf(static_cast<uint8_t>(code)) + " is bound to both " +
                                     KeyFunctionName(firstFn) + " and " + KeyFunctionName(fn)});
        }
    }
    return conflicts;
}

void HeldFunctions(const KeyBindings& bindings, const uint8_t keys[256], uint8_t held[KeyFunctionCount]) {
    for (int f = 0; f < KeyFunctionCount; ++f) {
        uint8_t h = 0;
        // Bit 7 marks a held key, so one held key is enough for its function. States $00 and $81
        // combine to $81, and the mask leaves $80.
        for (uint8_t code : bindings.keys[f]) h |= keys[code];
        held[f] = h & 0x80;
    }
}
