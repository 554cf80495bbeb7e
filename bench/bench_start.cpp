// Start-up of the program: `PROGRAM --headless --frames 1 IMAGE` launched N
// times (posix_spawn, waited for), the best and the mean wall time of a
// launch, from the spawn to the exit after its first frame. Two programs
// given are launched in turn, so both see the same moments of the load.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench.h"

extern char** environ;

namespace {

double Launch(const std::string& program, const std::string& image) {
    std::vector<std::string> args = {program, "--headless", "--frames", "1", image};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int BenchStart(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: brisca-bench start IMAGE PROGRAM [PROGRAM2] [-n N]\n");
        return 2;
    }
    const std::string image = argv[0];
    std::vector<std::string> programs;
    long n = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "-n" && i + 1 < argc)
            n = std::atol(argv[++i]);
        else
            programs.push_back(argv[i]);
    }
    std::vector<double> best(programs.size(), 1e30), total(programs.size(), 0);
    for (long r = 0; r < n; ++r)
        for (size_t p = 0; p < programs.size(); ++p) {
            const double ms = Launch(programs[p], image);
            if (ms < 0) {
                std::fprintf(stderr, "brisca-bench: %s did not run cleanly\n", programs[p].c_str());
                return 1;
            }
            best[p] = std::min(best[p], ms);
            total[p] += ms;
        }
    for (size_t p = 0; p < programs.size(); ++p)
        std::printf("%s: best %.2f ms, mean %.2f ms over %ld launches\n", programs[p].c_str(), best[p], total[p] / n, n);
    if (programs.size() == 2) std::printf("start_ratio=%.2f\n", (total[1] / n) / (total[0] / n));
    return 0;
}
