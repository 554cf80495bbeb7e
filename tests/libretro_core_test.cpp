// The libretro core as a frontend drives it: a small frontend here loads the
// built brisca_libretro.so with dlopen and runs it. Its pictures, RAM and
// sound must be the headless program's for the same image and buttons; a
// state restored must run on exactly as the machine it was taken from; one
// game after another must behave as in separate processes; bad images and
// states are refused cleanly.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/libretro_api.h"
#include "save/machine_state.h"
#include "tests/harness.h"
#include "tests/program_outputs.h"

namespace {

namespace fs = std::filesystem;

// ---- The frontend.

struct FrontendLog {
    std::vector<std::string> lines;     // from the log interface
    std::vector<std::string> messages;  // shown on screen
    int pixelFormat = -1;
};

FrontendLog Seen;
std::vector<uint32_t> LastFrame;
std::vector<int16_t> FrameAudio;
int VideoCalls = 0;
// Buttons held in the current frame, by port, as RetroPad bits.
uint16_t Held[2];

void LogLine(RetroLogLevel, const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    Seen.lines.push_back(text);
}

bool Environment(unsigned cmd, void* data) {
    switch (cmd) {
        case RetroEnvironmentSetPixelFormat:
            Seen.pixelFormat = *static_cast<const int*>(data);
            return Seen.pixelFormat == RetroPixelFormatXrgb8888;
        case RetroEnvironmentGetLogInterface:
            static_cast<retro_log_callback*>(data)->log = LogLine;
            return true;
        case RetroEnvironmentSetMessage:
            Seen.messages.push_back(static_cast<const retro_message*>(data)->msg);
            return true;
        case RetroEnvironmentSetSupportNoGame:
        case RetroEnvironmentSetInputDescriptors:
            return true;
        default:
            return false;
    }
}

void Video(const void* data, unsigned width, unsigned height, size_t pitch) {
    ++VideoCalls;
    if (!data) return;
    LastFrame.resize(static_cast<size_t>(width) * height);
    for (unsigned y = 0; y < height; ++y)
        std::memcpy(&LastFrame[static_cast<size_t>(y) * width], static_cast<const uint8_t*>(data) + y * pitch,
                    width * 4);
}

size_t AudioBatch(const int16_t* data, size_t frames) {
    FrameAudio.insert(FrameAudio.end(), data, data + 2 * frames);
    return frames;
}

void AudioSample(int16_t left, int16_t right) {
    FrameAudio.push_back(left);
    FrameAudio.push_back(right);
}

void InputPoll() {}

int16_t InputState(unsigned port, unsigned device, unsigned, unsigned id) {
    if (port > 1 || device != RetroDeviceJoypad || id > 15) return 0;
    return (Held[port] >> id) & 1;
}

// The core's entry points, looked up once.
struct Core {
    void* handle = nullptr;
#define ENTRY(name) decltype(&::name) name = nullptr
    ENTRY(retro_set_environment);
    ENTRY(retro_set_video_refresh);
    ENTRY(retro_set_audio_sample);
    ENTRY(retro_set_audio_sample_batch);
    ENTRY(retro_set_input_poll);
    ENTRY(retro_set_input_state);
    ENTRY(retro_init);
    ENTRY(retro_deinit);
    ENTRY(retro_api_version);
    ENTRY(retro_get_system_info);
    ENTRY(retro_get_system_av_info);
    ENTRY(retro_reset);
    ENTRY(retro_run);
    ENTRY(retro_serialize_size);
    ENTRY(retro_serialize);
    ENTRY(retro_unserialize);
    ENTRY(retro_load_game);
    ENTRY(retro_unload_game);
    ENTRY(retro_get_memory_data);
    ENTRY(retro_get_memory_size);
#undef ENTRY
};

Core& TheCore() {
    static Core core = [] {
        Core c;
        c.handle = dlopen(BRISCA_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL);
        if (!c.handle) return c;
#define LOOK(name) c.name = reinterpret_cast<decltype(c.name)>(dlsym(c.handle, #name))
        LOOK(retro_set_environment);
        LOOK(retro_set_video_refresh);
        LOOK(retro_set_audio_sample);
        LOOK(retro_set_audio_sample_batch);
        LOOK(retro_set_input_poll);
        LOOK(retro_set_input_state);
        LOOK(retro_init);
        LOOK(retro_deinit);
        LOOK(retro_api_version);
        LOOK(retro_get_system_info);
        LOOK(retro_get_system_av_info);
        LOOK(retro_reset);
        LOOK(retro_run);
        LOOK(retro_serialize_size);
        LOOK(retro_serialize);
        LOOK(retro_unserialize);
        LOOK(retro_load_game);
        LOOK(retro_unload_game);
        LOOK(retro_get_memory_data);
        LOOK(retro_get_memory_size);
#undef LOOK
        c.retro_set_environment(Environment);
        c.retro_set_video_refresh(Video);
        c.retro_set_audio_sample(AudioSample);
        c.retro_set_audio_sample_batch(AudioBatch);
        c.retro_set_input_poll(InputPoll);
        c.retro_set_input_state(InputState);
        c.retro_init();
        return c;
    }();
    return core;
}

// ---- The buttons of a run, for the core and as the program's key script.

struct HeldButton {
    int from, to;  // passes, 1-based, inclusive
    unsigned port;
    unsigned id;
    const char* key;  // the program's key for the same button
};

// Start twice to get past title screens, then every button of both pads.
constexpr HeldButton Buttons[] = {
    {100, 105, 0, RetroPad::Start, "RETURN"}, {200, 205, 0, RetroPad::Start, "RETURN"},
    {240, 300, 0, RetroPad::Right, "RIGHT"},  {250, 262, 0, RetroPad::A, "Z"},
    {310, 330, 0, RetroPad::B, "LSHIFT"},     {335, 340, 0, RetroPad::Select, "TAB"},
    {345, 380, 0, RetroPad::Left, "LEFT"},    {360, 400, 0, RetroPad::Up, "UP"},
    {405, 440, 0, RetroPad::Down, "DOWN"},    {450, 455, 0, RetroPad::Start, "RETURN"},
    {300, 420, 1, RetroPad::A, "END"},        {330, 370, 1, RetroPad::B, "DELETE"},
    {380, 470, 1, RetroPad::Right, "NUMPAD6"}, {480, 520, 1, RetroPad::Left, "NUMPAD4"},
    {490, 530, 1, RetroPad::Up, "NUMPAD8"},   {540, 560, 1, RetroPad::Down, "NUMPAD5"},
    {520, 600, 0, RetroPad::A, "Z"},          {610, 700, 0, RetroPad::Right, "RIGHT"},
};

void HoldFor(int pass) {
    Held[0] = Held[1] = 0;
    for (const HeldButton& b : Buttons)
        if (pass >= b.from && pass <= b.to) Held[b.port] |= static_cast<uint16_t>(1u << b.id);
}

std::string KeyScript() {
    std::string text;
    for (const HeldButton& b : Buttons)
        text += std::to_string(b.from) + " " + std::to_string(b.to) + " " + b.key + "\n";
    return text;
}

// ---- Driving the core.

struct Loaded {
    test::TempDir dir;
    fs::path image;
    bool ok = false;
};

void ResetSeen() {
    Seen = {};
    LastFrame.clear();
    FrameAudio.clear();
}

bool LoadInto(const fs::path& image) {
    retro_game_info info{};
    const std::string path = image.string();
    info.path = path.c_str();
    return TheCore().retro_load_game(&info);
}

// The image copied into a scratch directory, so nothing can be written beside the original.
std::unique_ptr<Loaded> LoadCopy(const fs::path& original) {
    auto loaded = std::make_unique<Loaded>();
    loaded->image = loaded->dir / original.filename().string();
    fs::copy_file(original, loaded->image);
    ResetSeen();
    loaded->ok = LoadInto(loaded->image);
    return loaded;
}

// What one run of frames leaves: every frame's picture and RAM folded into
// checksums, and all the sound.
struct RunRecord {
    std::vector<uint32_t> frameSums;
    std::vector<uint32_t> ramSums;
    std::vector<int16_t> audio;
    bool operator==(const RunRecord&) const = default;
};

uint32_t Sum(const void* data, size_t size) { return MachineStateCrc(static_cast<const uint8_t*>(data), size); }

std::vector<uint8_t> SystemRam() {
    Core& core = TheCore();
    const auto* ram = static_cast<const uint8_t*>(core.retro_get_memory_data(RetroMemorySystemRam));
    return std::vector<uint8_t>(ram, ram + core.retro_get_memory_size(RetroMemorySystemRam));
}

// Runs passes `first` to `last` with the scripted buttons.
RunRecord RunPasses(int first, int last) {
    RunRecord r;
    for (int pass = first; pass <= last; ++pass) {
        HoldFor(pass);
        FrameAudio.clear();
        TheCore().retro_run();
        r.frameSums.push_back(Sum(LastFrame.data(), LastFrame.size() * 4));
        const std::vector<uint8_t> ram = SystemRam();
        r.ramSums.push_back(Sum(ram.data(), ram.size()));
        r.audio.insert(r.audio.end(), FrameAudio.begin(), FrameAudio.end());
    }
    return r;
}

std::vector<uint8_t> Serialize() {
    Core& core = TheCore();
    std::vector<uint8_t> state(core.retro_serialize_size());
    EXPECT_FALSE(state.empty());
    EXPECT_TRUE(core.retro_serialize(state.data(), state.size()));
    return state;
}

// ---- What the program leaves for the same image and keys.

using ProgramResult = test::ProgramOutputs;

ProgramResult RunProgramOn(const fs::path& original, int frames) { return test::RunProgramOutputs(original, frames, KeyScript()); }

// The core's frame as the screenshot's RGB bytes.
std::vector<uint8_t> FrameAsRgb() {
    std::vector<uint8_t> rgb;
    for (uint32_t p : LastFrame) {
        rgb.push_back(static_cast<uint8_t>(p >> 16));
        rgb.push_back(static_cast<uint8_t>(p >> 8));
        rgb.push_back(static_cast<uint8_t>(p));
    }
    return rgb;
}

// The core's run of `frames` passes against the program's.
void ExpectSameAsProgram(const fs::path& original, int frames) {
    const ProgramResult program = RunProgramOn(original, frames);
    ASSERT_TRUE(program.ok) << original;
    auto loaded = LoadCopy(original);
    ASSERT_TRUE(loaded->ok) << original;
    const RunRecord run = RunPasses(1, frames);
    EXPECT_EQ(FrameAsRgb(), program.picture) << original << ": the last picture differs";
    ASSERT_EQ(program.ram.size(), 0x2800u);
    EXPECT_EQ(SystemRam(), std::vector<uint8_t>(program.ram.begin(), program.ram.begin() + 0x800))
        << original << ": the RAM differs";
    // Both channels carry the mixer's one.
    std::vector<int16_t> left;
    for (size_t i = 0; i < run.audio.size(); i += 2) {
        left.push_back(run.audio[i]);
        ASSERT_EQ(run.audio[i], run.audio[i + 1]) << original << ": the channels differ at " << i / 2;
    }
    EXPECT_EQ(left, program.audio) << original << ": the sound differs";
    TheCore().retro_unload_game();
    // Nothing was written beside the image.
    EXPECT_EQ(std::distance(fs::directory_iterator(loaded->dir.path()), fs::directory_iterator()), 1);
}

// ---- The images.

std::vector<fs::path> SharedImages() {
    std::vector<fs::path> images;
    const fs::path dir = test::SharedRomsDir();
    if (dir.empty()) return images;
    for (const char* name : {"spritecans.nes", "nes15-NTSC.nes", "StarsSE.NES", "240pee.nes", "CMC80s.NES",
                             "pulsar.nes", "smwstomp.nes", "max-300.nes", "firefly.nes"})
        if (fs::exists(dir / name)) images.push_back(dir / name);
    return images;
}

// Test cartridges with every board counter the frame runners clock, the disk
// adapter's board, sound and a battery.
constexpr const char* CounterCarts[] = {
    "mmc3_irq",       "mmc5_irq_line",     "vrc_2b_irq",     "vrc_4_irq",       "vrc_6_irq",
    "vrc_7_irq",      "namco_irq",         "bandai_irq",     "bandai_ffe8_irq", "jaleco_irq",
    "sunsoft_3_irq",  "sunsoft_fme7_irq",  "irem_h3001_irq", "taito_tc0190_irq", "taito_x1017_irq",
    "disk_bios",      "frame_clock",       "sound_start_stop", "sound_square_decay", "save_battery",
    "picture_scroll", "picture_sprite",
};

std::vector<fs::path> AllImages() {
    std::vector<fs::path> images;
    for (const char* cart : CounterCarts) images.push_back(test::CartPath(cart));
    for (const fs::path& p : SharedImages()) images.push_back(p);
    return images;
}

class LibretroCore : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(TheCore().handle, nullptr) << dlerror(); }
    void TearDown() override { TheCore().retro_unload_game(); }
};

