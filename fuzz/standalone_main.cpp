// A plain driver for a fuzz entry, built with the normal compiler: runs the
// target's seed set and random mutations of it for a given time.
//
//   brisca-fuzz [--seconds N] [--seed N] [--replay] [--write-seeds DIR] [PATH...]
//
// PATHs are seed files or folders of them (default: the target's folder,
// for the image target the test cartridges of this build); the seeds the
// target makes itself are added (fuzz/seeds.h). --replay runs each PATH
// once, unmutated, and stops: the way to rerun a saved crash. --write-seeds
// stores the seed set as files, a starting corpus for the libFuzzer build.
// The input running when the process dies is saved as "brisca-fuzz-crash"
// with the target's extension (".nes" for images) in the current folder.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/seeds.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#define BRISCA_FUZZ_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BRISCA_FUZZ_SANITIZED 1
#endif
#ifdef BRISCA_FUZZ_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// An undefined-behaviour report ends the process by abort, not exit, so that
// the signal hook saves the input (that runtime, a library of its own under
// GCC, never calls the death callback). UBSAN_OPTIONS still overrides it.
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1"; }

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr size_t MaxImageSize = 4u << 20;
// "brisca-fuzz-crash" and the target's extension; laid before any input runs.
char CrashFile[64];
char CrashNote[128];

// The input being run, for the crash hooks. Written before each run so that
// the hooks only read it.
Bytes Current;

void Report(const char* text) { [[maybe_unused]] const ssize_t n = ::write(2, text, std::strlen(text)); }

void SaveCurrent() {
    const int fd = ::open(CrashFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    size_t done = 0;
    while (done < Current.size()) {
        const ssize_t n = ::write(fd, Current.data() + done, Current.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    Report(CrashNote);
}

// The emulator's own stderr lines (one per refused file, say) are dropped
// while inputs run: the C library's stderr goes to /dev/null, while fd 2,
// where the sanitizers, the targets' reports and the driver write, stays
// the real one. (The address and undefined-behaviour runtimes of GCC keep a
// report descriptor each, so moving fd 2 would lose the latter's reports.)
void SilenceEmulatorStderr() {
    if (std::FILE* null = std::fopen("/dev/null", "w")) stderr = null;
}

void OnFatalSignal(int sig) {
    SaveCurrent();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void InstallCrashHooks() {
    std::snprintf(CrashFile, sizeof CrashFile, "brisca-fuzz-crash%s", fuzz::TargetSeeds.extension);
    std::snprintf(CrashNote, sizeof CrashNote, "brisca-fuzz: the failing input is in %s\n", CrashFile);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) std::signal(sig, OnFatalSignal);
#ifdef BRISCA_FUZZ_SANITIZED
    __sanitizer_set_death_callback(SaveCurrent);
#endif
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CollectSeeds(const fs::path& path, std::vector<Bytes>& seeds) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(path, ec))
            if (entry.is_regular_file() && entry.path().extension() == fuzz::TargetSeeds.extension) files.push_back(entry.path());
        std::sort(files.begin(), files.end());  // the same order on every run
        for (const fs::path& f : files) seeds.push_back(ReadFile(f));
    } else if (fs::is_regular_file(path, ec)) {
        seeds.push_back(ReadFile(path));
    }
}

class Mutator {
public:
    explicit Mutator(uint32_t seed) : rng_(seed) {}

    Bytes Mutate(const std::vector<Bytes>& seeds) {
        Bytes b = seeds[Below(seeds.size())];
        const int steps = 1 + static_cast<int>(Below(4));
        for (int s = 0; s < steps; ++s) Step(b, seeds);
        if (b.size() > MaxImageSize) b.resize(MaxImageSize);
        return b;
    }

private:
    size_t Below(size_t n) { return n == 0 ? 0 : rng_() % n; }
    uint8_t Byte() { return static_cast<uint8_t>(rng_()); }

    uint8_t Interesting() {
        static constexpr uint8_t Values[] = {0x00, 0x01, 0x02, 0x07, 0x0F, 0x10, 0x1F, 0x3F,
                                             0x40, 0x7F, 0x80, 0x81, 0xC0, 0xF0, 0xFE, 0xFF};
        return Values[Below(std::size(Values))];
    }

    void Step(Bytes& b, const std::vector<Bytes>& seeds) {
        switch (Below(9)) {
            case 0:  // one bit
                if (!b.empty()) b[Below(b.size())] ^= static_cast<uint8_t>(1u << Below(8));
                break;
            case 1:  // one byte
                if (!b.empty()) b[Below(b.size())] = Below(2) ? Byte() : Interesting();
                break;
            case 2:  // a header field: counts, flags, mapper nibbles
                if (b.size() >= 8) b[4 + Below(4)] = Below(2) ? Byte() : Interesting();
                break;
            case 3:  // cut short
                if (!b.empty()) b.resize(Below(b.size()));
                break;
            case 4:  // trailing bytes
                for (size_t n = Below(300); n > 0; --n) b.push_back(Byte());
                break;
            case 5: {  // a run of random bytes
                if (b.empty()) break;
                const size_t at = Below(b.size());
                const size_t n = std::min(b.size() - at, 1 + Below(64));
                for (size_t i = 0; i < n; ++i) b[at + i] = Byte();
                break;
            }
            case 6: {  // a chunk of another seed
                const Bytes& other = seeds[Below(seeds.size())];
                if (other.empty() || b.empty()) break;
                const size_t from = Below(other.size());
                const size_t at = Below(b.size());
                const size_t n = std::min({other.size() - from, b.size() - at, 1 + Below(4096)});
                std::copy_n(other.begin() + static_cast<std::ptrdiff_t>(from), n,
                            b.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            }
            case 7: {  // bytes inserted, shifting what follows
                const size_t at = Below(b.size() + 1);
                Bytes extra(1 + Below(32));
                for (uint8_t& x : extra) x = Byte();
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), extra.begin(), extra.end());
                break;
            }
            default: {  // bytes removed
                if (b.empty()) break;
                const size_t at = Below(b.size());
                const size_t n = std::min(b.size() - at, 1 + Below(32));
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
                break;
            }
        }
    }

    std::mt19937 rng_;
};

