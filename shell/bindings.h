// What each key does: the functions the keyboard drives (both controllers'
// buttons, the microphone and the hot keys) and the keys bound to each. Real
// keys and input scripts set key states; these bindings turn them into
// buttons and hot keys.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class KeyFunction : uint8_t {
    Pad1A, Pad1B, Pad1Select, Pad1Start, Pad1Up, Pad1Down, Pad1Left, Pad1Right,
    Pad2A, Pad2B, Pad2Select, Pad2Start, Pad2Up, Pad2Down, Pad2Left, Pad2Right,
    Microphone, Reset, Quit, Save, Load, Pause, FastForward, FullScreen, Screenshot, Menu,
    VolumeUp, VolumeDown, Mute, Rewind, FrameAdvance, SlowMotion,
};
constexpr int KeyFunctionCount = static_cast<int>(KeyFunction::SlowMotion) + 1;

// The function's key in the [keys] section: "pad1.a", "fast_forward" ...
const char* KeyFunctionName(KeyFunction f);
// The function of a [keys] name, or false.
bool KeyFunctionForName(const std::string& name, KeyFunction& out);

struct KeyBindings {
    std::vector<uint8_t> keys[KeyFunctionCount];  // scan codes, in the order given
};

// Today's keys: Z/Left Alt/Keypad . for A, R resets, Escape quits, F1 the menu,
// MINUS/EQUALS the volume, F8 mute ...
const KeyBindings& DefaultKeyBindings();

// "Z, LALT": the names joined as the settings file writes them.
std::string KeyListText(const std::vector<uint8_t>& codes);

// A key that would do two things at once while playing: bound to two
// functions, or to a function and one of the keys the program keeps
// (digits 1-9 pick snapshot slots, I and S are debugging keys).
struct KeyConflict {
    uint8_t code;
    KeyFunction first;
    bool reserved;        // the other use is one of the program's own keys
    KeyFunction second;   // when not reserved
    std::string text;     // "key X is bound to both pad1.a and reset"
};
std::vector<KeyConflict> FindKeyConflicts(const KeyBindings& bindings);

// Per pass: which functions the snapshot holds. `held` gets $80 for each held one.
void HeldFunctions(const KeyBindings& bindings, const uint8_t keys[256], uint8_t held[KeyFunctionCount]);