TEST_F(LibretroCore, DescribesItself) {
    Core& core = TheCore();
    EXPECT_EQ(core.retro_api_version(), 1u);
    retro_system_info info{};
    core.retro_get_system_info(&info);
    EXPECT_STREQ(info.library_name, "Brisca");
    EXPECT_STREQ(info.valid_extensions, "nes|nez");
    EXPECT_FALSE(info.need_fullpath);  // the frontend reads the file
    retro_system_av_info av{};
    core.retro_get_system_av_info(&av);
    EXPECT_EQ(av.geometry.base_width, 256u);
    EXPECT_EQ(av.geometry.base_height, 224u);
    EXPECT_FLOAT_EQ(av.geometry.aspect_ratio, 4.0f / 3.0f);
    EXPECT_DOUBLE_EQ(av.timing.fps, 60.0988);
    EXPECT_DOUBLE_EQ(av.timing.sample_rate, 44100.0);
    // Without a game there is no state and no memory.
    EXPECT_EQ(core.retro_serialize_size(), 0u);
    EXPECT_EQ(core.retro_get_memory_data(RetroMemorySystemRam), nullptr);
}

TEST_F(LibretroCore, RunsAsTheProgramDoes) {
    for (const char* cart : {"picture_scroll", "picture_sprite", "sound_square_decay", "vrc_6_irq", "mmc3_irq",
                             "save_battery"})
        ExpectSameAsProgram(test::CartPath(cart), 120);
    for (const fs::path& image : SharedImages()) ExpectSameAsProgram(image, 700);
}