void Run(const Bytes& input) {
    Current = input;
    LLVMFuzzerTestOneInput(Current.data(), Current.size());
}

int Usage() {
    std::fprintf(stderr, "usage: brisca-fuzz [--seconds N] [--seed N] [--replay] [--write-seeds DIR] [PATH...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10;
    uint32_t seed = 1;
    bool replay = false;
    std::string seedsOut;
    std::vector<fs::path> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue)
            seconds = std::atof(argv[++i]);
        else if (arg == "--seed" && hasValue)
            seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 0));
        else if (arg == "--replay")
            replay = true;
        else if (arg == "--write-seeds" && hasValue)
            seedsOut = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
            return Usage();
        else
            paths.emplace_back(arg);
    }
    InstallCrashHooks();
    SilenceEmulatorStderr();

    std::vector<Bytes> seeds;
    if (paths.empty() && fuzz::TargetSeeds.folder) paths.emplace_back(fuzz::TargetSeeds.folder);
    for (const fs::path& p : paths) CollectSeeds(p, seeds);
    if (replay) {
        for (const Bytes& s : seeds) Run(s);
        std::printf("brisca-fuzz: replayed %zu inputs\n", seeds.size());
        return 0;
    }
    fuzz::TargetSeeds.add(seeds);
    if (seeds.empty()) {
        Report("brisca-fuzz: no seeds\n");
        return 1;
    }

    if (!seedsOut.empty()) {
        fs::create_directories(seedsOut);
        for (size_t i = 0; i < seeds.size(); ++i) {
            std::ofstream out(fs::path(seedsOut) / ("seed-" + std::to_string(i) + fuzz::TargetSeeds.extension), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[i].data()), static_cast<std::streamsize>(seeds[i].size()));
        }
        std::printf("brisca-fuzz: wrote %zu seeds to %s\n", seeds.size(), seedsOut.c_str());
        return 0;
    }

    if (seed == 0) seed = static_cast<uint32_t>(std::random_device{}());
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::duration<double>(seconds);
    for (const Bytes& s : seeds) Run(s);
    Mutator mutator(seed);
    uint64_t runs = seeds.size();
    while (std::chrono::steady_clock::now() < deadline) {
        Run(mutator.Mutate(seeds));
        ++runs;
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("brisca-fuzz: %llu runs (%zu seeds) in %.1f s, seed %u\n", static_cast<unsigned long long>(runs),
                seeds.size(), took, seed);
    return 0;
}
