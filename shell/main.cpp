// The program: start-up in the console's order, the main loop, shut-down.
// brisca [OPTIONS] [IMAGE]; see UsageText() or --help.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cartridge/message.h"
#include "cpu/machine.h"
#include "cpu/wide_loops.h"
#include "disk/disk.h"
#include "host/file_dialog.h"
#include "host/headless_host.h"
#include "host/host.h"
#include "host/screen.h"
#include "host/sdl_host.h"
#include "host/startup_messages.h"
#include "mappers/board.h"
#include "save/save_paths.h"
#include "shell/comforts.h"
#include "shell/exit_files.h"
#include "shell/host_hooks.h"
#include "shell/input_script.h"
#include "shell/keyboard.h"
#include "shell/main_loop.h"
#include "shell/options.h"
#include "shell/platform.h"
#include "sound/sound_output.h"
#include "sound/wav_writer.h"

namespace {

constexpr const char* Version = "brisca 0.1.0";
// Where the file dialog starts when that directory exists.
constexpr const char* RomDirectory = "/emu/nes/palmo";

ProgramOptions Options;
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
    // The disk system's "image" is its side A: the save names derive from it.
    std::string path = Options.diskSystem ? DiskFilePath(DiskSideAName) : Options.imagePath;
    if (path.empty()) {
        const DialogResult dialog = ChooseImageWithDesktopDialog(ImagePaths.romDirectory);
        if (dialog.outcome == DialogOutcome::Cancelled) return Choice::Cancelled;
        if (dialog.outcome == DialogOutcome::Unavailable) {
            ShowMessage("Brisca", "No file chooser (zenity or kdialog) was found. Give the image on the command line: "
                                  "brisca GAME.nes");
            return Choice::Failed;
        }
        if (dialog.outcome == DialogOutcome::NoDisplay) {
            std::fprintf(stderr, "brisca: %s\n", NoDisplayText);
            return Choice::Failed;
        }
        if (dialog.outcome == DialogOutcome::Failed) {
            std::fprintf(stderr, "brisca: the file chooser (%s) failed; give the image on the command line: brisca GAME.nes\n",
                         dialog.chooser.c_str());
            return Choice::Failed;
        }
        path = dialog.path;
    }
    ImagePaths.imagePath = path;
    ImagePaths.batteryPath = PathWithExtension(path, "sav");
    return Choice::Chosen;
}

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
    if (Options.diskSystem) {
        // Chosen before the first load, so that the loader takes the disk path.
        DiskFileDirectory = Options.diskDir;
        MapperNumber = MapperId::DiskSystem;
    }
    MmxAvailable = Options.plainLoops ? 0 : DetectMmx();
    ComfortSettings.messages = !Options.noMessages;
    ComfortSettings.autoPause = !Options.noAutoPause;
    const Choice choice = ChooseImageFile();
    if (choice == Choice::Cancelled) return 0;
    if (choice == Choice::Failed) return 1;

    // The window, input and sound device, or none of them; from here on
    // pictures, sound, keys and messages go to the chosen backend.
    HostSettings settings;
    const std::string title = std::filesystem::path(ImagePaths.imagePath).filename().string() + " - Brisca";
    settings.title = title.c_str();
    settings.windowed = Options.window;
    settings.vsync = !Options.noVsync;
    if (!OpenHost(Options.headless ? HeadlessHost : SdlHost, settings)) return 1;

    if (!PowerOn()) {
        CloseHost();
        return 1;
    }
    SoundStart();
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
    SoundStop();

    // The writer has said why on stderr.
    if (!Options.screenshot.empty() && !WriteScreenPng(Options.screenshot.c_str())) ExitWritesFailed = true;
    CloseHost();
    return ExitWritesFailed ? 1 : 0;
}
