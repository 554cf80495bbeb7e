/*
 * Connects one host record to the core by copying its entries into the core's hooks, and takes
 * them out again. OpenHost closes the previous host, opens the new one and installs it only on
 * success, while CloseHost uninstalls before it closes, so the core does not call into a closed
 * backend. Installed is the state they share.
 */
#include "shell/host_hooks.h"

#include "cartridge/message.h"
#include "host/host.h"
#include "shell/platform.h"
#include "sound/audio_sink.h"
#include "video/display.h"

namespace {

const HostRecord* Installed = nullptr;

void PumpInstalled() {
    if (Installed && Installed->pumpEvents && Installed->pumpEvents()) RequestQuit();
}

void PlayInstalled(void* context, const int16_t* samples, int count) {
    // While fast-forwarding the device gets nothing: the queue runs dry into
    // silence and starts afresh afterwards, rather than playing too fast.
    if (PlatformHooks.audioMuted) return;
    static_cast<const HostRecord*>(context)->playAudio(samples, count);
}

// Adding and removing the sink must use the same function and context, so both get the pointer
// here. The const cast away is put back in PlayInstalled.
void* SinkContext(const HostRecord& host) { return const_cast<HostRecord*>(&host); }

}  // namespace

void InstallHost(const HostRecord& host) {
    UninstallHost();
    Installed = &host;
    SetMessagePresenter(host.showMessage);
    SetPresentHook(host.present);
    // Rows are asked for only when the host can also present them.
    if (host.present && host.pictureRows) {
        int pitch = 0;
        uint16_t* rows = host.pictureRows(&pitch);
        SetFrameTarget(rows, pitch);
    }
    // A full sink table only costs the sound, as a missing device does.
    if (host.playAudio) AddAudioSink(PlayInstalled, SinkContext(host));
    PlatformHooks.pumpMessages = host.pumpEvents ? PumpInstalled : nullptr;
    PlatformHooks.readKeys = host.readKeys;
    PlatformHooks.readPads = host.readPads;
    PlatformHooks.paceFrame = host.paceFrame;
    PlatformHooks.clearDisplay = host.clearDisplay;
    PlatformHooks.hasFocus = host.hasFocus;
    PlatformHooks.toggleFullScreen = host.toggleFullScreen;
    PlatformHooks.setOverlay = host.setOverlay;
    PlatformHooks.refresh = host.refresh;
    PlatformHooks.setFastForward = host.setFastForward;
    PlatformHooks.writeScreenshot = host.writeScreenshot;
    PlatformHooks.audioMuted = false;
}

void UninstallHost() {
    if (!Installed) return;
    RemoveAudioSink(PlayInstalled, SinkContext(*Installed));
    SetPresentHook(nullptr);
    SetFrameTarget(nullptr, 0);
    SetMessagePresenter(nullptr);
    PlatformHooks = {};
    Installed = nullptr;
}

const HostRecord* InstalledHost() { return Installed; }

bool OpenHost(const HostRecord& host, const HostSettings& settings) {
    CloseHost();
    if (host.open && !host.open(settings)) return false;
    InstallHost(host);
    return true;
}

void CloseHost() {
    // UninstallHost clears Installed, so the record is kept here for its close call; on a second
    // call it is null and nothing happens.
    const HostRecord* host = Installed;
    UninstallHost();
    if (host && host->close) host->close();
}
