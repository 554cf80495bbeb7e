/*
 * Translates between names and numbers by linear search of two constant tables. A key's entry
 * carries its scan code, while a controller button's number is its position in the name table, so
 * reordering that table would renumber the buttons. Pointers handed out lead to static storage:
 * they stay valid for the whole run and are not the caller's to free.
 */
#include "shell/key_names.h"

#include "console/host.h"

namespace {

// Every key the hosts deliver. The first names (Z, LALT ... GRAVE) are the
// ones input scripts have always used; extended keys carry $80.
constexpr KeyNameEntry KeyNames[] = {
    {"ESCAPE", 0x01},     {"1", 0x02},          {"2", 0x03},          {"3", 0x04},
    {"4", 0x05},          {"5", 0x06},          {"6", 0x07},          {"7", 0x08},
    {"8", 0x09},          {"9", 0x0A},          {"0", 0x0B},          {"MINUS", 0x0C},
    {"EQUALS", 0x0D},     {"BACKSPACE", 0x0E},  {"TAB", 0x0F},        {"Q", 0x10},
    {"W", 0x11},          {"E", 0x12},          {"R", 0x13},          {"T", 0x14},
    {"Y", 0x15},          {"U", 0x16},          {"I", 0x17},          {"O", 0x18},
    {"P", 0x19},          {"LEFTBRACKET", 0x1A}, {"RIGHTBRACKET", 0x1B}, {"RETURN", 0x1C},
    {"LCTRL", 0x1D},      {"A", 0x1E},          {"S", 0x1F},          {"D", 0x20},
    {"F", 0x21},          {"G", 0x22},          {"H", 0x23},          {"J", 0x24},
    {"K", 0x25},          {"L", 0x26},          {"SEMICOLON", 0x27},  {"APOSTROPHE", 0x28},
    {"GRAVE", 0x29},      {"LSHIFT", 0x2A},     {"BACKSLASH", 0x2B},  {"Z", 0x2C},
    {"X", 0x2D},          {"C", 0x2E},          {"V", 0x2F},          {"B", 0x30},
    {"N", 0x31},          {"M", 0x32},          {"COMMA", 0x33},      {"PERIOD", 0x34},
    {"SLASH", 0x35},      {"RSHIFT", 0x36},     {"MULTIPLY", 0x37},   {"LALT", 0x38},
    {"SPACE", 0x39},      {"CAPSLOCK", 0x3A},   {"F1", 0x3B},         {"F2", 0x3C},
    {"F3", 0x3D},         {"F4", 0x3E},         {"F5", 0x3F},         {"F6", 0x40},
    {"F7", 0x41},         {"F8", 0x42},         {"F9", 0x43},         {"F10", 0x44},
    {"NUMLOCK", 0x45},    {"SCROLLLOCK", 0x46}, {"NUMPAD7", 0x47},    {"NUMPAD8", 0x48},
    {"NUMPAD9", 0x49},    {"SUBTRACT", 0x4A},   {"NUMPAD4", 0x4B},    {"NUMPAD5", 0x4C},
    {"NUMPAD6", 0x4D},    {"ADD", 0x4E},        {"NUMPAD1", 0x4F},    {"NUMPAD2", 0x50},
    {"NUMPAD3", 0x51},    {"NUMPAD0", 0x52},    {"DECIMAL", 0x53},    {"F11", 0x57},
    {"F12", 0x58},        {"NUMPADENTER", 0x9C}, {"RCTRL", 0x9D},     {"DIVIDE", 0xB5},
    {"RALT", 0xB8},       {"HOME", 0xC7},       {"UP", 0xC8},         {"PAGEUP", 0xC9},
    {"LEFT", 0xCB},       {"RIGHT", 0xCD},      {"END", 0xCF},        {"DOWN", 0xD0},
    {"PAGEDOWN", 0xD1},   {"INSERT", 0xD2},     {"DELETE", 0xD3},
};

// In HostPadButton order: the game-controller layout the hosts read.
constexpr const char* PadButtonNames[HostPadButtonCount] = {
    "a",           "b",             "x",     "y",      "back",    "guide",   "start",   "leftstick",
    "rightstick",  "leftshoulder",  "rightshoulder", "dpup", "dpdown", "dpleft", "dpright", "misc1",
    "paddle1",     "paddle2",       "paddle3", "paddle4", "touchpad",
};

}  // namespace

// The whole name must match, case included: "Z" gives 0x2C, "z" gives -1. The int result keeps -1
// apart from codes up to 0xFF.
int ScanCodeForKeyName(const std::string& name) {
    for (const KeyNameEntry& k : KeyNames)
        if (name == k.name) return k.code;
    return -1;
}

// Codes and names are each unique in the table, so a name from here leads back to the same code
// through ScanCodeForKeyName, as recorded scripts need. 0x54, for one, has no entry and gives
// null.
const char* KeyNameForScanCode(uint8_t code) {
    for (const KeyNameEntry& k : KeyNames)
        if (k.code == code) return k.name;
    return nullptr;
}

// count must not be null. It is worked out from the array's size, so an added key needs no other
// change here.
const KeyNameEntry* KeyNameTable(int* count) {
    *count = static_cast<int>(sizeof KeyNames / sizeof KeyNames[0]);
    return KeyNames;
}

// "x" is third in the table and gives 2. Each number below HostPadButtonCount needs a name there,
// since a null entry cannot be compared with a string.
int PadButtonForName(const std::string& name) {
    for (int i = 0; i < HostPadButtonCount; ++i)
        if (name == PadButtonNames[i]) return i;
    return -1;
}

const char* PadButtonName(int button) {
    return button >= 0 && button < HostPadButtonCount ? PadButtonNames[button] : nullptr;
}

// Names come out in button order, and a mask of 0 gives an empty string. The text is empty only
// before the first name, so no separator leads the list.
std::string PadButtonListText(HostPadMask mask) {
    std::string text;
    for (int b = 0; b < HostPadButtonCount; ++b)
        if (mask & PadMask(b)) text += (text.empty() ? "" : ", ") + std::string(PadButtonNames[b]);
    return text;
}
