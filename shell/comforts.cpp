/*
 * Handles the player's conveniences once per pass: key presses toggle pause and full screen or
 * take a screenshot, a held key fast-forwards, and notices appear over the picture.
 * ComfortsLetFrameRun acts on the keys and decides whether an emulated frame runs. ComfortsEndPass
 * must follow it in every pass, because it remembers the keys and counts the notice down; without
 * it a held key would count as a new press each time.
 */
#include "shell/comforts.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cartridge/image_paths.h"
#include "cpu/input.h"
#include "shell/platform.h"

ComfortSettingsRecord ComfortSettings;

namespace {

// About three seconds of passes.
constexpr int NoticePasses = 180;
constexpr int MaxScreenshots = 999;

struct ComfortStateRecord {
    uint8_t previousKeys[256];  // the last pass's keys, for presses
    bool userPaused;
    bool paused;
    bool fastForward;
    int noticeLeft;  // passes until the notice goes; 0: none shown
};

ComfortStateRecord State;

void SetOverlay(const char* text) {
    // Null stands for no text, and with messages off the hook gets nothing else.
    if (PlatformHooks.setOverlay) PlatformHooks.setOverlay(ComfortSettings.messages ? text : nullptr);
}

// A standing text (paused, fast-forward) outlasts the notices.
void ShowStanding() {
    // Pause comes before fast-forward, and the overlay is emptied only when no notice is still
    // running.
    if (State.paused)
        SetOverlay("paused");
    else if (State.fastForward)
        SetOverlay("fast-forward");
    else if (State.noticeLeft == 0)
        SetOverlay(nullptr);
}

// lstat does not follow links, so a symbolic link with a missing target still counts as a taken
// name.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// game-001.png, game-002.png ... beside the image: the first name not taken.
void WriteNumberedScreenshot() {
    if (!PlatformHooks.writeScreenshot) return;
    const std::filesystem::path image(ImagePaths.imagePath);
    const std::string stem = (image.parent_path() / image.stem()).string();
    for (int n = 1; n <= MaxScreenshots; ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%03d.png", n);
        const std::string path = stem + suffix;
        if (Exists(path)) continue;
        const std::string name = std::filesystem::path(path).filename().string();
        if (PlatformHooks.writeScreenshot(path.c_str()))
            Notice("screenshot written to " + path, "screenshot " + name);
        else
            Notice("screenshot could not be written to " + path, "screenshot not written");
        // One attempt per key press: a failed write does not move on to the next number.
        return;
    }
    Notice("screenshot not written: " + std::to_string(MaxScreenshots) + " are there already");
}

}  // namespace

void Notice(const std::string& text, const std::string& shown) {
    std::fprintf(stderr, "brisca: %s\n", text.c_str());
    State.noticeLeft = NoticePasses;
    SetOverlay(shown.empty() ? text.c_str() : shown.c_str());
}

bool ComfortsLetFrameRun() {
    if (KeyWentDown(ScanCode::F11) && PlatformHooks.toggleFullScreen) PlatformHooks.toggleFullScreen();
    if (KeyWentDown(ScanCode::F12)) WriteNumberedScreenshot();
    if (KeyWentDown(ScanCode::P)) State.userPaused = !State.userPaused;
    // Without a hasFocus hook the window counts as focused.
    const bool unfocused = ComfortSettings.autoPause && PlatformHooks.hasFocus && !PlatformHooks.hasFocus();
    const bool paused = State.userPaused || unfocused;
    // Acts on the change only, so stderr gets one line per pause, not one per pass.
    if (paused != State.paused) {
        State.paused = paused;
        // The sound stops with the frames: the device's queue runs out into
        // silence and starts afresh on resume.
        std::fprintf(stderr, "brisca: %s\n", paused ? "paused" : "resumed");
        // Ends a running notice; otherwise ShowStanding would leave "paused" on the picture after
        // the resume until the count ran out.
        State.noticeLeft = 0;
    }
    const bool fastForward = !paused && InputState.keys[ScanCode::Grave];
    if (fastForward != State.fastForward) {
        State.fastForward = fastForward;
        if (fastForward) std::fprintf(stderr, "brisca: fast-forward\n");
        PlatformHooks.audioMuted = fastForward;
        if (PlatformHooks.setFastForward) PlatformHooks.setFastForward(fastForward);
    }
    ShowStanding();
    if (paused && PlatformHooks.refresh) PlatformHooks.refresh();
    return !paused;
}

bool FastForwarding() { return State.fastForward; }

bool KeyWentDown(uint8_t code) { return InputState.keys[code] && !State.previousKeys[code]; }

void ComfortsEndPass() {
    std::memcpy(State.previousKeys, InputState.keys, sizeof State.previousKeys);
    // On the step from 1 to 0 the notice gives way to the standing text, or to none.
    if (State.noticeLeft > 0 && --State.noticeLeft == 0) ShowStanding();
}

void ResetComforts() {
    // This also forgets the last pass's keys, so a key held across the reset counts as newly
    // pressed.
    State = ComfortStateRecord{};
    PlatformHooks.audioMuted = false;
    SetOverlay(nullptr);
}