TEST_F(LibretroCore, PicturesAreXrgb8888EveryFrame) {
    auto loaded = LoadCopy(test::CartPath("picture_tiles"));
    ASSERT_TRUE(loaded->ok);
    EXPECT_EQ(Seen.pixelFormat, RetroPixelFormatXrgb8888);
    VideoCalls = 0;
    RunPasses(1, 10);
    EXPECT_EQ(VideoCalls, 10);
    ASSERT_EQ(LastFrame.size(), 256u * 224u);
    for (uint32_t p : LastFrame) ASSERT_EQ(p >> 24, 0u);
    // 44100 / 60.0988 samples a frame, in stereo.
    FrameAudio.clear();
    RunPasses(11, 11);
    EXPECT_TRUE(FrameAudio.size() == 2 * 733 || FrameAudio.size() == 2 * 734) << FrameAudio.size();
}

// Serialize, run 300 frames, restore, run the same 300 again: the same
// frames, sound and RAM, and at the end the same state.
TEST_F(LibretroCore, RestoredStatesRunOnExactly) {
    for (const fs::path& image : AllImages()) {
        SCOPED_TRACE(image.string());
        auto loaded = LoadCopy(image);
        ASSERT_TRUE(loaded->ok);
        RunPasses(1, 200);
        const std::vector<uint8_t> state = Serialize();
        const RunRecord first = RunPasses(201, 500);
        const std::vector<uint8_t> after = Serialize();
        ASSERT_TRUE(TheCore().retro_unserialize(state.data(), state.size()));
        const RunRecord second = RunPasses(201, 500);
        EXPECT_EQ(first.frameSums, second.frameSums);
        EXPECT_EQ(first.ramSums, second.ramSums);
        EXPECT_EQ(first.audio, second.audio);
        EXPECT_EQ(Serialize(), after);
        // The size stays what it was for the whole game.
        EXPECT_EQ(TheCore().retro_serialize_size(), state.size());
        TheCore().retro_unload_game();
    }
}

