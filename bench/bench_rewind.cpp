// The cost of rewind while playing: the same frames of an image run without
// and with the rewind buffer recording (a keyframe every 16 frames, the
// input of every frame), interleaved, best of several runs. Reports the
// frames per second of both and the recording's share of a frame's time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/bench.h"
#include "console/console.h"
#include "shell/rewind.h"

int BenchRewind(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 3000;
    if (argc < 1 || frames <= 0) {
        std::fprintf(stderr, "usage: brisca-bench rewind IMAGE [N]\n");
        return 2;
    }
    std::ifstream in(argv[0], std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    using Clock = std::chrono::steady_clock;
    auto run = [&](bool rewind, size_t* kept) {
        const ConsolePtr console = MakeConsole();
        if (!LoadImageMemory(*console, image.data(), image.size())) return -1.0;
        RewindBuffer buffer;
        buffer.Configure(rewind ? 60 : 0);
        buffer.Restart(*console);
        ConsoleInput input{};
        const auto start = Clock::now();
        for (long f = 0; f < frames; ++f) {
            input.pad1[0] = (f / 30) & 1 ? 0x80 : 0;  // A pressed and released
            SetConsoleInput(*console, input);
            RunConsoleFrame(*console);
            if (rewind) buffer.Record(*console, input, false);
        }
        if (kept) *kept = buffer.BytesKept();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double plain = 1e30, recorded = 1e30;
    size_t kept = 0;
    for (int r = 0; r < 5; ++r) {
        const double a = run(false, nullptr), b = run(true, &kept);
        if (a < 0 || b < 0) return 1;
        plain = std::min(plain, a);
        recorded = std::min(recorded, b);
    }
    std::printf("%ld frames of %s: %.1f frames/s plain, %.1f frames/s recording rewind (%zu bytes kept)\n", frames,
                argv[0], frames / plain, frames / recorded, kept);
    std::printf("rewind_cost_percent=%.1f\n", 100.0 * (recorded - plain) / plain);
    return 0;
}
