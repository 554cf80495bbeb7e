// Runs whole frames of an image headless through the full frame path (frame
// runner, rendering, line conversion, presentation to the headless display,
// the sound frame) and reports frames per second of host time.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/bench.h"
#include "console/console.h"
#include "host/headless_host.h"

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
    const ConsolePtr console = MakeConsole();
    if (HeadlessHost.open && !HeadlessHost.open(HostSettings{})) return 1;
    SetConsoleHost(*console, &HeadlessHost);
    if (!LoadImageFile(*console, argv[0])) return 1;

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (long i = 0; i < frames; ++i) RunConsoleFrame(*console);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("ran %ld frames of %s in %.3f s\n", frames, argv[0], elapsed);
    std::printf("frames_per_second=%.1f\n", frames / elapsed);
    UnloadImage(*console);
    SetConsoleHost(*console, nullptr);
    if (HeadlessHost.close) HeadlessHost.close();
    return 0;
}
