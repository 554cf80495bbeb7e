/*
 * Carries the settings file through one run of the program. LoadRunSettings picks and reads the
 * file, and ApplyRunSettings sets up the host and the session from it. The session gets pointers
 * into the RunSettings, so that object must stay in place for as long as they are used.
 * RecordStartedGame and StoreRunSettings write back, unless no path is known or the run is one
 * that leaves the file alone.
 */
#include "shell/settings_run.h"

#include <cstdio>

#include "console/host.h"
#include "shell/options.h"
#include "shell/session.h"

RunSettings LoadRunSettings(const ProgramOptions& options) {
    RunSettings run;
    run.path = options.config.empty() ? SettingsPathFromEnvironment() : options.config;
    // With no path the defaults serve, and the empty path later keeps both writers from storing
    // anything.
    if (run.path.empty()) return run;
    SettingsParse parsed = LoadSettingsFile(run.path);
    for (const SettingsWarning& w : parsed.warnings) std::fprintf(stderr, "%s\n", FormatSettingsWarning(run.path, w).c_str());
    run.settings = std::move(parsed.settings);
    return run;
}

void ApplyRunSettings(const RunSettings& run, const ProgramOptions& options, HostSettings& host, Session& session) {
    const Settings& s = run.settings;
    // The command line can only force a window; it cannot turn full screen on against the file.
    host.windowed = options.window || !s.video.fullscreen;
    host.scale = s.video.scale;
    host.squarePixels = !s.video.aspect8to7;
    host.cropOverscan = s.video.crop;
    host.integerScaling = s.video.integerScaling;
    session.comfortSettings.cropOverscan = s.video.crop;
    host.volume = s.sound.volume;
    host.muted = s.sound.mute;
    host.pads = s.pad;
    session.settings = &s;
    session.settingsPath = run.path;
    session.bindings = &s.keys;
    session.volume = s.sound.volume;
    session.muted = s.sound.mute;
}

bool RunLeavesSettingsFile(const ProgramOptions& o) {
    return o.headless || o.diskSystem || o.testRom || !o.exitWhen.empty() || !o.frameHashes.empty();
}

void RecordStartedGame(const RunSettings& run, const ProgramOptions& options, const std::string& imagePath) {
    if (run.path.empty() || RunLeavesSettingsFile(options)) return;
    std::string error;
    if (!RecordRecentGame(run.path, imagePath, error))
        std::fprintf(stderr, "brisca: the recent games were not stored: %s\n", error.c_str());
}

void StoreRunSettings(const RunSettings& run, const ProgramOptions& options, const Session& session) {
    // Without a change by the keys the file is not rewritten at all; with one, both volume and
    // mute are stored.
    if (run.path.empty() || RunLeavesSettingsFile(options) || !session.soundChanged) return;
    std::string error;
    const std::vector<SettingChange> changes = {{"sound", "volume", std::to_string(session.volume), false},
                                                {"sound", "mute", BoolText(session.muted), false}};
    if (!SaveSettingsChanges(run.path, changes, error))
        std::fprintf(stderr, "brisca: the volume was not stored: %s\n", error.c_str());
}
