// Runs whole frames of an image headless through the full frame path (frame
// runner, rendering, line conversion, presentation to the headless display,
// the sound frame) and reports frames per second of host time.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/bench.h"
#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cpu/cpu.h"
#include "cpu/wide_loops.h"
#include "host/headless_host.h"
#include "host/host.h"
#include "shell/host_hooks.h"
#include "sound/channel_state.h"
#include "sound/sound_output.h"
#include "video/display.h"
#include "video/frame.h"

int BenchFrames(int argc, char** argv) {
    if (argc < 1) {
        std::fprintf(stderr, "usage: brisca-bench frames IMAGE [N]\n");
        return 2;
    }
    const long frames = argc > 1 ? std::atol(argv[1]) : 3000;
    if (frames <= 0) {
        std::fprintf(stderr, "brisca-bench: N must be a positive number of frames\n");
        return 2;
    }
    MmxAvailable = DetectMmx();
    OpenHost(HeadlessHost, HostSettings{});
    BuildColourTables();
    ImagePaths.imagePath = argv[0];
    if (!LoadCartridge()) return 1;
    PowerOnReset();
    Reset();
    LineCarry.generic = 0;
    const FrameRunner runner = FrameRunnerFor(MapperNumber);
    SoundStart();

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (long i = 0; i < frames; ++i) {
        runner();
        SoundFrame();
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("ran %ld frames of %s in %.3f s\n", frames, argv[0], elapsed);
    std::printf("frames_per_second=%.1f\n", frames / elapsed);
    SoundStop();
    ReleaseCartridgeMemory();
    CloseHost();
    return 0;
}
