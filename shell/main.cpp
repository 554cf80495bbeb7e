// The program: start-up in the console's order, the main loop, shut-down.
// brisca [OPTIONS] [IMAGE]; see UsageText() or --help.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cartridge/message.h"
#include "cpu/machine.h"
#include "cpu/wide_loops.h"
#include "host/audio_host.h"
#include "host/display_host.h"
#include "host/file_dialog.h"
#include "host/frame_pacer.h"
#include "host/input_host.h"
#include "host/sdl_display.h"
#include "save/save_paths.h"
#include "shell/exit_files.h"
#include "shell/input_script.h"
#include "shell/keyboard.h"
#include "shell/main_loop.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "sound/sound_output.h"
#include "sound/wav_writer.h"
#include "video/display.h"

namespace {

constexpr const char* Version = "brisca 0.1.0";
// Where the file dialog starts when that directory exists.
constexpr const char* RomDirectory = "/emu/nes/palmo";

ProgramOptions Options;
FramePacer* Pacer = nullptr;
bool ExitWritesFailed = false;

void OnSignal(int) { RequestQuit(); }

void InstallSignalHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The configuration file is only probed; nothing is read from it.
void ProbeConfiguration() {
    if (std::FILE* f = std::fopen("sorel.ini", "rb")) std::fclose(f);
    ImagePaths.romDirectory = RomDirectory;
}

enum class Choice { Chosen, Cancelled, Failed };

Choice ChooseImageFile() {
    std::string path = Options.imagePath;
    if (path.empty()) {
        const DialogResult dialog = ChooseImageWithDesktopDialog(ImagePaths.romDirectory);
        if (dialog.outcome == DialogOutcome::Cancelled) return Choice::Cancelled;
        if (dialog.outcome == DialogOutcome::Unavailable) {
            ShowMessage("Brisca", "No file chooser (zenity or kdialog) was found. Give the image on the command line: "
                                  "brisca GAME.nes");
            return Choice::Failed;
        }
        path = dialog.path;
    }
    ImagePaths.imagePath = path;
    ImagePaths.batteryPath = PathWithExtension(path, "sav");
    return Choice::Chosen;
}

void PumpSdl() {
    PumpDisplayEvents();
    if (DisplayCloseRequested()) RequestQuit();
}

void PaceFrame() { Pacer->Wait(); }

// What scripts ask to keep of the machine: RAM, then $6000-$7FFF as the CPU
// reads it, taken before the cartridge memory goes.
void DumpRamAtExit() {
    if (Options.dumpRam.empty()) return;
    if (!WriteRamDump(Options.dumpRam)) ExitWritesFailed = true;
}

int Fail(const std::string& text) {
    std::fprintf(stderr, "brisca: %s\n", text.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const OptionsResult parsed = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok) return Fail(parsed.error + " (see brisca --help)");
    Options = parsed.options;
    if (Options.help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (Options.version) {
        std::puts(Version);
        return 0;
    }
    InputScriptResult script;
    if (!Options.inputScript.empty()) {
        script = LoadInputScript(Options.inputScript);
        if (!script.ok) return Fail(Options.inputScript + ": " + script.error);
        SetInputScript(&script.script);
    }
    InstallSignalHandlers();

    ProbeConfiguration();
    MmxAvailable = Options.plainLoops ? 0 : DetectMmx();
    const Choice choice = ChooseImageFile();
    if (choice == Choice::Cancelled) return 0;
    if (choice == Choice::Failed) return 1;

    DisplaySettings display;
    display.backend = Options.headless ? DisplayBackend::Headless : DisplayBackend::Sdl;
    display.windowed = Options.window;
    if (!CreateDisplay(display)) return 1;
    FramePacer pacer;
    if (!Options.headless) {
        SdlInputInit();
        SetSdlEventHandler(SdlInputHandleEvent);
        Pacer = &pacer;
        PlatformHooks.pumpMessages = PumpSdl;
        PlatformHooks.readKeys = SdlReadKeys;
        PlatformHooks.readPads = SdlReadPads;
        PlatformHooks.paceFrame = PaceFrame;
    }
    PlatformHooks.clearDisplay = ClearDisplay;

    if (!PowerOn()) {
        ReleaseDisplay();
        return 1;
    }
    SoundStart();
    // No sound device is not an error: the game runs silently.
    if (!Options.headless) OpenAudioDevice();
    if (!Options.recordAudio.empty() && !OutputPathAllowed(Options.recordAudio)) {
        ExitWritesFailed = true;
    } else if (!Options.recordAudio.empty() && !StartAudioRecording(Options.recordAudio.c_str())) {
        std::fprintf(stderr, "brisca: could not write %s\n", Options.recordAudio.c_str());
        ExitWritesFailed = true;
    }

    MainLoopSettings loop;
    loop.frameLimit = Options.frames;
    loop.beforeRelease = DumpRamAtExit;
    // A battery file that could not be written has been reported; the exit
    // status says so too.
    if (!RunMainLoop(loop).batterySaved) ExitWritesFailed = true;
    ReleaseCartridgeMemory();

    StopAudioRecording();
    CloseAudioDevice();
    SoundStop();

    // The writer has said why on stderr.
    if (!Options.screenshot.empty() && !WriteScreenPng(Options.screenshot.c_str())) ExitWritesFailed = true;
    if (!Options.headless) SdlInputShutdown();
    ReleaseDisplay();
    return ExitWritesFailed ? 1 : 0;
}
