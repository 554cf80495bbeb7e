// libbrisca as a user loads it: the built library opened with dlopen and
// driven through its C calls. Its RAM, picture and sound must be the
// headless program's for the same image; states must replay exactly and a
// bad one change nothing; consoles on threads and in batches must run as
// consoles alone do; failures say why in the program's words, on no stream.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "include/brisca.h"
#include "save/machine_state.h"
#include "tests/harness.h"
#include "tests/program_outputs.h"

namespace {

namespace fs = std::filesystem;

// One byte for each pixel in the index picture, three in the RGB one. Buffers handed to the
// library are sized by these, as those calls take no length.
constexpr size_t PictureBytes = BRISCA_WIDTH * BRISCA_HEIGHT;
constexpr size_t RgbBytes = 3 * PictureBytes;

// The library's calls, looked up once.
struct Library {
    void* handle = nullptr;
// One list serves twice: ENTRY turns each name into a member pointer and LOOK fills that pointer
// from the library. A new call is added here once and is then both declared and looked up.
#define CALLS(X)                                                                                                    \
    X(brisca_version) X(brisca_open_file) X(brisca_open_memory) X(brisca_close) X(brisca_error) X(brisca_reset)     \
    X(brisca_set_buttons) X(brisca_run) X(brisca_step) X(brisca_ram) X(brisca_wram) X(brisca_peek) X(brisca_poke)                  \
    X(brisca_indices) X(brisca_rgb) X(brisca_colours) X(brisca_audio) X(brisca_state_size) X(brisca_save_state)     \
    X(brisca_load_state) X(brisca_state_hash) X(brisca_run_batch) X(brisca_batch_ram) X(brisca_batch_rgb)           \
    X(brisca_pool_open) X(brisca_pool_close) X(brisca_pool_threads) X(brisca_pool_run) X(brisca_battery_size) X(brisca_get_battery) X(brisca_set_battery)
// The type comes from the header's declaration. decltype does not evaluate its operand, so the
// test names the functions without needing them at link time.
#define ENTRY(name) decltype(&::name) name = nullptr;
    CALLS(ENTRY)
#undef ENTRY
    bool complete = false;
};

// Loads on first use and keeps the library open until the process ends, so the function pointers
// stay valid for any console closed late. The static is initialised once even if threads race to
// it.
const Library& Lib() {
    static const Library lib = [] {
        Library l;
        // RTLD_NOW resolves the library's undefined functions here, so an unresolved one fails the
        // load and not some later call. RTLD_LOCAL keeps its symbols from serving libraries loaded
        // afterwards.
        l.handle = dlopen(BRISCA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!l.handle) return l;
        // Starts true and is ANDed with each lookup, so a single missing name leaves it false for
        // good.
        l.complete = true;
#define LOOK(name)                                                              \
    l.name = reinterpret_cast<decltype(l.name)>(dlsym(l.handle, #name));        \
    l.complete = l.complete && l.name != nullptr;
        CALLS(LOOK)
#undef LOOK
        return l;
    }();
    return lib;
}

// Lets a unique_ptr own a console. The deleter does not run for a null pointer, so a failed open
// needs no special case.
struct Closer {
    void operator()(brisca_console* c) const { Lib().brisca_close(c); }
};
using Handle = std::unique_ptr<brisca_console, Closer>;

// The image copied into a scratch directory first, so nothing can be
// written beside the original.
struct Opened {
    // Members are destroyed in reverse order, so the console is closed before the directory object
    // goes.
    test::TempDir dir;
    fs::path image;
    Handle console;
    std::string error;
};

std::unique_ptr<Opened> OpenCopy(const fs::path& original) {
    auto o = std::make_unique<Opened>();
    o->image = o->dir / original.filename().string();
    fs::copy_file(original, o->image);
    // The filler text shows whether the library wrote to the buffer: a successful open has to
    // replace it with an empty string.
    char error[512] = "untouched";
    o->console.reset(Lib().brisca_open_file(o->image.c_str(), error, sizeof error));
    o->error = error;
    return o;
}

// The image bytes are freed when this returns while the console lives on, so these tests also
// depend on the library not reading the caller's buffer after the open.
Handle OpenMemory(const std::string& cart) {
    const std::vector<uint8_t> image = test::ReadFile(test::CartPath(cart));
    return Handle(Lib().brisca_open_memory(image.data(), image.size(), nullptr, 0));
}

std::vector<uint8_t> Rgb(brisca_console* c) {
    std::vector<uint8_t> rgb(RgbBytes);
    Lib().brisca_rgb(c, rgb.data());
    return rgb;
}

std::vector<uint8_t> Indices(brisca_console* c) {
    std::vector<uint8_t> indices(PictureBytes);
    Lib().brisca_indices(c, indices.data());
    return indices;
}

// Copies, because brisca_ram returns a pointer to live memory that changes as the console runs.
std::vector<uint8_t> Ram(brisca_console* c) {
    const uint8_t* ram = Lib().brisca_ram(c);
    return std::vector<uint8_t>(ram, ram + BRISCA_RAM_SIZE);
}

// The size is asked first and the buffer made to fit. The checks here do not stop the test, so a
// failed save still returns the zero-filled buffer.
std::vector<uint8_t> State(brisca_console* c) {
    std::vector<uint8_t> state(Lib().brisca_state_size(c));
    EXPECT_FALSE(state.empty());
    EXPECT_EQ(Lib().brisca_save_state(c, state.data(), state.size()), 0) << Lib().brisca_error(c);
    return state;
}

// Buttons that change every few frames, differently per console.
uint8_t ButtonsAt(int frame, int seed) { return static_cast<uint8_t>((frame / 7 + seed) * 37 >> 1); }

// What frames leave: each frame's RAM, picture, sound and the state hash.
struct Record {
    // The defaulted comparison covers all the members, so comparing two records compares each
    // frame's RAM and picture, the whole sound and the final hash at once.
    std::vector<std::vector<uint8_t>> ram, rgb;
    std::vector<int16_t> audio;
    uint64_t hash = 0;
    bool operator==(const Record&) const = default;
};

// Buttons are a pure function of frame and seed, so two runs with the same seed get the same
// input. With seed 1, frame 14 gives (2 + 1) * 37 >> 1 = 55 for pad 1, and pad 2 uses seed 4 at
// the same frame.
Record RunRecorded(brisca_console* c, int frames, int seed) {
    Record r;
    for (int f = 0; f < frames; ++f) {
        Lib().brisca_set_buttons(c, ButtonsAt(f, seed), ButtonsAt(f, seed + 3));
        // One frame per call, because the library keeps the sound of the last frame only; a longer
        // run would lose the samples in between.
        Lib().brisca_run(c, 1, 1, 1);
        r.ram.push_back(Ram(c));
        r.rgb.push_back(Rgb(c));
        const int16_t* samples = nullptr;
        const int n = Lib().brisca_audio(c, &samples);
        // Copied at once, since the samples belong to the library and the next frame may replace
        // them.
        r.audio.insert(r.audio.end(), samples, samples + n);
    }
    r.hash = Lib().brisca_state_hash(c);
    return r;
}

// The same through brisca_step, buttons and frame in one call.
Record RunStepped(brisca_console* c, int frames, int seed) {
    Record r;
    for (int f = 0; f < frames; ++f) {
        // Must stay the counterpart of RunRecorded, with the same buttons and the same drawing and
        // sound, or comparing the two records would mean nothing.
        Lib().brisca_step(c, 1, ButtonsAt(f, seed), ButtonsAt(f, seed + 3), 1, 1);
        r.ram.push_back(Ram(c));
        r.rgb.push_back(Rgb(c));
        const int16_t* samples = nullptr;
        const int n = Lib().brisca_audio(c, &samples);
        r.audio.insert(r.audio.end(), samples, samples + n);
    }
    r.hash = Lib().brisca_state_hash(c);
    return r;
}

class LibraryTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can call through the
    // pointers without checking them for null.
    void SetUp() override {
        ASSERT_NE(Lib().handle, nullptr) << dlerror();
        ASSERT_TRUE(Lib().complete) << "a call of brisca.h is missing from the library";
    }
};

// ---- What the program leaves for the same image.

using ProgramResult = test::ProgramOutputs;

ProgramResult RunProgramOn(const fs::path& original, int frames) { return test::RunProgramOutputs(original, frames); }

// Test cartridges that draw, scroll, go grey, keep battery RAM, sound and
// count lines on their board; the homebrew images beside the project too.
std::vector<fs::path> Images() {
    std::vector<fs::path> images;
    for (const char* cart : {"picture_scroll", "picture_sprite", "picture_grey", "picture_backdrop", "save_battery",
                             "mmc3_irq", "sound_square_steady"})
        images.push_back(test::CartPath(cart));
    // The homebrew images are optional: without the directory, or with a file absent from it, the
    // list is shorter and no test fails for it.
    const fs::path dir = test::SharedRomsDir();
    if (!dir.empty())
        for (const char* name : {"spritecans.nes", "StarsSE.NES", "240pee.nes", "smwstomp.nes"})
            if (fs::exists(dir / name)) images.push_back(dir / name);
    return images;
}

TEST_F(LibraryTest, SixHundredFramesLeaveTheProgramsRamPictureAndSound) {
    constexpr int Frames = 600;
    for (const fs::path& original : Images()) {
        SCOPED_TRACE(original.filename().string());
        const ProgramResult program = RunProgramOn(original, Frames);
        ASSERT_TRUE(program.ok);
        // Capturing begins before the open, so text printed while opening or during any of the 600
        // frames is caught by the check after the loop.
        testing::internal::CaptureStderr();
        auto opened = OpenCopy(original);
        ASSERT_TRUE(opened->console) << opened->error;
        EXPECT_EQ(opened->error, "");
        brisca_console* c = opened->console.get();
        std::vector<int16_t> audio;
        for (int f = 0; f < Frames; ++f) {
            // Frame by frame, so that the samples add up to the unbroken sound that the program
            // recorded.
            Lib().brisca_run(c, 1, 1, 1);
            const int16_t* samples = nullptr;
            const int n = Lib().brisca_audio(c, &samples);
            ASSERT_GE(n, 0);
            ASSERT_LE(n, BRISCA_MAX_SAMPLES);
            audio.insert(audio.end(), samples, samples + n);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

        // Joined in the order the program dumps them, the CPU's RAM first and the cartridge RAM
        // after it.
        std::vector<uint8_t> dump = Ram(c);
        dump.insert(dump.end(), Lib().brisca_wram(c), Lib().brisca_wram(c) + BRISCA_WRAM_SIZE);
        EXPECT_EQ(dump, program.ram) << "the RAM differs";
        const std::vector<uint8_t> rgb = Rgb(c);
        const std::vector<uint8_t> shown(rgb.begin() + 8 * 3 * BRISCA_WIDTH, rgb.begin() + 232 * 3 * BRISCA_WIDTH);
        EXPECT_EQ(shown, program.picture) << "the picture differs";
        EXPECT_EQ(audio, program.audio) << "the sound differs";
        // Closed before the files are counted, so that a file written on closing would be counted
        // as well. The one entry expected is the image itself.
        opened->console.reset();
        // Nothing was written beside the image.
        EXPECT_EQ(std::distance(fs::directory_iterator(opened->dir.path()), fs::directory_iterator()), 1);
    }
}

// ---- Opening.

TEST_F(LibraryTest, VersionAndTheReasonsAnOpenFails) {
    // Two decimal digits each for minor and patch: 1.2.3 would be 10203.
    EXPECT_EQ(Lib().brisca_version(), BRISCA_VERSION_MAJOR * 10000 + BRISCA_VERSION_MINOR * 100 + BRISCA_VERSION_PATCH);
    test::TempDir dir;
    const std::vector<uint8_t> cart = test::ReadFile(test::CartPath("picture_tiles"));
    ASSERT_GT(cart.size(), 16u + 0x4000u);
    const std::string text = "just some words\n";
    test::WriteFile(dir / "notes.nes", std::vector<uint8_t>(text.begin(), text.end()));
    // The header is whole but only 0x1000 bytes follow, less than one bank of 0x4000, so the open
    // gets past the header check and fails on the program ROM.
    test::WriteFile(dir / "cut.nes", std::vector<uint8_t>(cart.begin(), cart.begin() + 16 + 0x1000));
    const std::string missing = (dir / "missing.nes").string(), folder = dir.path().string(),
                      notes = (dir / "notes.nes").string(), cut = (dir / "cut.nes").string();
    // An open by path puts the path and a colon before the reason. The bank count is read from the
    // cartridge's own header byte 4, so the expected text holds whatever size that image has.
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {missing, missing + ": No such file or directory"},
        {(dir / "no-dir" / "x.nes").string(), (dir / "no-dir" / "x.nes").string() + ": No such file or directory"},
        {folder, folder + ": Is a directory"},
        {notes, notes + ": not an iNES image (its first bytes are not \"NES\" and $1A)"},
        {cut, cut + ": the file ends before the " + std::to_string(cart[4]) +
                  " banks of program ROM its header promises"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.path);
        char error[512] = "untouched";
        testing::internal::CaptureStderr();
        EXPECT_EQ(Lib().brisca_open_file(bad.path.c_str(), error, sizeof error), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the library printed";
        EXPECT_EQ(std::string(error), bad.error);
        // A short buffer gets the start, terminated; none at all is allowed.
        char shortError[8];
        // Eight bytes hold seven characters and the terminator, hence the first seven characters
        // of the full message.
        EXPECT_EQ(Lib().brisca_open_file(bad.path.c_str(), shortError, sizeof shortError), nullptr);
        EXPECT_EQ(std::string(shortError), bad.error.substr(0, 7));
        EXPECT_EQ(Lib().brisca_open_file(bad.path.c_str(), nullptr, 0), nullptr);
    }
    // From memory the reason stands alone.
    char error[512];
    // The same words file gives the same reason as above but without a path, as there is none to
    // name.
    EXPECT_EQ(Lib().brisca_open_memory(text.data(), text.size(), error, sizeof error), nullptr);
    EXPECT_STREQ(error, "not an iNES image (its first bytes are not \"NES\" and $1A)");
    EXPECT_EQ(Lib().brisca_open_memory(nullptr, 0, error, sizeof error), nullptr);
    EXPECT_STREQ(error, "too short for an iNES header (0 bytes)");
    // And a good image opens, clearing the text.
    Handle c(Lib().brisca_open_memory(cart.data(), cart.size(), error, sizeof error));
    ASSERT_TRUE(c);
    // The buffer still held the reason of the failed open before it, so an empty string proves
    // that success clears it.
    EXPECT_STREQ(error, "");
    EXPECT_STREQ(Lib().brisca_error(c.get()), "");
}

// With no console each call falls back to a fixed answer: a null pointer, a size or count of 0, or
// -1 where the call reports success or failure.
TEST_F(LibraryTest, NullConsolesAreHarmless) {
    const Library& l = Lib();
    l.brisca_close(nullptr);
    EXPECT_STREQ(l.brisca_error(nullptr), "no console");
    l.brisca_run(nullptr, 3, 1, 1);
    EXPECT_EQ(l.brisca_ram(nullptr), nullptr);
    EXPECT_EQ(l.brisca_state_size(nullptr), 0u);
    EXPECT_EQ(l.brisca_save_state(nullptr, nullptr, 0), -1);
    EXPECT_EQ(l.brisca_load_state(nullptr, nullptr, 0), -1);
    EXPECT_EQ(l.brisca_battery_size(nullptr), 0u);
    // A non-null value that is never dereferenced. It lets the check below see that brisca_audio
    // stored null and did not leave the pointer as it was.
    const int16_t* samples = reinterpret_cast<const int16_t*>(1);
    EXPECT_EQ(l.brisca_audio(nullptr, &samples), 0);
    EXPECT_EQ(samples, nullptr);
}

// ---- Memory, buttons and reset.

TEST_F(LibraryTest, PeekPokeAndRamAreTheCpusView) {
    Handle c = OpenMemory("save_battery");
    ASSERT_TRUE(c);
    const Library& l = Lib();
    l.brisca_run(c.get(), 5, 0, 0);
    l.brisca_poke(c.get(), 0x0010, 0x5A);
    EXPECT_EQ(l.brisca_ram(c.get())[0x10], 0x5A);
    // The 2 KB of RAM repeat through $1FFF: $0810 & $07FF is $0010, and $1923 & $07FF is $0123.
    EXPECT_EQ(l.brisca_peek(c.get(), 0x0810), 0x5A) << "RAM is mirrored";
    // Writes through the pointer and reads through the CPU's address, the reverse of the poke
    // above, so the pointer must be the live memory and not a copy.
    l.brisca_ram(c.get())[0x123] = 0xC3;
    EXPECT_EQ(l.brisca_peek(c.get(), 0x1923), 0xC3);
    // Cartridge RAM starts at $6000, so $6001 is byte 1 of brisca_wram.
    l.brisca_poke(c.get(), 0x6001, 0x77);
    EXPECT_EQ(l.brisca_wram(c.get())[1], 0x77);
    EXPECT_EQ(l.brisca_peek(c.get(), 0x6001), 0x77);
    EXPECT_EQ(l.brisca_peek(c.get(), 0x2002), 0) << "registers read as 0";
    const std::vector<uint8_t> image = test::ReadFile(test::CartPath("save_battery"));
    // The vector's low byte lies 4 bytes before the end of the program ROM. In the file that is
    // the 16-byte header plus the banks in byte 4, 0x4000 bytes each, less 4.
    EXPECT_EQ(l.brisca_peek(c.get(), 0xFFFC), image[16 + image[4] * 0x4000 - 4]) << "the reset vector";
}

TEST_F(LibraryTest, ButtonsAndResetTakeEffectAsOnTwinConsoles) {
    Handle a = OpenMemory("sound_square_steady"), b = OpenMemory("sound_square_steady");
    ASSERT_TRUE(a && b);
    const Library& l = Lib();
    // One twin draws its frames and the other does not. The equal hashes that follow show that the
    // hash and the run do not depend on drawing.
    l.brisca_run(a.get(), 30, 1, 1);
    l.brisca_run(b.get(), 30, 0, 1);
    EXPECT_EQ(l.brisca_state_hash(a.get()), l.brisca_state_hash(b.get())) << "drawing changes no state";
    const uint64_t before = l.brisca_state_hash(a.get());
    l.brisca_reset(a.get());
    // Without this the twins would also agree if reset did nothing at all.
    EXPECT_NE(l.brisca_state_hash(a.get()), before);
    l.brisca_reset(b.get());
    l.brisca_set_buttons(a.get(), BRISCA_START | BRISCA_A, BRISCA_LEFT);
    l.brisca_set_buttons(b.get(), BRISCA_START | BRISCA_A, BRISCA_LEFT);
    l.brisca_run(a.get(), 20, 1, 1);
    l.brisca_run(b.get(), 20, 1, 1);
    EXPECT_EQ(l.brisca_state_hash(a.get()), l.brisca_state_hash(b.get()));
    EXPECT_EQ(Ram(a.get()), Ram(b.get()));
}

// ---- Picture and sound.

TEST_F(LibraryTest, FramesNotRenderedKeepTheLastPictureAndRunTheSame) {
    const Library& l = Lib();
    for (const char* cart : {"picture_scroll", "picture_sprite", "mmc3_irq"}) {
        SCOPED_TRACE(cart);
        Handle drawn = OpenMemory(cart), skipped = OpenMemory(cart);
        ASSERT_TRUE(drawn && skipped);
        l.brisca_run(drawn.get(), 40, 1, 1);
        l.brisca_run(skipped.get(), 40, 1, 1);
        const std::vector<uint8_t> rgb = Rgb(skipped.get()), indices = Indices(skipped.get());
        // Still with sound, so that drawing is the only difference between the two runs. The
        // picture read afterwards must be that of frame 40 although the machine is at frame 65.
        l.brisca_run(skipped.get(), 25, 0, 1);
        EXPECT_EQ(Rgb(skipped.get()), rgb);
        EXPECT_EQ(Indices(skipped.get()), indices);
        l.brisca_run(drawn.get(), 25, 1, 1);
        EXPECT_EQ(l.brisca_state_hash(drawn.get()), l.brisca_state_hash(skipped.get()));
        // Frame 66 is drawn on both. It proves that the skipped frames left nothing stale behind
        // that would spoil the next picture.
        l.brisca_run(drawn.get(), 1, 1, 1);
        l.brisca_run(skipped.get(), 1, 1, 1);
        EXPECT_EQ(Rgb(skipped.get()), Rgb(drawn.get())) << "the next rendered frame is the machine's";
        EXPECT_EQ(Indices(skipped.get()), Indices(drawn.get()));
    }
}

TEST_F(LibraryTest, IndicesAreColourNumbersTheRgbShows) {
    const Library& l = Lib();
    // Counts lines that show more than one colour number, over all the images. Blank pictures
    // would pass the colour check below, so this keeps that check from being empty.
    int varied = 0;
    for (const fs::path& image : Images()) {
        SCOPED_TRACE(image.filename().string());
        auto opened = OpenCopy(image);
        ASSERT_TRUE(opened->console) << opened->error;
        brisca_console* c = opened->console.get();
        l.brisca_run(c, 120, 1, 0);
        const std::vector<uint8_t> rgb = Rgb(c), indices = Indices(c);
        // The colours of every grey and emphasis setting.
        std::vector<std::array<uint8_t, 192>> tables(16);
        // Spreads the 16 settings over the mask byte: bit 0 of m stays bit 0, and bits 1 to 3
        // become bits 5 to 7. For m = 5 that is 1 | 2 << 5 = 0x41.
        for (int m = 0; m < 16; ++m)
            l.brisca_colours(c, static_cast<uint8_t>((m & 1) | (m >> 1) << 5), tables[m].data());
        for (int y = 0; y < BRISCA_HEIGHT; ++y) {
            bool some = false;
            // The setting may change from line to line but not within one, so a single table has
            // to explain all the pixels of the line. The search ends at the first table that does.
            for (int m = 0; m < 16 && !some; ++m) {
                bool all = true;
                for (int x = 0; x < BRISCA_WIDTH && all; ++x) {
                    const size_t p = static_cast<size_t>(y) * BRISCA_WIDTH + x;
                    const uint8_t i = indices[p];
                    const bool black = rgb[3 * p] == 0 && rgb[3 * p + 1] == 0 && rgb[3 * p + 2] == 0;
                    // The range test comes first because it keeps 3 * i inside the 192-byte table.
                    // Index $0F is also accepted as pure black whatever the table says.
                    all = i < 64 && (std::memcmp(&rgb[3 * p], &tables[m][3 * i], 3) == 0 || (i == 0x0F && black));
                }
                some = all;
            }
            EXPECT_TRUE(some) << "line " << y << " matches no colour setting";
            for (int x = 1; x < BRISCA_WIDTH; ++x)
                if (indices[static_cast<size_t>(y) * BRISCA_WIDTH + x] != indices[static_cast<size_t>(y) * BRISCA_WIDTH]) {
                    // A line counts once, at its first pixel that differs from the leftmost.
                    ++varied;
                    break;
                }
        }
    }
    EXPECT_GT(varied, 100) << "the pictures are all one colour on every line";
    // Plain colours are the screenshot's: $30 white (5-6-5 green tops out at 251), $0F black, $16 red.
    Handle c = OpenMemory("picture_tiles");
    ASSERT_TRUE(c);
    std::array<uint8_t, 192> plain{};
    // Needs no frame to have run: the table depends on the setting passed in, here neither grey
    // nor emphasis. A colour starts at three times its number, so $16 is at byte 66.
    l.brisca_colours(c.get(), 0, plain.data());
    EXPECT_EQ(std::vector<uint8_t>(&plain[3 * 0x30], &plain[3 * 0x30] + 3), (std::vector<uint8_t>{255, 251, 255}));
    EXPECT_EQ(std::vector<uint8_t>(&plain[3 * 0x0F], &plain[3 * 0x0F] + 3), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(&plain[3 * 0x16], &plain[3 * 0x16] + 3), (std::vector<uint8_t>{222, 40, 0}));
}

TEST_F(LibraryTest, GreyLinesHaveColumnZeroIndices) {
    Handle c = OpenMemory("picture_grey");
    ASSERT_TRUE(c);
    Lib().brisca_run(c.get(), 60, 1, 0);
    const std::vector<uint8_t> indices = Indices(c.get());
    std::array<uint8_t, 192> grey{};
    Lib().brisca_colours(c.get(), 0x01, grey.data());
    // In grey the low four bits of a colour number make no difference: $16 shows as $10 and $3F as
    // $30.
    for (int i = 0; i < 64; ++i) EXPECT_EQ(std::memcmp(&grey[3 * i], &grey[3 * (i & 0x30)], 3), 0) << i;
    int greyLines = 0;
    for (int y = 8; y < 232; ++y) {
        bool all = true;
        for (int x = 0; x < BRISCA_WIDTH; ++x) all = all && (indices[static_cast<size_t>(y) * BRISCA_WIDTH + x] & 0x0F) == 0;
        // Adds one for a line whose indices all have a low digit of 0. The cartridge need not be
        // grey everywhere, so one such line is enough.
        greyLines += all;
    }
    EXPECT_GT(greyLines, 0);
}

TEST_F(LibraryTest, SoundIsKeptPerFrameOnlyWhenAsked) {
    Handle c = OpenMemory("sound_square_steady");
    ASSERT_TRUE(c);
    const Library& l = Lib();
    l.brisca_run(c.get(), 30, 0, 1);
    const int16_t* samples = nullptr;
    const int n = l.brisca_audio(c.get(), &samples);
    // Thirty frames ran, yet the count is that of a single frame, the last. A frame gives either
    // the maximum or one sample fewer.
    EXPECT_GE(n, BRISCA_MAX_SAMPLES - 1);
    EXPECT_LE(n, BRISCA_MAX_SAMPLES);
    bool loud = false;
    // One sample that differs from the first is enough, since silence would be a constant level.
    for (int i = 0; i < n; ++i) loud = loud || samples[i] != samples[0];
    EXPECT_TRUE(loud) << "the square wave is heard";
    l.brisca_run(c.get(), 1, 1, 0);
    // A frame run without sound leaves no samples, not those of the frame before.
    EXPECT_EQ(l.brisca_audio(c.get(), &samples), 0);
}

// ---- States.

TEST_F(LibraryTest, AStateSavedSteppedAndLoadedReplaysExactly) {
    const Library& l = Lib();
    for (const char* cart : {"mmc3_irq", "sound_square_steady", "save_battery", "picture_sprite"}) {
        SCOPED_TRACE(cart);
        Handle c = OpenMemory(cart);
        ASSERT_TRUE(c);
        l.brisca_run(c.get(), 50, 1, 1);
        const size_t size = l.brisca_state_size(c.get());
        const std::vector<uint8_t> state = State(c.get());
        const uint64_t hash = l.brisca_state_hash(c.get());
        const Record first = RunRecorded(c.get(), 40, 1);
        // Proves that the 40 frames moved the machine. Otherwise a load that did nothing could
        // pass the checks that follow.
        EXPECT_NE(first.hash, hash);
        EXPECT_EQ(l.brisca_state_size(c.get()), size) << "one size for every state of an image";
        ASSERT_EQ(l.brisca_load_state(c.get(), state.data(), state.size()), 0) << l.brisca_error(c.get());
        EXPECT_EQ(l.brisca_state_hash(c.get()), hash);
        // The same seed gives the same buttons, so after the load each frame's RAM and picture and
        // all the sound must come out again, not just the final hash.
        EXPECT_EQ(RunRecorded(c.get(), 40, 1), first);
        // A state of the same image loads into another console of it.
        Handle other = OpenMemory(cart);
        // This console has never run a frame, so whatever the replay needs must come from the
        // state itself.
        ASSERT_EQ(l.brisca_load_state(other.get(), state.data(), state.size()), 0) << l.brisca_error(other.get());
        EXPECT_EQ(RunRecorded(other.get(), 40, 1).hash, first.hash);
        // Buttons and frames in one call run the same.
        ASSERT_EQ(l.brisca_load_state(other.get(), state.data(), state.size()), 0) << l.brisca_error(other.get());
        EXPECT_EQ(RunStepped(other.get(), 40, 1), first);
        // Too little room: refused, saying so.
        std::vector<uint8_t> small(size - 1);
        // One byte short is already refused, and the message names both sizes.
        EXPECT_EQ(l.brisca_save_state(c.get(), small.data(), small.size()), -1);
        EXPECT_EQ(std::string(l.brisca_error(c.get())),
                  "a state takes " + std::to_string(size) + " bytes; " + std::to_string(size - 1) + " were given");
    }
}

TEST_F(LibraryTest, ADamagedOrForeignStateIsRefusedAndChangesNothing) {
    const Library& l = Lib();
    Handle c = OpenMemory("mmc3_irq"), twin = OpenMemory("mmc3_irq"), foreign = OpenMemory("picture_scroll");
    ASSERT_TRUE(c && twin && foreign);
    l.brisca_run(c.get(), 20, 1, 1);
    // Taken at frame 20, after which the console goes on to frame 40 like its twin. A load that
    // took over any of this older state would pull the console away from the twin.
    const std::vector<uint8_t> good = State(c.get());
    l.brisca_run(c.get(), 20, 1, 1);
    l.brisca_run(twin.get(), 40, 1, 1);
    const std::vector<uint8_t> other = State(foreign.get());
    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // Damages a copy by one bit, so the good state stays whole for the other cases.
    auto flipped = [&](size_t at) {
        std::vector<uint8_t> s = good;
        s[at] ^= 0x40;
        return s;
    };
    std::vector<uint8_t> longer = good;
    longer.push_back(1);
    // Sealed again after the change, as a forger would: the program counter
    // (after the magic, the identity and the CPU's budget) past 16 bits.
    std::vector<uint8_t> unreachable = good;
    // The offset is 45: 8 bytes of magic, 31 of identity, 4 of budget, then 2 into the program
    // counter. Its low byte comes first, so this third byte is worth $10000.
    unreachable[8 + 31 + 4 + 2] = 1;
    // The checksum fills the last 4 bytes and covers all that comes before them. Without the new
    // one the load would stop at the damage check and never reach the check of the values.
    const uint32_t crc = MachineStateCrc(unreachable.data(), unreachable.size() - 4);
    std::memcpy(unreachable.data() + unreachable.size() - 4, &crc, 4);
    // The expected texts also fix which check speaks first: a broken or absent magic is reported
    // as such and not as damage, and a sound state of another image is named as foreign.
    const Bad bads[] = {
        {"a byte flipped in the middle", flipped(good.size() / 2), "the state is damaged"},
        {"the checksum flipped", flipped(good.size() - 1), "the state is damaged"},
        {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 100), "the state is cut short"},
        {"no magic", flipped(0), "not a state of this emulator"},
        {"another image's", other, "a state of another game"},
        {"trailing garbage", longer, "the state is damaged"},
        {"empty", {}, "not a state of this emulator"},
        {"unreachable values", unreachable, "the state holds values the machine cannot reach"},
    };
    for (const Bad& bad : bads) {
        SCOPED_TRACE(bad.what);
        EXPECT_EQ(l.brisca_load_state(c.get(), bad.bytes.data(), bad.bytes.size()), -1);
        EXPECT_STREQ(l.brisca_error(c.get()), bad.error);
        // Checked after each refusal, since all the cases go to the same console and a change left
        // by one would blur the next.
        EXPECT_EQ(l.brisca_state_hash(c.get()), l.brisca_state_hash(twin.get()));
    }
    // Goes beyond the hash: 30 more frames must also give the same pictures and samples as the
    // twin, which was never offered a bad state.
    EXPECT_EQ(RunRecorded(c.get(), 30, 2), RunRecorded(twin.get(), 30, 2)) << "the console runs on untouched";
}

// ---- Threads and batches.

TEST_F(LibraryTest, TwoConsolesOnTwoThreadsRunAsEachAlone) {
    // Two different cartridges, so that anything the consoles shared by mistake would show as a
    // difference from the runs alone.
    const char* carts[2] = {"mmc3_irq", "sound_square_steady"};
    Record alone[2], threaded[2];
    for (int i = 0; i < 2; ++i) {
        Handle c = OpenMemory(carts[i]);
        ASSERT_TRUE(c);
        alone[i] = RunRecorded(c.get(), 150, i);
    }
    Handle consoles[2] = {OpenMemory(carts[0]), OpenMemory(carts[1])};
    ASSERT_TRUE(consoles[0] && consoles[1]);
    // Each thread has its own console and writes its own element of the array, so no lock is
    // needed. The results are read only after both joins.
    std::thread a([&] { threaded[0] = RunRecorded(consoles[0].get(), 150, 0); });
    std::thread b([&] { threaded[1] = RunRecorded(consoles[1].get(), 150, 1); });
    a.join();
    b.join();
    EXPECT_EQ(threaded[0], alone[0]);
    EXPECT_EQ(threaded[1], alone[1]);
}

TEST_F(LibraryTest, ABatchOnThreadsRunsAsConsolesAlone) {
    const Library& l = Lib();
    const char* carts[] = {"mmc3_irq", "picture_scroll", "sound_square_steady", "picture_sprite", "save_battery",
                           "mmc3_irq", "picture_scroll"};
    constexpr int Count = static_cast<int>(std::size(carts));
    constexpr int Frames = 45;
    // Seven consoles on four threads, on one, and on more threads than there are consoles.
    for (int threads : {4, 1, 16}) {
        SCOPED_TRACE(threads);
        std::vector<Handle> batch, pooled, single;
        std::vector<brisca_console*> pointers, poolPointers;
        for (const char* cart : carts) {
            batch.push_back(OpenMemory(cart));
            pooled.push_back(OpenMemory(cart));
            single.push_back(OpenMemory(cart));
            ASSERT_TRUE(batch.back() && pooled.back() && single.back());
            // The batch calls take an array of plain pointers. The handles remain the owners and
            // must outlive each call that uses the pointers.
            pointers.push_back(batch.back().get());
            poolPointers.push_back(pooled.back().get());
        }
        // The same steps through a pool kept from step to step.
        std::unique_ptr<brisca_pool, decltype(l.brisca_pool_close)> pool(l.brisca_pool_open(threads),
                                                                         l.brisca_pool_close);
        // Declared after the consoles, the pool is closed before they are.
        ASSERT_TRUE(pool);
        EXPECT_EQ(l.brisca_pool_threads(pool.get()), threads);
        std::vector<uint8_t> ram(Count * BRISCA_RAM_SIZE), rgb(Count * RgbBytes);
        // Three rounds, so that later ones start from machines that have already run and reuse the
        // same pool.
        for (int round = 0; round < 3; ++round) {
            std::vector<uint8_t> buttons;
            for (int i = 0; i < Count; ++i) {
                // Two bytes for each console, pad 1 at 2 * i and pad 2 at 2 * i + 1. ButtonsAt
                // divides the frame by 7, so round * 7 moves it on by exactly one step a round.
                buttons.push_back(ButtonsAt(round * 7, i));
                buttons.push_back(ButtonsAt(round * 7, i + 3));
                l.brisca_set_buttons(single[i].get(), buttons[2 * i], buttons[2 * i + 1]);
                // The single console holds its buttons for all 45 frames, as the batch does with
                // one pair of bytes per console and call.
                l.brisca_run(single[i].get(), Frames, 1, 1);
            }
            l.brisca_run_batch(pointers.data(), Count, Frames, buttons.data(), threads, 1, 1);
            l.brisca_pool_run(pool.get(), poolPointers.data(), Count, Frames, buttons.data(), 1, 1);
        }
        // The copies lie end to end in the order of the pointers: console i begins at i *
        // BRISCA_RAM_SIZE, and its picture at i * RgbBytes.
        l.brisca_batch_ram(pointers.data(), Count, ram.data());
        l.brisca_batch_rgb(pointers.data(), Count, rgb.data());
        for (int i = 0; i < Count; ++i) {
            SCOPED_TRACE(carts[i]);
            EXPECT_EQ(l.brisca_state_hash(batch[i].get()), l.brisca_state_hash(single[i].get()));
            EXPECT_EQ(l.brisca_state_hash(pooled[i].get()), l.brisca_state_hash(single[i].get()));
            EXPECT_EQ(std::vector<uint8_t>(ram.begin() + i * BRISCA_RAM_SIZE, ram.begin() + (i + 1) * BRISCA_RAM_SIZE),
                      Ram(single[i].get()));
            EXPECT_EQ(std::vector<uint8_t>(rgb.begin() + i * RgbBytes, rgb.begin() + (i + 1) * RgbBytes),
                      Rgb(single[i].get()));
        }
    }
}

// ---- Battery RAM.

TEST_F(LibraryTest, BatteryRamInAndOutAndNoFileBesideTheImage) {
    const Library& l = Lib();
    test::TempDir dir;
    const fs::path image = dir / "game.nes";
    fs::copy_file(test::CartPath("save_battery"), image);
    // A file of nothing but $AA under the name a battery file for this image would have. It would
    // be easy to recognise in the RAM if the library had loaded it.
    const std::vector<uint8_t> sav(BRISCA_WRAM_SIZE, 0xAA);
    test::WriteFile(dir / "game.sav", sav);
    Handle c(l.brisca_open_file(image.c_str(), nullptr, 0));
    ASSERT_TRUE(c);
    ASSERT_EQ(l.brisca_battery_size(c.get()), size_t{BRISCA_WRAM_SIZE});
    std::vector<uint8_t> battery(BRISCA_WRAM_SIZE);
    ASSERT_EQ(l.brisca_get_battery(c.get(), battery.data(), battery.size()), 0);
    EXPECT_NE(battery, sav) << "the battery file beside the image was read";
    l.brisca_run(c.get(), 30, 0, 0);
    ASSERT_EQ(l.brisca_get_battery(c.get(), battery.data(), battery.size()), 0);
    // After a run the battery bytes must equal the live cartridge RAM, from its first byte to its
    // last.
    EXPECT_EQ(battery, std::vector<uint8_t>(l.brisca_wram(c.get()), l.brisca_wram(c.get()) + BRISCA_WRAM_SIZE));
    std::vector<uint8_t> mine(BRISCA_WRAM_SIZE);
    // A pattern with a different value at neighbouring addresses, so a shifted copy would show:
    // byte 5 is 35, which is what $6005 must read. The cast wraps it, 37 * 7 = 259 becoming 3.
    for (size_t i = 0; i < mine.size(); ++i) mine[i] = static_cast<uint8_t>(i * 7);
    ASSERT_EQ(l.brisca_set_battery(c.get(), mine.data(), mine.size()), 0);
    EXPECT_EQ(l.brisca_peek(c.get(), 0x6005), 35);
    // The size must match exactly; one byte less is an error and not a partial copy.
    EXPECT_EQ(l.brisca_set_battery(c.get(), mine.data(), mine.size() - 1), -1);
    EXPECT_EQ(std::string(l.brisca_error(c.get())), "the battery RAM takes 8192 bytes; 8191 were given");
    EXPECT_EQ(l.brisca_get_battery(c.get(), battery.data(), 100), -1);
    // Closed first, because closing is when a battery file would be likely to be written. The two
    // files counted below are the image and the planted one.
    c.reset();
    EXPECT_EQ(test::ReadFile(dir / "game.sav"), sav) << "the battery file was written";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
    // A board without battery keeps none.
    Handle plain = OpenMemory("picture_tiles");
    EXPECT_EQ(l.brisca_battery_size(plain.get()), 0u);
    // With a size of 0 there is nothing to copy, so a null buffer of 0 bytes counts as success.
    EXPECT_EQ(l.brisca_get_battery(plain.get(), nullptr, 0), 0);
}

}  // namespace
