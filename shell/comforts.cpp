/*
 * Turns the key changes of a pass into pause, speed, volume, screenshot and window actions, and
 * shows their notices. ComfortsLetFrameRun acts first and says whether an emulated frame runs;
 * ComfortsEndPass must follow in every pass, because it stores the keys that the next pass
 * compares with, and without it a held key would count as a new press each time. The state lies in
 * s.comforts. Host callbacks are optional and are tested before use.
 */
#include "shell/comforts.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "console/console.h"
#include "host/png_codec.h"
#include "shell/session.h"

namespace {

// About three seconds of passes.
constexpr int NoticePasses = 180;
constexpr int MaxScreenshots = 999;

void SetOverlay(Session& s, const char* text) {
    if (s.host && s.host->setOverlay) s.host->setOverlay(s.comfortSettings.messages ? text : nullptr);
}

// A standing text (paused, fast-forward) outlasts the notices.
void ShowStanding(Session& s) {
    // Paused wins over fast-forward, and both replace a running notice. With neither, the overlay
    // is cleared only once no notice is left.
    if (s.comforts.paused)
        SetOverlay(s, "paused");
    else if (s.comforts.fastForward)
        SetOverlay(s, "fast-forward");
    else if (s.comforts.noticeLeft == 0)
        SetOverlay(s, nullptr);
}

bool Exists(const std::string& path) {
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as a taken name.
    return ::lstat(path.c_str(), &st) == 0;
}

// The picture as last drawn: its 240 lines, or the 224 between the overscan
// lines when those are cropped; never the screen's borders or the overlay.
bool WriteScreenshot(Session& s, const std::string& path) {
    constexpr int Overscan = 8;
    std::vector<uint8_t> rgb(static_cast<size_t>(3) * PictureWidth * PictureLines);
    ConsolePictureRgb(*s.console, rgb.data());
    const bool crop = s.comfortSettings.cropOverscan;
    const int lines = crop ? PictureLines - 2 * Overscan : PictureLines;
    // Cropping starts 8 rows in and takes 240 - 16 = 224 lines. `first` points into `rgb`, which
    // has to stay unchanged until the encoder is done.
    const uint8_t* first = rgb.data() + (crop ? static_cast<size_t>(3) * PictureWidth * Overscan : 0);
    std::vector<uint8_t> png;
    if (!EncodePngRgb(PictureWidth, lines, first, png)) {
        std::fprintf(stderr, "brisca: could not write %s (the picture could not be encoded)\n", path.c_str());
        return false;
    }
    return WriteOutputFile(*s.console, path, png);
}

// game-001.png, game-002.png ... beside the image (or in the save folder
// while saves go there): the first name not taken.
void WriteNumberedScreenshot(Session& s) {
    const std::string stem = ConsoleFileStem(*s.console);
    for (int n = 1; n <= MaxScreenshots; ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "-%03d.png", n);
        const std::string path = stem + suffix;
        if (Exists(path)) continue;
        const std::string name = std::filesystem::path(path).filename().string();
        if (WriteScreenshot(s, path))
            Notice(s, "screenshot written to " + path, "screenshot " + name);
        else
            Notice(s, "screenshot could not be written to " + path, "screenshot not written");
        // Only the first free name is tried; a failed write is reported rather than repeated under
        // the next number.
        return;
    }
    Notice(s, "screenshot not written: " + std::to_string(MaxScreenshots) + " are there already");
}

// "Paused - game.nes - Brisca" while paused, the game's title otherwise.
void ShowPauseInTitle(Session& s, bool paused) {
    if (!s.host || !s.host->setTitle) return;
    const std::string title = std::filesystem::path(s.imagePath).filename().string() + " - Brisca";
    s.host->setTitle((paused ? "Paused - " + title : title).c_str());
}

}  // namespace

void Notice(Session& s, const std::string& text, const std::string& shown) {
    std::fprintf(stderr, "brisca: %s\n", text.c_str());
    NoticeShownOnly(s, shown.empty() ? text : shown);
}

void NoticeShownOnly(Session& s, const std::string& shown) {
    s.comforts.noticeLeft = NoticePasses;
    SetOverlay(s, shown.c_str());
}

