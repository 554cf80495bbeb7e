// The settings file in a run: read at start (the command line over it),
// handed to the host and the session, and the few things a run writes back
// (the recent list, a volume changed by its keys).
#pragma once

#include <string>

#include "shell/settings.h"

struct HostSettings;
struct ProgramOptions;
struct Session;

struct RunSettings {
    std::string path;   // the file read and written back; empty: none known
    Settings settings;  // what it says, defaults where it says nothing
};

// Reads --config's file or the default one; each warning goes to stderr.
RunSettings LoadRunSettings(const ProgramOptions& options);
// The settings under the command line's options, into the host's settings
// (which then point into `run`: it must outlive the open host) and the
// session (key bindings, volume).
void ApplyRunSettings(const RunSettings& run, const ProgramOptions& options, HostSettings& host, Session& session);
// Whether a run keeps its settings file as it is: headless and driven runs,
// the disk system (which has no image to come back to).
bool RunLeavesSettingsFile(const ProgramOptions& options);
// Once the image is loaded: the game goes to the front of the recent list.
void RecordStartedGame(const RunSettings& run, const ProgramOptions& options, const std::string& imagePath);
// At exit: a volume or mute changed by the keys is kept for the next run.
void StoreRunSettings(const RunSettings& run, const ProgramOptions& options, const Session& session);
