// Each emulated frame's block is queued as it is mixed, resampled by the rate
// control (audio_rate.h) so the queue stays near two and a half frames. The
// device is started while the program starts, on a queue primed with
// silence, and the program goes on only once the device drains it: some
// sound servers take a second to start playing, and blocks queued before
// then would pile up and be dropped. A block that would push the queue past
// six frames is dropped (the program stalled and caught up); a queue that
// has run dry is primed again with silence up to the target.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "console/host.h"
#include "host/audio_gain.h"
#include "host/audio_rate.h"
#include "host/quiet_stderr.h"
#include "host/sdl_units.h"

namespace {

constexpr uint32_t BytesPerSample = 2;
constexpr uint32_t MaxQueuedSamples = 6 * 735;
// The longest the start waits for the device to begin playing.
constexpr auto DeviceStartLimit = std::chrono::milliseconds(1500);

SDL_AudioDeviceID Device = 0;
bool SubsystemStarted = false;
AudioRateRecord Rate;
int16_t Resampled[ResampledCapacity(MaxSamplesPerFrame)];
int16_t Scaled[MaxSamplesPerFrame];
int32_t GainQ16 = AudioGainQ16(100, false);
const int16_t Silence[AudioQueueTarget] = {};

bool OpenDevice() {
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SubsystemStarted = true;
    SDL_AudioSpec want{};
    want.freq = AudioSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = nullptr;  // fed with SDL_QueueAudio
    // No changes allowed: SDL converts to whatever the device really runs at.
    Device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    return Device != 0;
}

}  // namespace

void SdlPlayAudio(const int16_t* samples, int count) {
    if (Device == 0 || count <= 0 || count > MaxSamplesPerFrame) return;
    const uint32_t queued = SDL_GetQueuedAudioSize(Device) / BytesPerSample;
    if (queued + static_cast<uint32_t>(count) > MaxQueuedSamples) return;
    if (queued == 0) {
        AudioRateReset(Rate);
        if (count < AudioQueueTarget)
            SDL_QueueAudio(Device, Silence, BytesPerSample * static_cast<uint32_t>(AudioQueueTarget - count));
    }
    if (GainQ16 != 65536) {
        ScaleAudioBlock(samples, Scaled, count, GainQ16);
        samples = Scaled;
    }
    const int n = AudioRateProcess(Rate, samples, count, static_cast<int>(SDL_GetQueuedAudioSize(Device) / BytesPerSample),
                                   Resampled);
    SDL_QueueAudio(Device, Resampled, BytesPerSample * static_cast<uint32_t>(n));
}

void SdlSetVolume(int volume, bool muted) { GainQ16 = AudioGainQ16(volume, muted); }

bool SdlOpenAudio() {
    if (Device != 0) return true;
    if (!OpenDevice()) {
        SdlCloseAudio();
        std::fprintf(stderr, "brisca: no sound device; the game runs without sound\n");
        return false;
    }
    AudioRateReset(Rate);
    SDL_QueueAudio(Device, Silence, sizeof Silence);
    SDL_PauseAudioDevice(Device, 0);
    const auto giveUp = std::chrono::steady_clock::now() + DeviceStartLimit;
    while (SDL_GetQueuedAudioSize(Device) >= sizeof Silence && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
}

void SdlCloseAudio() {
    if (Device != 0) SDL_CloseAudioDevice(Device);
    Device = 0;
    if (SubsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SubsystemStarted = false;
}
