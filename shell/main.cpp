// The program: start-up in the console's order, the main loop, shut-down.
// brisca [OPTIONS] [IMAGE]; see UsageText() or --help.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/file_dialog.h"
#include "host/headless_host.h"
#include "host/sdl_loader.h"
#include "host/startup_messages.h"
#include "shell/automation.h"
#include "shell/cheats_file.h"
#include "shell/comforts.h"
#include "shell/input_recording.h"
#include "shell/input_script.h"
#include "shell/keyboard.h"
#include "shell/main_loop.h"
#include "shell/menu_run.h"
#include "shell/options.h"
#include "shell/picture_check.h"
#include "shell/rewind.h"
#include "shell/serve.h"
#include "shell/session.h"
#include "shell/user_files.h"
#include "shell/settings_run.h"

namespace {

constexpr const char* Version = "brisca 0.1.0";
// Where the file dialog starts when that directory exists.
constexpr const char* RomDirectory = "/emu/nes/palmo";

ProgramOptions Options;
bool ExitWritesFailed = false;
ExpectedPicture Expected;      // --expect-screenshot's picture, when given
int ExpectedPictureStatus = 0;  // 1 when the shown picture differs
// Where the file dialog starts.
std::string RomDirectoryShown;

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
    RomDirectoryShown = RomDirectory;
}

enum class Choice { Chosen, Cancelled, Failed };

