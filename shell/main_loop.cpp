#include "shell/main_loop.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "shell/automation.h"
#include "shell/comforts.h"
#include "shell/input_recording.h"
#include "shell/keyboard.h"
#include "shell/menu_run.h"
#include "shell/rewind.h"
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
    s.rewinding = false;
    if (s.rewind) s.rewind->Restart(*s.console);
    ResetComforts(s);
    // The drawn lines keep their colours: F12 writes the picture from them.
    SetPictureLinesKept(*s.console, true);
    if (SavesInFallbackFolder(*s.console))
        Notice(s, "the image's folder cannot be written: its saves go to " + ConsoleFileStem(*s.console) + ".*",
               "read-only folder: saves in brisca/saves");
    // The core has said so on stderr; the window says it too.
    if (!ConsoleBoardSupported(*s.console))
        NoticeShownOnly(s, "mapper " + std::to_string(ConsoleMapper(*s.console)) + " is not supported");
}

namespace {

struct HotKeys {
    bool reset, save, load;                       // act now
    bool resetPressed, savePressed, loadPressed;  // went down in this pass: say so
};

struct HotKeyOutcome {
    bool reset = false;   // the machine was reset
    bool loaded = false;  // a snapshot was loaded
};

// R, F5 and F7.
HotKeyOutcome ActOnHotKeys(Session& s, const HotKeys& keys) {
    Console& console = *s.console;
    HotKeyOutcome done;
    if (keys.reset) {
        ResetConsole(console);
        done.reset = true;
        if (keys.resetPressed) Notice(s, "console reset");
    }
    if (keys.save) {
        const bool saved = SaveSnapshotFile(console);
        if (!saved) s.writesFailed = true;
        if (keys.savePressed) Notice(s, SlotText(s, saved ? "snapshot saved" : "snapshot could not be saved", " to slot "));
    }
    if (keys.load && s.recording) {
        // A loaded snapshot could not be replayed from the recorded keys.
        if (keys.loadPressed) Notice(s, "snapshots are not loaded while input is recorded");
    } else if (keys.load) {
        const bool present = SnapshotExists(console, HeldSnapshotSlot(console));
        const bool loaded = present && LoadSnapshotFile(console);
        done.loaded = loaded;
        if (keys.loadPressed)
            Notice(s, !present  ? SlotText(s, "no snapshot", " in slot ")
                      : loaded ? SlotText(s, "snapshot loaded", " from slot ")
                               : SlotText(s, "snapshot refused", " in slot "));
    }
    return done;
}

// The paused picture after a reset or a load: one frame drawn from the new
// state, without sound, then the machine put back exactly as it was, so that
// the game resumes from the state itself.
void RedrawPaused(Session& s) {
    Console& console = *s.console;
    std::vector<uint8_t> state(ConsoleStateSize(console));
    if (state.empty() || !SaveConsoleState(console, state.data(), state.size(), 0)) return;
    FrameOptions preview;
    preview.sound = false;
    RunConsoleFrame(console, preview);
    LoadConsoleState(console, state.data(), state.size(), 0);
    if (s.host && s.host->refresh) s.host->refresh();
}

}  // namespace

bool RunPass(Session& s) {
    Console& console = *s.console;
    ++s.pass;
    PumpMessages(s);
    ReadKeyboard(s);
    SetConsoleInput(console, s.input);
    // While the menu is open (and until its keys are let go) the game waits.
    if (const MenuPassOutcome menu = RunMenuPass(s); menu.handled) {
        ComfortsEndPass(s);
        return !menu.quit;
    }
    const bool running = !s.input.quitHeld;
    // Hot keys (by their bindings) act while held, as the console's keys always did; their
    // notices come once, when the key goes down.
    const bool resetPressed = FunctionWentDown(s, KeyFunction::Reset);
    const bool savePressed = FunctionWentDown(s, KeyFunction::Save);
    const bool loadPressed = FunctionWentDown(s, KeyFunction::Load);
    if (!ComfortsLetFrameRun(s)) {
        // Paused: each press acts once.
        const HotKeyOutcome done =
            ActOnHotKeys(s, {resetPressed, savePressed, loadPressed, resetPressed, savePressed, loadPressed});
        if (done.reset || done.loaded) {
            RedrawPaused(s);
            // A paused change is no recorded frame: rewinding starts from it.
            if (s.rewind) s.rewind->Restart(console);
        }
        ComfortsEndPass(s);
        return running;
    }
    // The rewind key held runs the game backwards, a frame a pass, without sound.
    const bool rewindHeld = s.rewind && s.rewind->Enabled() && FunctionHeld(s, KeyFunction::Rewind);
    if (rewindHeld) {
        if (s.rewind->StepBack(console)) {
            if (s.recording) DropRecordedFrame(*s.recording);
        } else if (!s.rewinding) {
            Notice(s, "nothing to rewind");
        }
        s.rewinding = true;
        ComfortsEndPass(s);
        return running;
    }
    s.rewinding = false;
    RunConsoleFrame(console);
    // The rest of the pass still runs after Escape: a snapshot asked for in
    // the same frame is written.
    const HotKeyOutcome done =
        ActOnHotKeys(s, {s.input.resetHeld != 0, FunctionHeld(s, KeyFunction::Save), FunctionHeld(s, KeyFunction::Load),
                         resetPressed, savePressed, loadPressed});
    // The frames before a loaded snapshot do not lead to it; a reset replays.
    if (s.rewind) {
        if (done.loaded)
            s.rewind->Restart(console);
        else
            s.rewind->Record(console, s.input, done.reset);
    }
    if (s.recording) RecordFrameInput(*s.recording, s);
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
