/*
 * Builds the input state of one pass: host keys, then scripted keys, then the functions the
 * bindings derive from both, then the controller bytes. A quit request is a flag that each pass
 * turns into a held function.
 */
#include "shell/keyboard.h"

#include <csignal>
#include <cstring>

#include "console/input.h"
#include "shell/bindings.h"
#include "shell/input_script.h"
#include "shell/session.h"

namespace {

// A volatile sig_atomic_t may be stored to from a signal handler.
volatile std::sig_atomic_t QuitFlag = 0;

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
    // After the clearing above, which would wipe scripted keys, and before HeldFunctions, so that
    // they act through the bindings.
    if (session.script) session.script->Apply(session.pass, keys);
    const KeyBindings& bindings = session.bindings ? *session.bindings : DefaultKeyBindings();
    uint8_t* held = session.functions;
    HeldFunctions(bindings, keys, held);
    if (host && host->padMenuHeld && host->padMenuHeld()) held[static_cast<int>(KeyFunction::Menu)] = 0x80;
    if (QuitFlag || (session.quitPass > 0 && session.pass >= session.quitPass))
        held[static_cast<int>(KeyFunction::Quit)] = 0x80;

    // Relies on each pad's eight functions being consecutive in KeyFunction. readPads must come
    // after, since this loop assigns and would overwrite its bytes.
    for (int b = 0; b < 8; ++b) {
        input.pad1[b] = held[static_cast<int>(KeyFunction::Pad1A) + b];
        input.pad2[b] = held[static_cast<int>(KeyFunction::Pad2A) + b];
    }
    if (host && host->readPads) host->readPads(input.pad1, input.pad2);
    input.resetHeld = held[static_cast<int>(KeyFunction::Reset)];
    input.quitHeld = held[static_cast<int>(KeyFunction::Quit)];
    // The console hears its microphone on the M byte of the snapshot: that
    // byte is the microphone's binding, whatever M itself is bound to.
    keys[ScanCode::M] = held[static_cast<int>(KeyFunction::Microphone)];
}