// A reset between frames is R held at the end of a pass: the state then
// holds the fading voices too.
TEST_F(LibretroCore, StateRightAfterAResetRunsOnExactly) {
    for (const char* cart : {"sound_square_decay", "vrc_6_irq", "namco_irq"}) {
        SCOPED_TRACE(cart);
        auto loaded = LoadCopy(test::CartPath(cart));
        ASSERT_TRUE(loaded->ok);
        RunPasses(1, 50);
        TheCore().retro_reset();
        const std::vector<uint8_t> state = Serialize();
        const RunRecord first = RunPasses(51, 200);
        ASSERT_TRUE(TheCore().retro_unserialize(state.data(), state.size()));
        EXPECT_EQ(RunPasses(51, 200), first);
    }
}

// The second game of a process behaves as the first game of a fresh one:
// the program's run of it.
TEST_F(LibretroCore, SecondGameRunsAsInAFreshProcess) {
    std::vector<fs::path> order = {test::CartPath("namco_irq"), test::CartPath("mmc5_irq_line"),
                                   test::CartPath("vrc_6_irq"), test::CartPath("sound_square_decay")};
    for (const fs::path& p : SharedImages()) order.push_back(p);
    for (size_t i = 1; i < order.size(); ++i) {
        SCOPED_TRACE(order[i - 1].string() + " then " + order[i].string());
        {
            auto first = LoadCopy(order[i - 1]);
            ASSERT_TRUE(first->ok);
            RunPasses(1, 300);
            TheCore().retro_unload_game();
        }
        ExpectSameAsProgram(order[i], 300);
    }
}

