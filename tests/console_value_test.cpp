// A console is a value: several in one process, on threads of their own or
// interleaved on one, each give exactly what they give alone; a refused load
// leaves a console that takes the next image as a fresh one would; a console
// is cheap to make and small.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <bit>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <latch>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/machine.h"
#include "sound/audio_sink.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

// Digests fold every frame, so each run that is compared with another must step exactly this many.
constexpr int Frames = 120;
constexpr uint32_t StateTag = 0x42524953;

// 64-bit word-at-a-time fold; equal digests mean equal bytes for any
// non-adversarial input.
struct Fold {
    // The start value must not be zero: Mix(0) on a zero h gives zero again, and zero blocks of
    // different lengths would then fold alike.
    uint64_t h = 0x9E3779B97F4A7C15;
    // Each call ends with a tail word, even when no bytes are left over, so two calls do not give
    // the digest of one call on the joined bytes. Runs compare equal only if their data arrives in
    // the same pieces.
    void Add(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (; size >= 8; p += 8, size -= 8) {
            uint64_t w;
            std::memcpy(&w, p, 8);
            Mix(w);
        }
        // The tail begins with the count of leftover bytes, so one zero byte gives 0x100 and two
        // give 0x20000. For 20 bytes, two words are mixed and then a tail of four bytes below the
        // count 4.
        uint64_t tail = size;
        for (size_t i = 0; i < size; ++i) tail = tail << 8 | p[i];
        Mix(tail);
    }
    // The rotation makes the order of words count. The multiplier is odd, so for a given h two
    // different words always lead to different results.
    void Mix(uint64_t w) { h = (std::rotl(h, 23) ^ w) * 0xFF51AFD7ED558CCD; }
};

struct Digest {
    uint64_t picture = 0;  // every frame's 256 x 224 picture
    uint64_t ram = 0;      // every frame's 2 KB of RAM
    uint64_t window = 0;   // $6000-$7FFF at the end
    uint64_t state = 0;    // the whole-machine state at the end
    uint64_t sound = 0;    // every sample mixed
    int64_t samples = 0;
    int colours = 0;       // distinct pixel values of the last picture
    int peak = 0;          // the loudest sample's magnitude
    bool operator==(const Digest&) const = default;
    friend void PrintTo(const Digest& d, std::ostream* os) {
        *os << std::hex << "{picture " << d.picture << ", ram " << d.ram << ", window " << d.window << ", state "
            << d.state << ", sound " << d.sound << std::dec << " (" << d.samples << " samples, peak " << d.peak
            << "), " << d.colours << " colours}";
    }
};

// Buttons that differ from frame to frame and from one seed to another.
uint8_t Pad(int seed, int frame) {
    // Everything wraps to a byte. Seed 1 at frame 8 gives 0x35 + 0x68 = 0x9D, and the xor with 8
    // >> 3 = 1 makes it 0x9C.
    return static_cast<uint8_t>(seed * 0x35 + frame * 0x0D) ^ static_cast<uint8_t>(frame >> 3);
}

// Takes down one console's output frame by frame.
class Recorder {
public:
    // The sink is given this object's address, so a recorder must stay where it is and be
    // destroyed before its console; the deleted copies below keep it from being duplicated.
    Recorder(Console& c, int seed) : c_(c), seed_(seed) { EXPECT_TRUE(AddAudioSink(c_, Hear, this)); }
    ~Recorder() { RemoveAudioSink(c_, Hear, this); }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void Step(int frame) {
        SetConsoleButtons(c_, Pad(seed_, frame), Pad(seed_ + 1, frame));
        RunConsoleFrame(c_, FrameOptions{});
        int pitch = 0;
        const uint16_t* rows = ConsolePicture(c_, &pitch);
        // pitch counts pixels, not bytes, since it steps a uint16_t pointer. Only the first 256
        // pixels of a row are folded, so whatever lies beyond them does not affect the digest.
        for (int y = 0; y < 224; ++y) picture_.Add(rows + static_cast<ptrdiff_t>(y) * pitch, 256 * sizeof(uint16_t));
        ram_.Add(ConsoleRam(c_), 0x800);
    }

