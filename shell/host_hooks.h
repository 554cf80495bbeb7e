// The one place where a host record (host/host.h) meets the core: its
// entries become the present hook (video/display.h), an audio sink
// (sound/audio_sink.h), the message presenter (cartridge/message.h) and the
// main loop's platform hooks (shell/platform.h). A close request from the
// event pump ends the program as Escape does (RequestQuit).
//
// One record is installed at a time; the record must outlive its
// installation (the backends' records are static).
#pragma once

struct HostRecord;
struct HostSettings;

// Opens `host` with `settings`, then installs it. False when opening failed
// (the backend has shown why); nothing of it is installed then.
bool OpenHost(const HostRecord& host, const HostSettings& settings);
// Uninstalls the installed record, then closes it; safe to call twice.
void CloseHost();

// The two halves of the above, for a record that is already open. Installing
// replaces any installed record; null entries leave their hook empty
// (messages then go to stderr). Uninstalling empties every hook.
void InstallHost(const HostRecord& host);
void UninstallHost();
// The installed record; null when none is.
const HostRecord* InstalledHost();
