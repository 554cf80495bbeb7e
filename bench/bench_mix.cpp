// The mixer's cost: a busy five-channel mix (two squares, the triangle, the
// noise and a sample restarted every frame) with every level moving every
// frame, so each block runs its ramps and cross-fades. Reports the host
// seconds one second of sound costs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench.h"
#include "bench/bench_console.h"
#include "sound/audio_library.h"
#include "sound/audio_sink.h"
#include "sound/sound_output.h"

int BenchMix(int argc, char** argv) {
    const double seconds = argc > 0 ? std::atof(argv[0]) : 600.0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: brisca-bench mix [SECONDS_OF_SOUND]\n");
        return 2;
    }
    tc.AudioLibrary = MixerLibrary;
    SoundStart(tc);
    const VoiceHandle* v = tc.SoundOutput.voices;
    std::vector<int8_t> bytes(2048);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<int8_t>((i * 37) & 0x7F);
    SampleDescriptor* sample = CreateSample(tc, bytes.data(), static_cast<uint32_t>(bytes.size()), 33144, SampleOneShot);

    tc.AudioLibrary.PlaySample(tc, v[0], tc.SoundOutput.dutyWaves[1]);
    tc.AudioLibrary.PlaySample(tc, v[1], tc.SoundOutput.dutyWaves[2]);
    tc.AudioLibrary.PlaySample(tc, v[2], tc.SoundOutput.triangleWave);
    tc.AudioLibrary.PlaySample(tc, v[3], tc.SoundOutput.noiseWave);
    const long frames = static_cast<long>(seconds * 60.0988);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (long f = 0; f < frames; ++f) {
        for (int c = 0; c < 4; ++c) {
            tc.AudioLibrary.SetVoiceRate(tc, v[c], 64 * (220 + 3 * c) + static_cast<int32_t>(f % 50) * 40);
            tc.AudioLibrary.SetVoiceLevel(tc, v[c], 20 + static_cast<int32_t>((f + 7 * c) % 40));
        }
        tc.AudioLibrary.PlaySample(tc, v[4], sample);
        tc.AudioLibrary.SetVoiceRate(tc, v[4], 33144);
        tc.AudioLibrary.SetVoiceLevel(tc, v[4], 64);
        tc.AudioLibrary.MixPending(tc);
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double sound = frames / 60.0988;
    std::printf("mixed %.0f s of sound in %.3f s\n", sound, elapsed);
    std::printf("mix_seconds_per_second=%.6f\n", elapsed / sound);
    DestroySample(tc, sample);
    SoundStop(tc);
    return 0;
}