    // Call this after the last Step: picture, RAM and sound come from the running folds, while the
    // window, the state and the colours are read from the console as it stands now.
    Digest Finish() {
        Digest d;
        d.picture = picture_.h;
        d.ram = ram_.h;
        Fold window;
        window.Add(ConsoleProgramRamWindow(c_), 0x2000);
        d.window = window.h;
        std::vector<uint8_t> state(ConsoleStateSize(c_));
        EXPECT_TRUE(SaveConsoleState(c_, state.data(), state.size(), StateTag));
        Fold whole;
        whole.Add(state.data(), state.size());
        d.state = whole.h;
        d.sound = sound_.h;
        d.samples = samples_;
        d.peak = peak_;
        int pitch = 0;
        const uint16_t* rows = ConsolePicture(c_, &pitch);
        std::vector<uint16_t> pixels;
        for (int y = 0; y < 224; ++y) pixels.insert(pixels.end(), rows + y * pitch, rows + y * pitch + 256);
        std::sort(pixels.begin(), pixels.end());
        // unique only drops equal neighbours, hence the sort: pixels 5, 1, 5 become 1, 5, 5 and
        // count as 2 colours.
        d.colours = static_cast<int>(std::unique(pixels.begin(), pixels.end()) - pixels.begin());
        return d;
    }

private:
    // A static function with a context pointer serves as the sink, and the cast brings the
    // recorder back. Each call is folded as its own block, so the sizes in which sound is
    // delivered are part of the digest.
    static void Hear(void* context, const int16_t* samples, int count) {
        auto* self = static_cast<Recorder*>(context);
        self->sound_.Add(samples, static_cast<size_t>(count) * sizeof(int16_t));
        self->samples_ += count;
        for (int i = 0; i < count; ++i) self->peak_ = std::max(self->peak_, std::abs(int{samples[i]}));
    }

    Console& c_;
    int seed_;
    Fold picture_, ram_, sound_;
    int64_t samples_ = 0;
    int peak_ = 0;
};

// An image to run: a test cartridge from memory, or an image file from a
// private copy (a run may write battery files beside it).
struct Job {
    std::string name;
    std::vector<uint8_t> bytes;  // loaded from memory
    // Start goes by this path alone: when it is empty the bytes are loaded, otherwise they are
    // ignored. RunOn uses only the bytes, so a job for it must have them.
    fs::path file;               // or copied and loaded from the copy
    int seed = 0;
};

// One console running one job.
class ImageRun {
public:
    explicit ImageRun(const Job& job) : job_(job), console_(MakeConsole()) {}

    // On a failed load the failure is recorded and recorder_ stays null, so Step does nothing and
    // Finish returns an empty digest. Callers may therefore ignore the result.
    bool Start() {
        bool loaded;
        if (job_.file.empty()) {
            std::string error;
            loaded = LoadImageMemory(*console_, job_.bytes.data(), job_.bytes.size(), &error);
            EXPECT_TRUE(loaded) << job_.name << ": " << error;
        } else {
            const fs::path copy = dir_ / job_.file.filename().string();
            fs::copy_file(job_.file, copy);
            loaded = LoadImageFile(*console_, copy.string());
            EXPECT_TRUE(loaded) << job_.name;
        }
        if (loaded) recorder_ = std::make_unique<Recorder>(*console_, job_.seed);
        return loaded;
    }
    void Step(int frame) {
        if (recorder_) recorder_->Step(frame);
    }
    Digest Finish() { return recorder_ ? recorder_->Finish() : Digest{}; }

private:
    // Held by reference, so the job must outlive the run.
    const Job& job_;
    // Members are destroyed in reverse order: first the recorder leaves the console's sinks, then
    // the console goes, and last the directory it may have written files into. Reordering them
    // would break this.
    test::TempDir dir_;
    ConsolePtr console_;
    std::unique_ptr<Recorder> recorder_;
};

