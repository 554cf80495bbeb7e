// The names of keys and controller buttons, shared by input scripts and the
// settings file: keys by the snapshot's PC set-1 scan code (console/input.h),
// controller buttons by the host contract's numbering (console/host.h).
#pragma once

#include <cstdint>
#include <string>

#include "console/host.h"

// The scan code of a key name, or -1. Names are upper case (Z, LALT, RETURN,
// F1, NUMPAD8, PAGEUP ...), exactly as written.
int ScanCodeForKeyName(const std::string& name);
// The name of a scan code, or null for a code no key sends.
const char* KeyNameForScanCode(uint8_t code);

struct KeyNameEntry {
    const char* name;
    uint8_t code;
};
// Every named key, in the keyboard's order; for a menu's key list.
const KeyNameEntry* KeyNameTable(int* count);

// The HostPadButton number of a controller button's name (a, b, x, y, back,
// guide, start, leftstick, rightstick, leftshoulder, rightshoulder, dpup,
// dpdown, dpleft, dpright, misc1, paddle1-4, touchpad), or -1.
int PadButtonForName(const std::string& name);
// The name of a controller button number, or null.
const char* PadButtonName(int button);
// "a, x": the buttons of a mask, as the settings file writes them.
std::string PadButtonListText(HostPadMask mask);