TEST_F(LibretroCore, SameGameTwiceRunsTheSame) {
    RunRecord runs[2];
    for (RunRecord& run : runs) {
        auto loaded = LoadCopy(test::CartPath("vrc_4_irq"));
        ASSERT_TRUE(loaded->ok);
        run = RunPasses(1, 300);
        TheCore().retro_unload_game();
    }
    EXPECT_EQ(runs[0], runs[1]);
}

struct BadImageCase {
    const char* name;
    size_t keep;  // bytes of the cartridge kept; 0 writes text instead
    const char* message;
};

TEST_F(LibretroCore, RefusesBadImagesCleanly) {
    const std::vector<uint8_t> good = test::ReadFile(test::CartPath("vrc_4_irq"));
    const BadImageCase cases[] = {
        {"cut short", 16 + 16384, "Could not load file"},
        {"header only", 16, "Could not load file"},
        {"not an image", 0, "Unknown File Format"},
    };
    for (const BadImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<ptrdiff_t>(c.keep));
        if (c.keep == 0) bytes = {'h', 'e', 'l', 'l', 'o'};
        test::WriteFile(dir / "bad.nes", bytes);
        ResetSeen();
        EXPECT_FALSE(LoadInto(dir / "bad.nes"));
        bool logged = false;
        for (const std::string& line : Seen.lines) logged |= line.find(c.message) != std::string::npos;
        EXPECT_TRUE(logged);
        ASSERT_FALSE(Seen.messages.empty());
        EXPECT_NE(Seen.messages.back().find(c.message), std::string::npos);
        EXPECT_EQ(TheCore().retro_serialize_size(), 0u);
        TheCore().retro_run();  // nothing loaded: nothing happens
        // A good image loads after it.
        auto loaded = LoadCopy(test::CartPath("vrc_4_irq"));
        EXPECT_TRUE(loaded->ok);
        TheCore().retro_unload_game();
    }
}

// Seals a changed state again, as a forger would.
void Reseal(std::vector<uint8_t>& state) {
    const uint32_t crc = MachineStateCrc(state.data(), state.size() - 4);
    std::memcpy(state.data() + state.size() - 4, &crc, 4);
}

struct DamageCase {
    const char* name;
    void (*damage)(std::vector<uint8_t>& state);
};

// Offsets into the layout: the magic (8 bytes), the identity (version first,
// 31 bytes), then the CPU's budget and program counter.
constexpr size_t VersionAt = 8;
constexpr size_t PcAt = 8 + 31 + 4;

const DamageCase DamageCases[] = {
    {"empty", [](std::vector<uint8_t>& s) { s.clear(); }},
    {"cut by one byte", [](std::vector<uint8_t>& s) { s.pop_back(); }},
    {"cut in half", [](std::vector<uint8_t>& s) { s.resize(s.size() / 2); }},
    {"a byte flipped", [](std::vector<uint8_t>& s) { s[s.size() / 2] ^= 0x10; }},
    {"the checksum flipped", [](std::vector<uint8_t>& s) { s.back() ^= 1; }},
    {"foreign magic", [](std::vector<uint8_t>& s) { s[0] ^= 0xFF; }},
    {"another version", [](std::vector<uint8_t>& s) { s[VersionAt] += 1; Reseal(s); }},
    {"a program counter past 16 bits", [](std::vector<uint8_t>& s) { s[PcAt + 2] = 1; Reseal(s); }},
    {"trailing garbage", [](std::vector<uint8_t>& s) { s.push_back(0x55); }},
};