Choice ChooseImageFile(std::string& path) {
    // The disk system's "image" is its side A: the save names derive from it.
    path = Options.diskSystem ? DiskSystemImagePath(Options.diskDir) : Options.imagePath;
    if (path.empty()) {
        const DialogResult dialog = ChooseImageWithDesktopDialog(RomDirectoryShown);
        if (dialog.outcome == DialogOutcome::Cancelled) return Choice::Cancelled;
        if (dialog.outcome == DialogOutcome::Unavailable) {
            // No host is open yet: the message goes to stderr as its box would read.
            std::fputs("Brisca: No file chooser (zenity or kdialog) was found. Give the image on the command line: "
                       "brisca GAME.nes\n",
                       stderr);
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
    return Choice::Chosen;
}

// What scripts ask to keep of the machine: RAM, then $6000-$7FFF as the CPU
// reads it, taken before the cartridge memory goes.
void DumpRamAtExit(Session& session) {
    if (!Options.dumpRam.empty() && !WriteRamDump(*session.console, Options.dumpRam)) ExitWritesFailed = true;
}

// The diff picture goes beside the screenshot the run writes, or else
// beside the expected picture.
std::string DiffDirectory() {
    return Options.screenshot.empty() ? std::string() : std::filesystem::path(Options.screenshot).parent_path().string();
}

// What the run keeps of the machine before the image goes: the RAM dump and
// the comparison with the expected picture.
void BeforeRelease(Session& session) {
    DumpRamAtExit(session);
    if (!Expected.path.empty()) ExpectedPictureStatus = CheckExpectedPicture(Expected, session, DiffDirectory());
}

// The screen as the player last saw it, without the overlay.
bool WriteScreenshotAtExit(Session& session, const std::string& path) {
    std::vector<uint8_t> png;
    if (!session.host->encodeScreenshot || !session.host->encodeScreenshot(png)) {
        std::fprintf(stderr, "brisca: could not write %s (the picture could not be encoded)\n", path.c_str());
        return false;
    }
    return WriteOutputFile(*session.console, path, png);
}

// One path the same as another, whether either exists yet or not: both made
// absolute, with the links of the parts that exist resolved.
std::string Comparable(const std::string& path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
    return error ? std::filesystem::absolute(path).lexically_normal().string() : full.string();
}

// The files the run writes at its end, checked against each other, the image,
// the input script and the files kept beside the image before anything runs:
// one may never end up over another. The clash named, or empty.
std::string ExitFileClash(const std::string& imagePath) {
    struct Named {
        std::string path, what;
    };
    std::vector<Named> taken = {{imagePath, "the image"}};
    if (!Options.inputScript.empty()) taken.push_back({Options.inputScript, "the input script"});
    if (!Expected.path.empty()) taken.push_back({Expected.path, "the expected picture"});
    for (const SaveFileName& f : ImageSaveFiles(imagePath)) taken.push_back({f.path, f.what});
    const Named exits[] = {{Options.screenshot, "--screenshot"},
                           {Options.dumpRam, "--dump-ram"},
                           {Options.recordAudio, "--record-audio"},
                           {Options.frameHashes, "--frame-hashes"},
                           {Options.recordInput, "--record-input"},
                           {Expected.path.empty() ? std::string() : DiffPicturePath(Expected, DiffDirectory()),
                            "the diff picture of --expect-screenshot"}};
    for (const Named& exit : exits) {
        if (exit.path.empty()) continue;
        const std::string path = Comparable(exit.path);
        for (const Named& other : taken)
            if (Comparable(other.path) == path)
                return exit.what + " " + exit.path + " is " + other.what + " " + other.path;
        taken.push_back({exit.path, "the file of " + exit.what});
    }
    return {};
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
    if (Options.serve) {
        InstallSignalHandlers();
        // A client that goes away ends the server through a failed write,
        // which still writes the battery file; the signal would not.
        std::signal(SIGPIPE, SIG_IGN);
        return RunServer(Options.imagePath, std::cin, std::cout, std::cerr);
    }
    // The settings file (shell/settings_run.h): read before anything else runs.
    const RunSettings runSettings = LoadRunSettings(Options);
    const ConsolePtr console = MakeConsole();
    Session session;
    session.console = console.get();
    InputScriptResult script;
    if (!Options.inputScript.empty()) {
        script = LoadInputScript(*console, Options.inputScript);
        if (!script.ok) return Fail(Options.inputScript + ": " + script.error);
        session.script = &script.script;
    }
    if (!Options.expectScreenshot.empty()) {
        std::string why;
        if (!LoadExpectedPicture(Options.expectScreenshot, Expected, why)) return Fail("--expect-screenshot " + why);
        // The drawn lines are what a 256 x 240 picture is compared with.
        SetPictureLinesKept(*console, true);
    }
    if (!Options.symbols.empty()) {
        std::string why;
        if (!SetConsoleSymbols(*console, Options.symbols, why)) return Fail("--symbols " + why);
    }
    AutomationRecord automation;
    automation.settings.testRom = Options.testRom;
    automation.settings.exitWhen = Options.exitWhen;
    automation.settings.exitStatusFrom = Options.exitStatusFrom;
    automation.settings.frameHashes = Options.frameHashes;
    automation.settings.breakAt = Options.breakAt;
    if (Options.testRom || !Options.exitWhen.empty() || !Options.frameHashes.empty() || !Options.breakAt.empty())
        session.automation = &automation;
    InstallSignalHandlers();

    ProbeConfiguration();
    SetPlainLoops(*console, Options.plainLoops);
    session.comfortSettings.messages = !Options.noMessages;
    session.comfortSettings.autoPause = !Options.noAutoPause;
    const Choice choice = ChooseImageFile(session.imagePath);
    if (choice == Choice::Cancelled) return 0;
    if (choice == Choice::Failed) return 1;
    if (const std::string clash = ExitFileClash(session.imagePath); !clash.empty())
        return Fail(clash + "; the run would write one over the other");

    // The window, input and sound device, or none of them; from here on
    // pictures, sound, keys and messages go to the chosen backend.
    HostSettings settings;
    const std::string title = std::filesystem::path(session.imagePath).filename().string() + " - Brisca";
    settings.title = title.c_str();
    settings.windowed = Options.window;
    settings.vsync = !Options.noVsync;
    ApplyRunSettings(runSettings, Options, settings, session);  // the settings file, the options over it
    if (const std::string& palette = runSettings.settings.video.palette; !palette.empty()) {
        std::string why;
        if (!LoadPaletteFile(*console, palette, &why))
            std::fprintf(stderr, "brisca: the settings' palette was not used: %s\n", why.c_str());
    }
    // Where saves go when the image's folder is read-only.
    // The settings' [paths] saves folder, else the desktop's data folder.
    const std::string& savesFolder = runSettings.settings.paths.saves;
    SetSaveFolderFallback(*console, savesFolder.empty() ? DefaultSaveFolder() : savesFolder);
    const HostRecord* chosen = &HeadlessHost;
    if (!Options.headless) {
        std::string why;
        chosen = LoadSdlHost(why);
        if (!chosen) {
            std::fprintf(stderr, "brisca: %s\n", why.c_str());
            return 1;
        }
    }
    const HostRecord& host = *chosen;
    if (host.open && !host.open(settings)) return 1;
    session.host = &host;
    SetConsoleHost(*console, &host);

    const bool loaded = Options.diskSystem ? LoadDiskSystemFiles(*console, Options.diskDir)
                                           : LoadImageFile(*console, session.imagePath);
    if (!loaded) {
        SetConsoleHost(*console, nullptr);
        if (host.close) host.close();
        return 1;
    }
    if (!Options.breakAt.empty()) {
        // Labels name places in the loaded image.
        uint16_t address = 0;
        int32_t romOffset = -1;
        std::string why;
        if (!ParseBreakTarget(*console, Options.breakAt, address, romOffset, why)) {
            UnloadImage(*console);
            SetConsoleHost(*console, nullptr);
            if (host.close) host.close();
            return Fail("--break-at " + why);
        }
        ArmBreak(*console, address, romOffset);
    }
    // The game's cheats file (not for headless runs, which other programs
    // drive), then the command line's codes.
    GameCheats gameCheats;
    if (!Options.headless) {
        const std::string path = CheatsFilePath(runSettings.path, session.imagePath);
        std::ifstream in(path, std::ios::binary);
        if (!path.empty() && in) {
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (text.size() > (1u << 20)) {
                std::fprintf(stderr, "brisca: %s is over 1 MB; its cheats are not read\n", path.c_str());
            } else {
                CheatsFile file = ParseCheatsFile(text);
                for (const std::string& w : file.warnings) std::fprintf(stderr, "brisca: %s:%s\n", path.c_str(), w.c_str());
                if (!file.entries.empty())
                    std::fprintf(stderr, "brisca: %zu cheat codes read from %s\n", file.entries.size(), path.c_str());
                gameCheats.path = path;
                gameCheats.text = std::move(text);
                gameCheats.entries = std::move(file.entries);
            }
        }
    }
    gameCheats.extra = Options.cheats;
    session.cheats = &gameCheats;
    const std::vector<CheatCode> cheats = CodesInForce(gameCheats);
    if (!cheats.empty()) {
        std::string why;
        if (!SetConsoleCheats(*console, cheats, &why)) {
            UnloadImage(*console);
            SetConsoleHost(*console, nullptr);
            if (host.close) host.close();
            return Fail("cheat " + why);
        }
    }
    // The image's CRC-32: a recording names it, a playback checks it.
    uint32_t imageCrc = 0;
    {
        std::vector<uint8_t> bytes;
        if (ReadImageFileBytes(*console, session.imagePath, &bytes, nullptr))
            imageCrc = ConsoleChecksum(bytes.data(), bytes.size());
    }
    if (!Options.inputScript.empty()) {
        std::ifstream in(Options.inputScript, std::ios::binary);
        std::string head(4096, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<size_t>(in.gcount()));
        uint32_t recorded = 0;
        if (RecordedImageCrc(head, recorded) && recorded != imageCrc)
            std::fprintf(stderr, "brisca: %s was recorded on another image (CRC-32 %08X; this one is %08X); played all the same\n",
                         Options.inputScript.c_str(), recorded, imageCrc);
    }
    InputRecording recording;
    if (!Options.recordInput.empty()) {
        recording.path = Options.recordInput;
        recording.imageCrc = imageCrc;
        session.recording = &recording;
    }
    RewindBuffer rewind;
    rewind.Configure(Options.rewindSeconds >= 0 ? Options.rewindSeconds : Options.headless ? 0 : 60);
    if (rewind.Enabled()) session.rewind = &rewind;
    RecordStartedGame(runSettings, Options, session.imagePath);  // the settings file's recent list
    // The menu and dropped files, in a window of a run nobody drives.
    MenuRunRecord menu;
    if (!Options.headless && !session.automation) {
        menu.bindings = session.bindings ? *session.bindings : DefaultKeyBindings();
        menu.pad = settings.pads;
        menu.video = runSettings.settings.video;
        menu.fullScreen = !settings.windowed;
        menu.storeSettings = !RunLeavesSettingsFile(Options);
        menu.exitFileClash = ExitFileClash;
        session.menu = &menu;
    }
    if (BatteryFileInUse(*console)) {
        Notice(session, "another run of this game holds its battery file: this run will not save it",
               "battery file in use: not saved");
    }
    if (!Options.recordAudio.empty() && !OutputPathAllowed(*console, Options.recordAudio)) {
        ExitWritesFailed = true;
    } else if (!Options.recordAudio.empty() && !StartSoundRecording(*console, Options.recordAudio)) {
        std::fprintf(stderr, "brisca: could not write %s\n", Options.recordAudio.c_str());
        ExitWritesFailed = true;
    }

    if (session.automation && !StartAutomation(automation, *console)) ExitWritesFailed = true;

    MainLoopSettings loop;
    loop.frameLimit = Options.frames > 0 ? Options.frames : Options.testRom ? TestDefaultFrames : 0;
    loop.beforeRelease = BeforeRelease;
    // A battery file that could not be written has been reported; the exit
    // status says so too.
    const MainLoopResult ran = RunMainLoop(session, loop);
    if (!ran.batterySaved || session.writesFailed) ExitWritesFailed = true;
    StopSoundRecording(*console);
    StoreRunSettings(runSettings, Options, session);  // a volume changed by its keys
    // A test cartridge's result or a condition's status, else the picture,
    // else the files.
    int status = session.automation ? FinishAutomation(automation, *console, ran.passes) : 0;
    if (automation.hashesFailed) ExitWritesFailed = true;

    if (session.recording) {
        const std::string text = RecordingText(recording, Version);
        if (!WriteOutputFile(*console, recording.path, std::vector<uint8_t>(text.begin(), text.end())))
            ExitWritesFailed = true;
    }
    // The writer has said why on stderr.
    if (!Options.screenshot.empty() && !WriteScreenshotAtExit(session, Options.screenshot)) ExitWritesFailed = true;
    SetConsoleHost(*console, nullptr);
    if (host.close) host.close();
    if (status == 0) status = ExpectedPictureStatus;
    if (status == 0 && ExitWritesFailed) status = 1;
    return status;
}
