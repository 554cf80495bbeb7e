#include "shell/main_loop.h"

#include <string>

#include "console/console.h"
#include "shell/automation.h"
#include "shell/comforts.h"
#include "shell/keyboard.h"
#include "shell/session.h"

namespace {

void PumpMessages(Session& s) {
    if (s.host && s.host->pumpEvents && s.host->pumpEvents()) RequestQuit();
}

// "snapshot saved to slot 3"; the default slot has no number.
std::string SlotText(const Session& s, const char* what, const char* preposition) {
    const int slot = HeldSnapshotSlot(*s.console);
    return slot == 0 ? std::string(what) : std::string(what) + preposition + std::to_string(slot);
}

}  // namespace

void StartMainLoop(Session& s, const MainLoopSettings& settings) {
    PumpMessages(s);
    s.quitPass = settings.frameLimit;
    s.pass = 0;
    s.endRun = false;
    ResetComforts(s);
}

bool RunPass(Session& s) {
    Console& console = *s.console;
    ++s.pass;
    PumpMessages(s);
    ReadKeyboard(s);
    SetConsoleInput(console, s.input);
    const bool running = !s.input.quitHeld;
    // Hot keys (by their bindings) act while held, as the console's keys always did; their
    // notices come once, when the key goes down.
    const bool resetPressed = FunctionWentDown(s, KeyFunction::Reset);
    const bool savePressed = FunctionWentDown(s, KeyFunction::Save);
    const bool loadPressed = FunctionWentDown(s, KeyFunction::Load);
    if (!ComfortsLetFrameRun(s)) {
        ComfortsEndPass(s);
        return running;
    }
    RunConsoleFrame(console);
    if (s.input.resetHeld) {
        ResetConsole(console);
        if (resetPressed) Notice(s, "console reset");
    }
    // The rest of the pass still runs after Escape: a snapshot asked for in
    // the same frame is written.
    if (FunctionHeld(s, KeyFunction::Save)) {
        const bool saved = SaveSnapshotFile(console);
        if (!saved) s.writesFailed = true;
        if (savePressed) Notice(s, SlotText(s, saved ? "snapshot saved" : "snapshot could not be saved", " to slot "));
    }
    if (FunctionHeld(s, KeyFunction::Load)) {
        const bool present = SnapshotExists(console, HeldSnapshotSlot(console));
        const bool loaded = present && LoadSnapshotFile(console);
        if (loadPressed)
            Notice(s, !present  ? SlotText(s, "no snapshot", " in slot ")
                      : loaded ? SlotText(s, "snapshot loaded", " from slot ")
                               : SlotText(s, "snapshot refused", " in slot "));
    }
    if (s.automation && AutomationAfterFrame(*s.automation, s)) s.endRun = true;
    ComfortsEndPass(s);
    return running && !s.endRun;
}

MainLoopResult FinishMainLoop(Session& s, const MainLoopSettings& settings) {
    Console& console = *s.console;
    const bool batterySaved = WriteBatteryFile(console);
    if (!batterySaved) Notice(s, "battery save failed; the old save file is kept");
    WriteTraceFileIfAny(console);
    if (settings.beforeRelease) settings.beforeRelease(s);
    UnloadImage(console);
    return {s.pass, batterySaved};
}

MainLoopResult RunMainLoop(Session& s, const MainLoopSettings& settings) {
    StartMainLoop(s, settings);
    while (RunPass(s))
        if (s.host && s.host->paceFrame && !FastForwarding(s)) s.host->paceFrame();
    return FinishMainLoop(s, settings);
}