bool ComfortsLetFrameRun(Session& s) {
    const HostRecord* host = s.host;
    ComfortStateRecord& state = s.comforts;
    if (FunctionWentDown(s, KeyFunction::FullScreen) && host && host->toggleFullScreen) host->toggleFullScreen();
    if (FunctionWentDown(s, KeyFunction::Screenshot)) WriteNumberedScreenshot(s);
    // Volume up also ends a mute, while volume down keeps it.
    if (FunctionWentDown(s, KeyFunction::VolumeUp)) SetSoundLevel(s, s.volume + VolumeStep, false);
    if (FunctionWentDown(s, KeyFunction::VolumeDown)) SetSoundLevel(s, s.volume - VolumeStep, s.muted);
    if (FunctionWentDown(s, KeyFunction::Mute)) SetSoundLevel(s, s.volume, !s.muted);
    if (FunctionWentDown(s, KeyFunction::Pause)) state.userPaused = !state.userPaused;
    // Frame advance pauses, and each press runs exactly one frame.
    const bool advance = FunctionWentDown(s, KeyFunction::FrameAdvance);
    // Set after the pause key's toggle, so frame advance wins when both go down in one pass.
    // Pressed in a running game, it leaves the game paused after that frame.
    if (advance) state.userPaused = true;
    if (FunctionWentDown(s, KeyFunction::SlowMotion)) {
        state.slowMotion = !state.slowMotion;
        // Half the frames give half the sound: silence beats a stutter.
        SetHostSoundMuted(*s.console, state.slowMotion);
        Notice(s, state.slowMotion ? "slow motion: half speed" : "normal speed");
    }
    const bool unfocused = s.comfortSettings.autoPause && host && host->hasFocus && !host->hasFocus();
    // The player's pause and the lost focus are kept apart, so that regaining focus does not end a
    // pause the player asked for.
    const bool paused = state.userPaused || unfocused;
    if (paused != state.paused) {
        state.paused = paused;
        // The sound stops with the frames: the device's queue runs out into
        // silence and starts afresh on resume.
        std::fprintf(stderr, "brisca: %s\n", paused ? "paused" : "resumed");
        // While paused the overlay reads "paused"; a notice still counting on resume would keep
        // ShowStanding from clearing it.
        state.noticeLeft = 0;
        ShowPauseInTitle(s, paused);
    }
    // A pause suspends fast-forward even with the key held; it comes back on resume if the key is
    // still down.
    const bool fastForward = !paused && FunctionHeld(s, KeyFunction::FastForward);
    if (fastForward != state.fastForward) {
        state.fastForward = fastForward;
        if (fastForward) std::fprintf(stderr, "brisca: fast-forward\n");
        // Letting go of fast-forward must not bring the sound back while slow motion is on.
        SetHostSoundMuted(*s.console, fastForward || state.slowMotion);
        if (host && host->setFastForward) host->setFastForward(fastForward);
    }
    ShowStanding(s);
    // Frame advance runs its frame although `paused` is true, so it returns before that test.
    if (advance) return true;
    if (paused && host && host->refresh) host->refresh();
    // Slow motion skips the passes with an odd number: pass 10 runs a frame, pass 11 does not.
    return !paused && !(state.slowMotion && (s.pass & 1));
}

bool FastForwarding(const Session& s) { return s.comforts.fastForward; }

bool KeyWentDown(const Session& s, uint8_t code) { return s.input.keys[code] && !s.comforts.previousKeys[code]; }

bool FunctionHeld(const Session& s, KeyFunction f) { return s.functions[static_cast<int>(f)] != 0; }

bool FunctionWentDown(const Session& s, KeyFunction f) {
    const int i = static_cast<int>(f);
    return s.functions[i] && !s.comforts.previousFunctions[i];
}

void SetSoundLevel(Session& s, int volume, bool muted) {
    // Clamped before the comparison: 95 + 10 becomes 100, and a further press at 100 changes
    // nothing and gives no notice unless it ends a mute.
    volume = volume < 0 ? 0 : volume > 100 ? 100 : volume;
    if (volume == s.volume && muted == s.muted) return;
    s.volume = volume;
    s.muted = muted;
    s.soundChanged = true;
    if (s.host && s.host->setVolume) s.host->setVolume(volume, muted);
    Notice(s, muted ? "sound muted" : "volume " + std::to_string(volume) + " %");
}

void ComfortsEndPass(Session& s) {
    std::memcpy(s.comforts.previousKeys, s.input.keys, sizeof s.comforts.previousKeys);
    std::memcpy(s.comforts.previousFunctions, s.functions, sizeof s.comforts.previousFunctions);
    // The notice is taken down only in the pass where the count reaches zero; a standing text
    // takes its place if there is one.
    if (s.comforts.noticeLeft > 0 && --s.comforts.noticeLeft == 0) ShowStanding(s);
}

void ResetComforts(Session& s) {
    s.comforts = ComfortStateRecord{};
    // The reset state no longer knows about slow motion or fast-forward, so the mute they set has
    // to be lifted here.
    if (s.console) SetHostSoundMuted(*s.console, false);
    SetOverlay(s, nullptr);
}