Digest RunAlone(const Job& job) {
    ImageRun run(job);
    run.Start();
    for (int f = 0; f < Frames; ++f) run.Step(f);
    return run.Finish();
}

std::vector<uint8_t> Cart(const std::string& name) {
    std::vector<uint8_t> bytes = test::ReadFile(test::CartPath(name));
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// Carts that draw, play, read the controllers and keep battery RAM; the
// probe twice, with other buttons; then the shared images, when present.
std::vector<Job> MakeJobs() {
    // The order counts: SoloRunsRepeatAndShowWhatTheyRun checks the colours of jobs 0 and 1 and
    // the loudness of job 2, so new entries belong after these three.
    std::vector<Job> jobs = {
        {"picture_scroll", Cart("picture_scroll"), {}, 0},
        {"picture_sprite", Cart("picture_sprite"), {}, 0},
        {"sound_volume_steps", Cart("sound_volume_steps"), {}, 0},
        {"program_probe seed 1", Cart("program_probe"), {}, 1},
        {"program_probe seed 4", Cart("program_probe"), {}, 4},
        {"save_battery from a file", {}, test::CartPath("save_battery"), 0},
    };
    const fs::path roms = test::SharedRomsDir();
    if (!roms.empty()) {
        std::vector<fs::path> images;
        for (const fs::directory_entry& entry : fs::directory_iterator(roms)) {
            std::string extension = entry.path().extension().string();
            for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (extension == ".nes") images.push_back(entry.path());
        }
        // A directory is listed in no set order; sorting keeps names and seeds paired alike from
        // run to run while the folder stays the same.
        std::sort(images.begin(), images.end());
        int seed = 10;
        for (const fs::path& image : images) jobs.push_back({image.filename().string(), {}, image, seed++});
    }
    return jobs;
}

class ConsoleTogether : public testing::Test {
protected:
    // The solo digests are computed once for the suite and are the reference for its tests. solo_
    // runs parallel to jobs_: entry i belongs to job i.
    static void SetUpTestSuite() {
        jobs_ = new std::vector<Job>(MakeJobs());
        solo_ = new std::vector<Digest>;
        for (const Job& job : *jobs_) solo_->push_back(RunAlone(job));
    }
    static void TearDownTestSuite() {
        delete jobs_;
        delete solo_;
        jobs_ = nullptr;
        solo_ = nullptr;
    }
    static const std::vector<Job>& Jobs() { return *jobs_; }
    static const Digest& Solo(size_t i) { return (*solo_)[i]; }

    static std::vector<Job>* jobs_;
    static std::vector<Digest>* solo_;
};

std::vector<Job>* ConsoleTogether::jobs_ = nullptr;
std::vector<Digest>* ConsoleTogether::solo_ = nullptr;

TEST_F(ConsoleTogether, SoloRunsRepeatAndShowWhatTheyRun) {
    std::map<uint64_t, std::string> pictures, rams;
    for (size_t i = 0; i < Jobs().size(); ++i) {
        SCOPED_TRACE(Jobs()[i].name);
        EXPECT_EQ(RunAlone(Jobs()[i]), Solo(i)) << "a second run alone differs from the first";
        // The bound is 120 * 700 = 84000 samples, a little under the 88200 that 735 a frame would
        // give.
        EXPECT_GT(Solo(i).samples, Frames * 700) << "about 735 samples a frame";
        pictures.emplace(Solo(i).picture, Jobs()[i].name);
        rams.emplace(Solo(i).ram, Jobs()[i].name);
    }
    // What is compared is there: the picture carts draw in several colours,
    // the sound cart is heard, and the digests tell the runs apart (the two
    // probes see other buttons).
    EXPECT_GE(Solo(0).colours, 3) << Jobs()[0].name;
    EXPECT_GE(Solo(1).colours, 2) << Jobs()[1].name;
    EXPECT_GT(Solo(2).peak, 1000) << Jobs()[2].name;
    EXPECT_GE(pictures.size(), 3u);
    EXPECT_EQ(rams.size(), Jobs().size());
}

TEST_F(ConsoleTogether, EachOnItsOwnThreadGivesItsSoloOutput) {
    const size_t n = Jobs().size();
    // Sized before the threads start, so each thread writes its own element and nothing moves; no
    // lock is needed.
    std::vector<Digest> got(n);
    std::latch ready(static_cast<ptrdiff_t>(n));
    std::vector<std::thread> threads;
    for (size_t i = 0; i < n; ++i) {
        threads.emplace_back([&, i] {
            ImageRun run(Jobs()[i]);
            // The result is not used to leave early: a thread that skipped the latch would keep
            // the others waiting for ever.
            run.Start();
            ready.arrive_and_wait();  // all run their frames at the same time
            for (int f = 0; f < Frames; ++f) run.Step(f);
            got[i] = run.Finish();
        });
    }
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(got[i], Solo(i)) << Jobs()[i].name;
}

TEST_F(ConsoleTogether, InterleavedFrameByFrameGiveTheirSoloOutput) {
    std::vector<std::unique_ptr<ImageRun>> runs;
    for (const Job& job : Jobs()) {
        runs.push_back(std::make_unique<ImageRun>(job));
        runs.back()->Start();
    }
    for (int f = 0; f < Frames; ++f)
        for (auto& run : runs) run->Step(f);
    for (size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i]->Finish(), Solo(i)) << Jobs()[i].name;
}

