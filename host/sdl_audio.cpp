// Each emulated frame's block is queued as it is mixed. The queue is kept
// between about two and six frames (33-100 ms): a block that would push it
// past the upper bound is dropped, so a run ahead of the device never builds
// up delay; a queue that has run dry is primed with silence before the next
// block, so one late frame does not turn into a crackle on every frame.
#include <SDL.h>

#include <cstdint>

#include "host/sdl_units.h"
#include "sound/audio_sink.h"

namespace {

constexpr uint32_t BytesPerFrameOfSound = 2 * 735;
constexpr uint32_t MaxQueuedBytes = 6 * BytesPerFrameOfSound;
constexpr uint32_t PrimeBytes = 2 * BytesPerFrameOfSound;

SDL_AudioDeviceID Device = 0;
bool SubsystemStarted = false;

const int16_t Silence[PrimeBytes / 2] = {};

}  // namespace

void SdlPlayAudio(const int16_t* samples, int count) {
    if (Device == 0 || count <= 0) return;
    const uint32_t bytes = 2 * static_cast<uint32_t>(count);
    const uint32_t queued = SDL_GetQueuedAudioSize(Device);
    if (queued + bytes > MaxQueuedBytes) return;
    if (queued == 0) SDL_QueueAudio(Device, Silence, PrimeBytes);
    SDL_QueueAudio(Device, samples, bytes);
}

bool SdlOpenAudio() {
    if (Device != 0) return true;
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
    if (Device == 0) {
        SdlCloseAudio();
        return false;
    }
    SDL_PauseAudioDevice(Device, 0);
    return true;
}

void SdlCloseAudio() {
    if (Device != 0) SDL_CloseAudioDevice(Device);
    Device = 0;
    if (SubsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    SubsystemStarted = false;
}
