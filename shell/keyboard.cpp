#include "shell/keyboard.h"

#include <csignal>
#include <cstring>

#include "console/input.h"
#include "shell/input_script.h"
#include "shell/session.h"

namespace {

volatile std::sig_atomic_t QuitFlag = 0;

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

void ReadKeyboard(Session& session) {
    ConsoleInput& input = session.input;
    const HostRecord* host = session.host;
    uint8_t* keys = input.keys;
    if (host && host->readKeys)
        host->readKeys(keys);
    else
        std::memset(keys, 0, sizeof input.keys);
    if (session.script) session.script->Apply(session.pass, keys);
    if (QuitFlag || (session.quitPass > 0 && session.pass >= session.quitPass)) keys[ScanCode::Escape] |= 0x80;

    std::memset(input.pad1, 0, sizeof input.pad1);
    std::memset(input.pad2, 0, sizeof input.pad2);
    for (const KeyBinding& b : KeyTable) (b.pad == 1 ? input.pad1 : input.pad2)[b.button] |= keys[b.code];
    if (host && host->readPads) host->readPads(input.pad1, input.pad2);
    input.resetHeld = keys[ScanCode::R];
    input.quitHeld = keys[ScanCode::Escape];
}
