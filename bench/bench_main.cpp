// brisca-bench MODE [ARGS]: speed measurements of the emulator's hot paths.
#include <cstdio>
#include <cstring>

#include "bench/bench.h"

namespace {

// One row of the mode table. `run` gets the arguments after the mode's name: for "brisca-bench
// frames a.nes 600" its argc is 2 and its argv[0] is "a.nes".
struct Mode {
    const char* name;
    const char* usage;
    int (*run)(int argc, char** argv);
};

// Both the dispatch in main and the usage text walk this table, so a new mode needs a row here and
// its declaration in bench.h.
constexpr Mode Modes[] = {
    {"cpu", "cpu [SECONDS]      instruction mix through the run loop", BenchCpu},
    {"frames", "frames IMAGE [N]   N whole frames (default 3000) of IMAGE, headless", BenchFrames},
    {"library", "library IMAGE [N]  N frames (default 3000) of IMAGE through libbrisca's brisca_run", BenchLibrary},
    {"libretro", "libretro CORE IMAGE [N] N frames (default 3000) of IMAGE through a libretro core, a minimal frontend",
     BenchLibretro},
    {"state", "state IMAGE [N]    N saves and loads (default 20000) of IMAGE's whole-machine state", BenchState},
    {"mix", "mix [SECONDS]      the mixer on a busy mix of SECONDS of sound (default 600)", BenchMix},
    {"rewind", "rewind IMAGE [N]   N frames (default 3000) of IMAGE without and with rewind recording", BenchRewind},
    {"start", "start IMAGE PROGRAM [PROGRAM2] [-n N]  launches to the first headless frame, side by side",
     BenchStart},
    {"console", "console [IMAGE [N]] N consoles (default 2000) made, loaded from memory, destroyed (IMAGE -: a tiny one)",
     BenchConsole},
};

// Prints to stderr, leaving stdout to the figures, and returns 2, the exit code the modes also use
// for bad arguments.
int Usage() {
    std::fprintf(stderr, "usage: brisca-bench MODE [ARGS]\nmodes:\n");
    for (const Mode& m : Modes) std::fprintf(stderr, "  %s\n", m.usage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    for (const Mode& m : Modes)
        if (std::strcmp(argv[1], m.name) == 0) return m.run(argc - 2, argv + 2);
    // An unknown mode ends up here, like a missing one.
    return Usage();
}
