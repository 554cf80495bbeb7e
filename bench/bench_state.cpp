// Whole-machine states in memory: an image run for a while, then its state
// saved and loaded back over and over, as rewind and search do. Reports host
// microseconds per save, per load and per save plus load.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/bench.h"
#include "console/console.h"

int BenchState(int argc, char** argv) {
    const long count = argc > 1 ? std::atol(argv[1]) : 20000;
    if (argc < 1 || count <= 0) {
        std::fprintf(stderr, "usage: brisca-bench state IMAGE [N]\n");
        return 2;
    }
    std::ifstream in(argv[0], std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const ConsolePtr console = MakeConsole();
    if (!LoadImageMemory(*console, image.data(), image.size())) return 1;
    RunConsoleFrames(*console, 300);
    std::vector<uint8_t> state(ConsoleStateSize(*console));
    constexpr uint32_t Tag = 1;

    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); };
    auto start = Clock::now();
    for (long i = 0; i < count; ++i)
        if (!SaveConsoleState(*console, state.data(), state.size(), Tag)) return 1;
    const double save = seconds(start);
    start = Clock::now();
    for (long i = 0; i < count; ++i)
        if (!LoadConsoleState(*console, state.data(), state.size(), Tag)) return 1;
    const double load = seconds(start);
    start = Clock::now();
    for (long i = 0; i < count; ++i)
        if (!SaveConsoleState(*console, state.data(), state.size(), Tag) ||
            !LoadConsoleState(*console, state.data(), state.size(), Tag))
            return 1;
    const double both = seconds(start);
    std::printf("%ld states of %zu bytes of %s\n", count, state.size(), argv[0]);
    std::printf("save_us=%.2f load_us=%.2f\n", save / count * 1e6, load / count * 1e6);
    std::printf("save_load_us=%.2f\n", both / count * 1e6);
    return 0;
}