// ---- Refused loads ---------------------------------------------------------------

// Loads the job's image from memory into `c` and runs it as RunAlone does.
Digest RunOn(Console& c, const Job& job) {
    std::string error;
    EXPECT_TRUE(LoadImageMemory(c, job.bytes.data(), job.bytes.size(), &error)) << error;
    // The recorder goes when this returns, which takes its sink off, so the same console can be
    // run again with a new one.
    Recorder recorder(c, job.seed);
    for (int f = 0; f < Frames; ++f) recorder.Step(f);
    return recorder.Finish();
}

// Everything a frontend may do with a console that holds no image.
void UseWithoutImage(Console& c) {
    EXPECT_FALSE(ConsoleLoaded(c));
    RunConsoleFrames(c, 3);
    RunConsoleFrame(c, FrameOptions{false, false});
    ResetConsole(c);
    SetConsoleButtons(c, 0xFF, 0xFF);
    int pitch = 0;
    EXPECT_NE(ConsolePicture(c, &pitch), nullptr);
    EXPECT_GE(pitch, 256);
    EXPECT_NE(ConsoleRam(c), nullptr);
    unsigned sum = 0;
    const uint8_t* window = ConsoleProgramRamWindow(c);
    for (int i = 0; i < 0x2000; ++i) sum += window[i];
    // The address is an int because a uint16_t would wrap from 0xFFFF to 0 and never reach
    // 0x10000, so the loop would not end.
    for (int address = 0; address < 0x10000; ++address) sum += PeekConsole(c, static_cast<uint16_t>(address));
    std::vector<uint8_t> state(ConsoleStateSize(c));
    SaveConsoleState(c, state.data(), state.size(), StateTag);
    UnloadImage(c);
    (void)sum;
}

// body is the number of bytes after the 16-byte header and need not agree with what the header
// promises. Header(2, 1, 0, 0x4000) promises 32 KB of program ROM and holds 16 KB.
std::vector<uint8_t> Header(int prg16k, int chr8k, uint8_t flags6, size_t body) {
    std::vector<uint8_t> image = {'N', 'E', 'S', 0x1A, static_cast<uint8_t>(prg16k), static_cast<uint8_t>(chr8k),
                                  flags6};
    // An iNES 1 header: bytes 7-15 zero (byte 7 bits 2-3 of $EA would mark NES 2.0).
    image.resize(16, 0);
    image.resize(16 + body, 0xEA);
    return image;
}