TEST_F(LibretroCore, RefusesDamagedStatesChangingNothing) {
    std::vector<uint8_t> otherGame;
    {
        auto other = LoadCopy(test::CartPath("vrc_2b_irq"));
        ASSERT_TRUE(other->ok);
        RunPasses(1, 30);
        otherGame = Serialize();
        TheCore().retro_unload_game();
    }
    auto loaded = LoadCopy(test::CartPath("vrc_4_irq"));
    ASSERT_TRUE(loaded->ok);
    RunPasses(1, 100);
    const std::vector<uint8_t> good = Serialize();
    std::vector<std::pair<std::string, std::vector<uint8_t>>> bad;
    for (const DamageCase& c : DamageCases) {
        std::vector<uint8_t> state = good;
        c.damage(state);
        bad.emplace_back(c.name, state);
    }
    bad.emplace_back("another game's", otherGame);
    for (const auto& [name, state] : bad) {
        SCOPED_TRACE(name);
        Seen.lines.clear();
        EXPECT_FALSE(TheCore().retro_unserialize(state.data(), state.size()));
        EXPECT_FALSE(Seen.lines.empty());
        EXPECT_EQ(Serialize(), good);
    }
    // The machine runs on as if nothing had been offered.
    const RunRecord after = RunPasses(101, 200);
    ASSERT_TRUE(TheCore().retro_unserialize(good.data(), good.size()));
    EXPECT_EQ(RunPasses(101, 200), after);
}

// States changed at random and sealed again, as a hostile frontend could
// hand them over: each is refused or runs; nothing reads or writes out of
// bounds (the sanitizer build watches).
TEST_F(LibretroCore, ResealedRandomStatesNeverBreakTheMachine) {
    for (const char* cart : {"mmc3_irq", "mmc5_irq_line", "namco_irq", "sunsoft_fme7_irq", "disk_bios"}) {
        SCOPED_TRACE(cart);
        auto loaded = LoadCopy(test::CartPath(cart));
        ASSERT_TRUE(loaded->ok);
        RunPasses(1, 60);
        const std::vector<uint8_t> good = Serialize();
        uint32_t seed = 12345;
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
        for (int round = 0; round < 60; ++round) {
            std::vector<uint8_t> state = good;
            // Past the identity, which a forger keeps so as to get this far.
            for (int k = 0; k < 4; ++k) state[39 + next() % (state.size() - 43)] = static_cast<uint8_t>(next() >> 8);
            Reseal(state);
            if (TheCore().retro_unserialize(state.data(), state.size())) RunPasses(61, 63);
            ASSERT_TRUE(TheCore().retro_unserialize(good.data(), good.size()));
        }
        TheCore().retro_unload_game();
    }
}

TEST_F(LibretroCore, BatteryRamIsTheFrontendsSaveRam) {
    auto loaded = LoadCopy(test::CartPath("save_battery"));
    ASSERT_TRUE(loaded->ok);
    Core& core = TheCore();
    ASSERT_EQ(core.retro_get_memory_size(RetroMemorySaveRam), 0x2000u);
    auto* save = static_cast<uint8_t*>(core.retro_get_memory_data(RetroMemorySaveRam));
    ASSERT_NE(save, nullptr);
    // The frontend puts its save file in before the first frame; the cartridge
    // counts its runs in the first byte.
    save[0] = 41;
    RunPasses(1, 30);
    EXPECT_EQ(save[0], 42);
    EXPECT_EQ(save[0x1FFF], 0x5A);
    EXPECT_EQ(core.retro_get_memory_size(RetroMemorySystemRam), 0x800u);
    core.retro_unload_game();
    EXPECT_EQ(std::distance(fs::directory_iterator(loaded->dir.path()), fs::directory_iterator()), 1);

    // A board without battery RAM has no save RAM.
    auto plain = LoadCopy(test::CartPath("picture_tiles"));
    ASSERT_TRUE(plain->ok);
    EXPECT_EQ(core.retro_get_memory_size(RetroMemorySaveRam), 0u);
}

}  // namespace
