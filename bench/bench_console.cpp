// The cost of a console's life: create, load an image from memory, destroy,
// over and over. Reports host microseconds per console. Without an image
// (or with "-") a built-in one of 16 KB runs.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "console/console.h"

namespace {

// One 16 KB program bank that loops on itself, pattern RAM.
std::vector<uint8_t> TinyImage() {
    std::vector<uint8_t> image = {'N', 'E', 'S', 0x1A, 1, 0, 0, 0};
    image.resize(16 + 0x4000, 0xEA);
    uint8_t* prg = image.data() + 16;
    const uint8_t loop[] = {0x4C, 0x00, 0xC0};  // $C000: JMP $C000
    std::memcpy(prg, loop, sizeof loop);
    for (int vector = 0; vector < 3; ++vector) {
        prg[0x3FFA + 2 * vector] = 0x00;
        prg[0x3FFB + 2 * vector] = 0xC0;
    }
    return image;
}

}  // namespace

int BenchConsole(int argc, char** argv) {
    const bool builtIn = argc < 1 || std::strcmp(argv[0], "-") == 0;
    const long count = argc > 1 ? std::atol(argv[1]) : 2000;
    if (count <= 0) {
        std::fprintf(stderr, "usage: brisca-bench console [IMAGE [N]]\n");
        return 2;
    }
    std::vector<uint8_t> image;
    if (builtIn) {
        image = TinyImage();
    } else {
        std::ifstream in(argv[0], std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "brisca-bench: cannot read %s\n", argv[0]);
            return 1;
        }
    }
    std::string error;
    {
        const ConsolePtr check = MakeConsole();
        if (!LoadImageMemory(*check, image.data(), image.size(), &error)) {
            std::fprintf(stderr, "brisca-bench: the image was refused: %s\n", error.c_str());
            return 1;
        }
    }

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (long i = 0; i < count; ++i) {
        Console* c = CreateConsole();
        if (!LoadImageMemory(*c, image.data(), image.size())) return 1;
        DestroyConsole(c);
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("created, loaded and destroyed %ld consoles of %s (%zu bytes) in %.3f s\n", count,
                builtIn ? "the built-in image" : argv[0], image.size(), elapsed);
    std::printf("microseconds_per_console=%.1f\n", elapsed * 1e6 / static_cast<double>(count));
    return 0;
}