struct BadImage {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* box;     // the message shown
    const char* reason;  // the error LoadImageMemory gives
    friend void PrintTo(const BadImage& b, std::ostream* os) { *os << b.what; }
};

// Each row is built to reach one check. The "not iNES" bytes are longer than a header, so length
// is not what refuses them; the short pattern ROM has a full 16 KB program bank and then 256 bytes
// of its 8 KB; flag 4 announces a trainer of 512 bytes, of which 256 follow.
const BadImage BadImages[] = {
    {"empty", {}, "Unknown File Format", "too short for an iNES header (0 bytes)"},
    {"shorter than a header", {'N', 'E', 'S', 0x1A, 1}, "Unknown File Format",
     "too short for an iNES header (5 bytes)"},
    {"not iNES", std::vector<uint8_t>(0x6010, 'x'), "Unknown File Format",
     "not an iNES image (its first bytes are not \"NES\" and $1A)"},
    {"no program ROM", Header(0, 1, 0, 0x2000), "Unsupported program ROM size (1 to 127 banks of 16 KB are supported)",
     "unsupported size: 0 banks of program ROM"},
    {"program ROM cut short", Header(2, 1, 0, 0x4000), "Could not load file",
     "the file ends before the 2 banks of program ROM its header promises"},
    {"pattern ROM cut short", Header(1, 1, 0, 0x4000 + 0x100), "Could not load file",
     "the file ends before the 1 banks of pattern ROM its header promises"},
    {"trainer cut short", Header(1, 0, 4, 0x100), "Could not load file", "the file ends inside its trainer"},
};

class ConsoleRefusal : public testing::TestWithParam<BadImage> {};

TEST_P(ConsoleRefusal, FromMemoryAndFromAFileSayWhyAndTheConsoleTakesTheNextImage) {
    const BadImage& bad = GetParam();
    const Job next = {"program_probe", Cart("program_probe"), {}, 2};
    const Digest fresh = RunAlone(next);
    {
        ConsolePtr c = MakeConsole();
        std::string error = "untouched";
        // gtest allows one stderr capture at a time, so each must be collected before the next
        // begins.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadImageMemory(*c, bad.bytes.data(), bad.bytes.size(), &error));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("ERROR: ") + bad.box + "\n");
        EXPECT_EQ(error, bad.reason);
        UseWithoutImage(*c);

        test::TempDir dir;
        const std::string path = (dir / "bad.nes").string();
        test::WriteFile(path, bad.bytes);
        testing::internal::CaptureStderr();
        // LoadImageFile is given no error argument here, so the reason comes on stderr after the
        // path, ahead of the line that a load from memory prints too.
        EXPECT_FALSE(LoadImageFile(*c, path));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "brisca: " + path + ": " + bad.reason + "\nERROR: " + bad.box + "\n");
        UseWithoutImage(*c);

        EXPECT_EQ(RunOn(*c, next), fresh) << "after the refusals the console runs as a fresh one";
    }
    {
        ConsolePtr c = MakeConsole();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadImageMemory(*c, bad.bytes.data(), bad.bytes.size()));
        testing::internal::GetCapturedStderr();
    }  // destroyed holding nothing
}

INSTANTIATE_TEST_SUITE_P(Images, ConsoleRefusal, testing::ValuesIn(BadImages),
                         [](const testing::TestParamInfo<BadImage>& info) {
                             // gtest allows only letters, digits and underscores in a name, so
                             // "shorter than a header" becomes "shorter_than_a_header".
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(ConsoleRefusalOfFiles, MissingOrNoFileSaysWhyAndTheConsoleTakesTheNextImage) {
    test::TempDir dir;
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {(dir / "missing.nes").string(), "No such file or directory"},
        {(dir / "no-such-dir" / "x.nes").string(), "No such file or directory"},
        {dir.path().string(), "Is a directory"},
    };
    const Job next = {"sound_volume_steps", Cart("sound_volume_steps"), {}, 0};
    const Digest fresh = RunAlone(next);
    // One console takes all the refusals in turn, so anything they leave behind adds up before the
    // next image runs.
    ConsolePtr c = MakeConsole();
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.path);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadImageFile(*c, bad.path));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "brisca: " + bad.path + ": " + bad.reason + "\nERROR: Unknown File Format\n");
        UseWithoutImage(*c);
    }
    EXPECT_EQ(RunOn(*c, next), fresh);
    ConsolePtr never = MakeConsole();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadImageFile(*never, cases[0].path));
    testing::internal::GetCapturedStderr();
}

