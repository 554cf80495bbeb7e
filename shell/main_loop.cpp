#include "shell/main_loop.h"

#include "cartridge/cartridge.h"
#include "cpu/cpu.h"
#include "cpu/input.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "save/battery.h"
#include "save/snapshot.h"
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
}

bool RunPass() {
    ++Pass;
    PumpMessages();
    SetKeyboardPass(Pass);
    ReadKeyboard();
    CurrentBoard->runFrame();
    SoundFrame();
    if (InputState.resetHeld) ResetConsole();
    // The rest of the pass still runs after Escape: a snapshot asked for in
    // the same frame is written.
    const bool running = !InputState.quitHeld;
    if (InputState.keys[ScanCode::F5]) SaveSnapshot();
    if (InputState.keys[ScanCode::F7]) LoadSnapshot();
    if (TraceLog.traceActive) {
        AppendSpriteZeroLine();
        DumpApuRegisters();
    }
    TraceLog.traceActive = false;
    return running;
}

MainLoopResult FinishMainLoop(const MainLoopSettings& settings) {
    const bool batterySaved = SaveBatteryRam();
    if (TraceLog.traceLength > 0) WriteTraceFile();
    if (settings.beforeRelease) settings.beforeRelease();
    ReleaseCartridgeMemory();
    return {Pass, batterySaved};
}

MainLoopResult RunMainLoop(const MainLoopSettings& settings) {
    StartMainLoop(settings);
    while (RunPass())
        if (PlatformHooks.paceFrame) PlatformHooks.paceFrame();
    return FinishMainLoop(settings);
}
