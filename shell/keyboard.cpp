/*
 * Builds one pass's input in a single key snapshot: the platform's keys, then scripted keys, then
 * a forced Escape. Both controllers and the hot-key bytes are derived from the merged result, so a
 * scripted key acts just like a pressed one. The setters leave their values in file-level state
 * that ReadKeyboard consults, so the pass number must be set before the read.
 */
#include "shell/keyboard.h"

#include <csignal>
#include <cstring>

#include "cpu/input.h"
#include "shell/input_script.h"
#include "shell/platform.h"

PlatformHooksRecord PlatformHooks;

namespace {

// Written from a signal handler, hence this type; nothing clears it, so a request lasts.
volatile std::sig_atomic_t QuitFlag = 0;
// Borrowed, not copied: the script must outlive the reads that use it.
const InputScript* Script = nullptr;
int64_t Pass = 0;
int64_t QuitPass = 0;

struct KeyBinding {
    uint8_t code;
    uint8_t pad;  // 1 or 2
    PadButton button;
};

// Several keys may drive one button; controller 2 has no Select or Start.
constexpr KeyBinding KeyTable[] = {
    {ScanCode::Z, 1, PadA},         {ScanCode::LeftAlt, 1, PadA},    {ScanCode::Decimal, 1, PadA},
    {ScanCode::LeftShift, 1, PadB}, {ScanCode::LeftCtrl, 1, PadB},   {ScanCode::Numpad0, 1, PadB},
    {ScanCode::Tab, 1, PadSelect},  {ScanCode::Return, 1, PadStart},
    {ScanCode::Up, 1, PadUp},       {ScanCode::U, 1, PadUp},
    {ScanCode::Down, 1, PadDown},   {ScanCode::J, 1, PadDown},
    {ScanCode::Left, 1, PadLeft},   {ScanCode::H, 1, PadLeft},
    {ScanCode::Right, 1, PadRight}, {ScanCode::K, 1, PadRight},
    {ScanCode::End, 2, PadA},       {ScanCode::Delete, 2, PadB},
    {ScanCode::Numpad8, 2, PadUp},  {ScanCode::Numpad5, 2, PadDown},
    {ScanCode::Numpad4, 2, PadLeft}, {ScanCode::Numpad6, 2, PadRight},
};

}  // namespace

void RequestQuit() { QuitFlag = 1; }
bool QuitRequested() { return QuitFlag != 0; }

void SetInputScript(const InputScript* script) { Script = script; }
void SetKeyboardPass(int64_t pass) { Pass = pass; }
void SetQuitPass(int64_t pass) { QuitPass = pass; }

void ReadKeyboard() {
    uint8_t* keys = InputState.keys;
    if (PlatformHooks.readKeys)
        PlatformHooks.readKeys(keys);
    else
        std::memset(keys, 0, sizeof InputState.keys);
    if (Script) Script->Apply(Pass, keys);
    // A quit pass of 3 leaves passes 1 and 2 alone and holds Escape from 3 on; 0 sets no limit.
    if (QuitFlag || (QuitPass > 0 && Pass >= QuitPass)) keys[ScanCode::Escape] |= 0x80;

    // The bindings OR into the pads, so the last pass's buttons must go first.
    std::memset(InputState.pad1, 0, sizeof InputState.pad1);
    std::memset(InputState.pad2, 0, sizeof InputState.pad2);
    for (const KeyBinding& b : KeyTable) (b.pad == 1 ? InputState.pad1 : InputState.pad2)[b.button] |= keys[b.code];
    if (PlatformHooks.readPads) PlatformHooks.readPads(InputState.pad1, InputState.pad2);
    InputState.resetHeld = keys[ScanCode::R];
    InputState.quitHeld = keys[ScanCode::Escape];
}