TEST(ConsoleRefusalOfFiles, ARefusalAfterAnImageLeavesNoneAndTheNextRunsAsOnAFreshConsole) {
    const Job first = {"sound_volume_steps", Cart("sound_volume_steps"), {}, 0};
    const Job next = {"program_probe", Cart("program_probe"), {}, 3};
    const Digest fresh = RunAlone(next);
    ConsolePtr c = MakeConsole();
    RunOn(*c, first);
    const std::vector<uint8_t> garbage(100, 0x55);
    std::string error;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadImageMemory(*c, garbage.data(), garbage.size(), &error));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, "not an iNES image (its first bytes are not \"NES\" and $1A)");
    UseWithoutImage(*c);
    EXPECT_EQ(RunOn(*c, next), fresh);
    // And the image before the refusal runs again as it did on its own.
    EXPECT_EQ(RunOn(*c, first), RunAlone(first));
}

// ---- Cost ------------------------------------------------------------------------

TEST(ConsoleCost, AThousandConsolesComeAndGo) {
    const std::vector<uint8_t> image = Cart("program_probe");
    uint64_t first = 0;
    // Each console is destroyed at the end of its pass, so later ones are likely to reuse its
    // memory; an equal RAM digest shows that nothing of it carries over into RAM.
    for (int i = 0; i < 1000; ++i) {
        ConsolePtr c = MakeConsole();
        ASSERT_TRUE(LoadImageMemory(*c, image.data(), image.size())) << "console " << i;
        RunConsoleFrames(*c, 2);
        Fold ram;
        ram.Add(ConsoleRam(*c), 0x800);
        if (i == 0)
            first = ram.h;
        else
            ASSERT_EQ(ram.h, first) << "console " << i;
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC defines the __SANITIZE_ macros, while Clang answers through __has_feature. That test is
// nested because a preprocessor without __has_feature could not parse it on one line with
// defined().
#define BRISCA_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BRISCA_OWN_ALLOCATOR 1
#endif
#endif

#ifndef BRISCA_OWN_ALLOCATOR
// Bytes allocated from the heap now: small blocks and mapped large ones.
size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}
#endif

TEST(ConsoleCost, EachConsoleTakesAtMostAMegabyteBeyondItsImage) {
#ifdef BRISCA_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps its own books";
#else
    const std::vector<uint8_t> image = Cart("program_probe");
    constexpr int Count = 8;
    std::vector<ConsolePtr> consoles;
    // Reserved before the first reading, so the vector's own storage is not counted.
    consoles.reserve(Count);
    const size_t before = HeapInUse();
    for (int i = 0; i < Count; ++i) {
        consoles.push_back(MakeConsole());
        ASSERT_TRUE(LoadImageMemory(*consoles.back(), image.data(), image.size()));
        RunConsoleFrames(*consoles.back(), 10);
    }
    const size_t after = HeapInUse();
    // The growth is shared out and one image taken off per console: 4,000,000 bytes over 8
    // consoles with a 40,000-byte image give 460,000.
    const double perConsole = static_cast<double>(after - before) / Count - static_cast<double>(image.size());
    RecordProperty("bytes_per_console", std::to_string(static_cast<long>(perConsole)));
    // The lower bound catches a reading that missed the consoles, which would otherwise pass the
    // limit below unnoticed.
    EXPECT_GT(perConsole, static_cast<double>(sizeof(Console))) << "the console itself is counted";
    EXPECT_LE(perConsole, 1024.0 * 1024.0);
#endif
}

}  // namespace
