/*
 * Drives the console from loading the cartridge to writing its battery RAM. PowerOn has to succeed
 * before the loop starts, since the loop runs the loaded cartridge's board. Within a pass the keys
 * are read first, then the board runs its frame, the sound follows, and the hot keys act on the
 * finished frame. The pass counter selects the scripted keys and is returned as the run's length.
 */
#include "shell/main_loop.h"

#include <sys/stat.h>

#include <string>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cpu/cpu.h"
#include "cpu/input.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "save/battery.h"
#include "save/save_paths.h"
#include "save/snapshot.h"
#include "shell/comforts.h"
#include "shell/keyboard.h"
#include "shell/platform.h"
#include "sound/channel_state.h"
#include "sound/sound_output.h"
#include "trace/trace.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/ppu.h"

namespace {

void PumpMessages() {
    if (PlatformHooks.pumpMessages) PlatformHooks.pumpMessages();
}

}  // namespace

bool PowerOn() {
    if (!LoadCartridge()) return false;
    PowerOnReset();
    LineCarry.generic = 0;
    return true;
}

// A soft reset: unlike PowerOn it neither loads the cartridge again nor calls PowerOnReset.
void ResetConsole() {
    MapperConsoleReset();
    PpuState.status = 0;
    PpuState.control1 = 0;
    PpuState.control2 = 0;
    MapperState.lineIrqEnabled = 0;
    Reset();
    SilenceVoices();
}

namespace {

int64_t Pass = 0;

// "snapshot saved to slot 3"; the default slot has no number.
std::string SlotText(const char* what, const char* preposition) {
    const int digit = HeldSnapshotDigit();
    return digit == 0 ? std::string(what) : std::string(what) + preposition + std::to_string(digit);
}

bool SnapshotExists() {
    struct stat st;
    return ::stat(SnapshotPath(ImagePaths.batteryPath, HeldSnapshotDigit()).c_str(), &st) == 0;
}

}  // namespace

void StartMainLoop(const MainLoopSettings& settings) {
    BuildColourTables();
    PumpMessages();
    if (PlatformHooks.clearDisplay) PlatformHooks.clearDisplay();
    InitTrace();
    Reset();
    LineCarry.generic = 0;
    TraceLog.traceActive = false;
    SetQuitPass(settings.frameLimit);
    Pass = 0;
    ResetComforts();
}

bool RunPass() {
    // Counted up before use, so the first pass is 1, as the script's numbering expects.
    ++Pass;
    PumpMessages();
    SetKeyboardPass(Pass);
    ReadKeyboard();
    // Taken before the frame but returned after it, so the pass that sees Escape is still
    // completed: a frame limit of 3 ends the run after pass 3, not pass 2.
    const bool running = !InputState.quitHeld;
    // Hot keys act while held, as the console's keys always did; their
    // notices come once, when the key goes down.
    const bool resetPressed = KeyWentDown(ScanCode::R);
    const bool savePressed = KeyWentDown(ScanCode::F5);
    const bool loadPressed = KeyWentDown(ScanCode::F7);
    // A pass held back here skips the board, the sound and the hot keys, yet still obeys Escape.
    if (!ComfortsLetFrameRun()) {
        ComfortsEndPass();
        return running;
    }
    CurrentBoard->runFrame();
    SoundFrame();
    // Reset, save and load act in this order: with R and F5 both held, the snapshot is of the
    // console already reset.
    if (InputState.resetHeld) {
        ResetConsole();
        if (resetPressed) Notice("console reset");
    }
    // The rest of the pass still runs after Escape: a snapshot asked for in
    // the same frame is written.
    if (InputState.keys[ScanCode::F5]) {
        const bool saved = SaveSnapshot();
        if (savePressed) Notice(SlotText(saved ? "snapshot saved" : "snapshot could not be saved", " to slot "));
    }
    if (InputState.keys[ScanCode::F7]) {
        const bool present = SnapshotExists();
        // Without a file LoadSnapshot is not called, which keeps "no snapshot" apart from
        // "snapshot refused".
        const bool loaded = present && LoadSnapshot();
        if (loadPressed)
            Notice(!present  ? SlotText("no snapshot", " in slot ")
                   : loaded ? SlotText("snapshot loaded", " from slot ")
                            : SlotText("snapshot refused", " in slot "));
    }
    if (TraceLog.traceActive) {
        AppendSpriteZeroLine();
        DumpApuRegisters();
    }
    // Cleared after each emulated frame, so tracing must be switched on anew for a later one.
    TraceLog.traceActive = false;
    ComfortsEndPass();
    return running;
}

MainLoopResult FinishMainLoop(const MainLoopSettings& settings) {
    // A failed save is only noted and returned; the trace, the callback and the release still
    // follow. The release comes last because the callback may read cartridge memory.
    const bool batterySaved = SaveBatteryRam();
    if (!batterySaved) Notice("battery save failed; the old save file is kept");
    if (TraceLog.traceLength > 0) WriteTraceFile();
    if (settings.beforeRelease) settings.beforeRelease();
    ReleaseCartridgeMemory();
    return {Pass, batterySaved};
}

MainLoopResult RunMainLoop(const MainLoopSettings& settings) {
    StartMainLoop(settings);
    // The pass that ends the run is not paced, and fast-forwarding skips the wait.
    while (RunPass())
        if (PlatformHooks.paceFrame && !FastForwarding()) PlatformHooks.paceFrame();
    return FinishMainLoop(settings);
}
