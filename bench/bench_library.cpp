// Whole frames through libbrisca's calls (brisca_run with the picture and
// the sound), for comparison with the frames mode; frames per second.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/bench.h"
#include "include/brisca.h"

int BenchLibrary(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 3000;
    if (argc < 1 || frames <= 0) {
        std::fprintf(stderr, "usage: brisca-bench library IMAGE [N]\n");
        return 2;
    }
    char error[512];
    brisca_console* c = brisca_open_file(argv[0], error, sizeof error);
    if (!c) {
        std::fprintf(stderr, "brisca-bench: %s\n", error);
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (long i = 0; i < frames; ++i) brisca_run(c, 1, 1, 1);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    brisca_close(c);
    std::printf("ran %ld frames of %s through the library in %.3f s\n", frames, argv[0], elapsed);
    std::printf("frames_per_second=%.1f\n", frames / elapsed);
    return 0;
}
