// A plain driver for the fuzz entry, built with the normal compiler: runs a
// set of seed images (the assembled test cartridges and images made here)
// and random mutations of them for a given time.
//
//   brisca-fuzz [--seconds N] [--seed N] [--replay] [--write-seeds DIR] [PATH...]
//
// PATHs are seed images or folders of them (default: the test cartridges of
// this build). --replay runs each PATH once, unmutated, and stops: the way to
// rerun a saved crash. --write-seeds stores the seed set as files, a starting
// corpus for the libFuzzer build. The input running when the process dies is
// saved as "brisca-fuzz-crash.nes" in the current folder.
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

#include "mappers/mapper.h"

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

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr size_t MaxImageSize = 4u << 20;
constexpr const char* CrashFile = "brisca-fuzz-crash.nes";

// The input being run, for the crash hooks. Written before each run so that
// the hooks only read it.
Bytes Current;
// Where reports go: the original stderr. The emulator's own stderr lines
// (one per image of an unknown board) are dropped while inputs run.
int ReportFd = 2;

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
    const char note[] = "brisca-fuzz: the failing input is in brisca-fuzz-crash.nes\n";
    [[maybe_unused]] const ssize_t n = ::write(ReportFd, note, sizeof note - 1);
}

void SilenceEmulatorStderr() {
    const int saved = ::dup(2);
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved < 0 || null < 0) return;
    ReportFd = saved;
#ifdef BRISCA_FUZZ_SANITIZED
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(saved)));
#endif
    ::dup2(null, 2);
    ::close(null);
}

void OnFatalSignal(int sig) {
    SaveCurrent();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void InstallCrashHooks() {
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
            if (entry.is_regular_file() && entry.path().extension() == ".nes") files.push_back(entry.path());
        std::sort(files.begin(), files.end());  // the same order on every run
        for (const fs::path& f : files) seeds.push_back(ReadFile(f));
    } else if (fs::is_regular_file(path, ec)) {
        seeds.push_back(ReadFile(path));
    }
}

// A program that stores random values to random register addresses in a
// loop, written into every 8 KB page at the same place with vectors at each
// page's end, so it runs whatever page the $E000 window shows.
void FillPage(uint8_t* page, std::mt19937& rng) {
    auto byte = [&rng] { return static_cast<uint8_t>(rng()); };
    for (int i = 0; i < 0x2000; ++i) page[i] = byte();
    static constexpr uint16_t Targets[][2] = {
        {0x8000, 0x7FFF}, {0x6000, 0x1FFF}, {0x4020, 0x1FE0}, {0x2000, 0x0007}, {0x4000, 0x0017}, {0xE000, 0x0003},
    };
    int at = 0x1000;  // $F000 when the page is behind the $E000 window
    auto emit = [&](uint8_t b) { page[at++] = b; };
    for (int n = 0; n < 96; ++n) {
        const auto& t = Targets[rng() % std::size(Targets)];
        const uint16_t address = static_cast<uint16_t>(t[0] + rng() % (t[1] + 1u));
        if (rng() % 4 == 0) {  // LDA abs: a register read
            static constexpr uint16_t Reads[] = {0x2002, 0x2007, 0x4015, 0x4016, 0x4017,
                                                 0x4800, 0x5000, 0x5204, 0x5800, 0x4033};
            // Rarely the disk data port, which switches the trace on.
            const uint16_t read = rng() % 64 == 0 ? 0x4031 : Reads[rng() % std::size(Reads)];
            emit(0xAD);
            emit(static_cast<uint8_t>(read));
            emit(static_cast<uint8_t>(read >> 8));
        }
        emit(0xA9);  // LDA #imm
        emit(byte());
        emit(0x8D);  // STA abs
        emit(static_cast<uint8_t>(address));
        emit(static_cast<uint8_t>(address >> 8));
    }
    emit(0x58);  // CLI: let the masked IRQs in
    emit(0x4C);  // JMP $F000
    emit(0x00);
    emit(0xF0);
    page[0x1800] = 0x40;  // RTI at $F800 for NMI and IRQ
    const uint8_t vectors[6] = {0x00, 0xF8, 0x00, 0xF0, 0x00, 0xF8};
    std::memcpy(page + 0x1FFA, vectors, sizeof vectors);
}

Bytes MakeSeed(int mapper, int prg16k, int chr8k, uint8_t flags6, std::mt19937& rng) {
    Bytes image = {'N', 'E', 'S', 0x1A, static_cast<uint8_t>(prg16k), static_cast<uint8_t>(chr8k),
                   static_cast<uint8_t>((mapper & 0x0F) << 4 | (flags6 & 0x0F)), static_cast<uint8_t>(mapper & 0xF0),
                   0, 0, 0, 0, 0, 0, 0, 0};
    if (flags6 & 4)
        for (int i = 0; i < 512; ++i) image.push_back(static_cast<uint8_t>(rng()));
    for (int p = 0; p < 2 * prg16k; ++p) {
        const size_t at = image.size();
        image.resize(at + 0x2000);
        FillPage(image.data() + at, rng);
    }
    for (int i = 0; i < 8192 * chr8k; ++i) image.push_back(static_cast<uint8_t>(rng()));
    return image;
}

// The cartridge boards of the emulated set, whether or not their handlers
// are in place yet.
constexpr int BoardNumbers[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 15, 16, 17, 18, 19,
                                21, 22, 23, 24, 25, 26, 32, 33, 34, 65, 66, 67, 68, 69, 70, 72, 73,
                                75, 77, 78, 79, 80, 82, 85, 86, 87, 88, 89, 90, 91, 92, 93};

bool SeedMapper(int mapper) {
    // 20 in a header is an image that says "disk system"; 100 and 255 no board.
    if (mapper == 20 || mapper == 100 || mapper == 255 || MapperSupported(mapper)) return true;
    return std::find(std::begin(BoardNumbers), std::end(BoardNumbers), mapper) != std::end(BoardNumbers);
}

// Seeds made here: every board and a few numbers no board has, with a
// spread of sizes and header flags.
void BuiltInSeeds(std::vector<Bytes>& seeds) {
    std::mt19937 rng(12345);
    static constexpr int Sizes[][2] = {{1, 0}, {2, 1}, {8, 4}, {16, 2}, {32, 0}};
    static constexpr uint8_t Flags[] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x0B};
    int variant = 0;
    for (int mapper = 0; mapper < 256; ++mapper) {
        if (!SeedMapper(mapper)) continue;
        for (int i = 0; i < 2; ++i, ++variant) {
            const auto& size = Sizes[variant % std::size(Sizes)];
            seeds.push_back(MakeSeed(mapper, size[0], size[1], Flags[variant % std::size(Flags)], rng));
        }
    }
    // The largest images the page tables take.
    seeds.push_back(MakeSeed(1, 127, 64, 0x00, rng));
    seeds.push_back(MakeSeed(4, 64, 32, 0x08, rng));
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
    if (paths.empty()) paths.emplace_back(BRISCA_CART_DIR);
    for (const fs::path& p : paths) CollectSeeds(p, seeds);
    if (replay) {
        for (const Bytes& s : seeds) Run(s);
        std::printf("brisca-fuzz: replayed %zu inputs\n", seeds.size());
        return 0;
    }
    BuiltInSeeds(seeds);

    if (!seedsOut.empty()) {
        fs::create_directories(seedsOut);
        for (size_t i = 0; i < seeds.size(); ++i) {
            std::ofstream out(fs::path(seedsOut) / ("seed-" + std::to_string(i) + ".nes"), std::ios::binary);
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
