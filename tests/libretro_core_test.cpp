// The libretro core as a frontend drives it: a small frontend here loads the
// built brisca_libretro.so with dlopen and runs it. Its pictures, RAM and
// sound must be the headless program's for the same image and buttons; a
// state restored must run on exactly as the machine it was taken from; one
// game after another must behave as in separate processes; bad images and
// states are refused cleanly.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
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
    std::vector<retro_memory_descriptor> memoryMap;
    std::vector<retro_game_geometry> geometries;  // sent with SET_GEOMETRY
    std::vector<std::string> optionKeys;          // announced, in any form
    int optionsForm = -1;                         // 0: variables, 1, 2
    unsigned controllerPorts = 0;
    int inputCalls = 0;
};

// What the frontend offers the core.
struct FrontendSettings {
    bool rgb565 = true;    // takes 5-6-5 pictures (XRGB8888 always)
    bool bitmasks = false;
    unsigned optionsVersion = 2;
    std::map<std::string, std::string> options;  // the values set in its menu
    bool optionsUpdated = false;
    std::string systemDirectory;  // empty: none offered
};

FrontendLog Seen;
FrontendSettings Offer;
std::vector<uint32_t> LastFrame;  // XRGB8888 whatever the core hands over
unsigned LastHeight = 0;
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
        case RetroEnvironmentSetPixelFormat: {
            const int format = *static_cast<const int*>(data);
            if (format != RetroPixelFormatXrgb8888 && !(format == RetroPixelFormatRgb565 && Offer.rgb565)) return false;
            Seen.pixelFormat = format;
            return true;
        }
        case RetroEnvironmentGetLogInterface:
            static_cast<retro_log_callback*>(data)->log = LogLine;
            return true;
        case RetroEnvironmentSetMessage:
            Seen.messages.push_back(static_cast<const retro_message*>(data)->msg);
            return true;
        case RetroEnvironmentSetMemoryMaps: {
            const auto* map = static_cast<const retro_memory_map*>(data);
            Seen.memoryMap.assign(map->descriptors, map->descriptors + map->num_descriptors);
            return true;
        }
        case RetroEnvironmentSetGeometry:
            Seen.geometries.push_back(*static_cast<const retro_game_geometry*>(data));
            return true;
        case RetroEnvironmentGetInputBitmasks: return Offer.bitmasks;
        case RetroEnvironmentGetCoreOptionsVersion:
            *static_cast<unsigned*>(data) = Offer.optionsVersion;
            return true;
        case RetroEnvironmentSetCoreOptionsV2:
            if (Offer.optionsVersion < 2) return false;
            Seen.optionsForm = 2;
            Seen.optionKeys.clear();
            for (auto* d = static_cast<const retro_core_options_v2*>(data)->definitions; d->key; ++d)
                Seen.optionKeys.push_back(d->key);
            return true;
        case RetroEnvironmentSetCoreOptions:
            Seen.optionsForm = 1;
            Seen.optionKeys.clear();
            for (auto* d = static_cast<const retro_core_option_definition*>(data); d->key; ++d)
                Seen.optionKeys.push_back(d->key);
            return true;
        case RetroEnvironmentSetVariables:
            Seen.optionsForm = 0;
            Seen.optionKeys.clear();
            for (auto* v = static_cast<const retro_variable*>(data); v->key; ++v)
                Seen.optionKeys.push_back(std::string(v->key) + "=" + v->value);
            return true;
        case RetroEnvironmentGetVariable: {
            auto* variable = static_cast<retro_variable*>(data);
            const auto found = Offer.options.find(variable->key);
            if (found == Offer.options.end()) return false;
            variable->value = found->second.c_str();
            return true;
        }
        case RetroEnvironmentGetVariableUpdate:
            *static_cast<bool*>(data) = Offer.optionsUpdated;
            Offer.optionsUpdated = false;
            return true;
        case RetroEnvironmentSetControllerInfo: {
            Seen.controllerPorts = 0;
            for (auto* port = static_cast<const retro_controller_info*>(data); port->types; ++port) {
                ++Seen.controllerPorts;
                EXPECT_EQ(port->types[0].id, RetroDeviceJoypad);
            }
            return true;
        }
        case RetroEnvironmentGetSystemDirectory:
            if (Offer.systemDirectory.empty()) return false;
            *static_cast<const char**>(data) = Offer.systemDirectory.c_str();
            return true;
        case RetroEnvironmentSetSupportNoGame:
        case RetroEnvironmentSetInputDescriptors:
        case RetroEnvironmentSetSupportAchievements:
            return true;
        default:
            return false;
    }
}

// Full-scale components stay full scale, as in the program's screenshot.
uint32_t From565(uint16_t p) {
    const uint32_t r = p >> 11 & 31, g = p >> 5 & 63, b = p & 31;
    return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

void Video(const void* data, unsigned width, unsigned height, size_t pitch) {
    ++VideoCalls;
    if (!data) return;
    LastHeight = height;
    LastFrame.resize(static_cast<size_t>(width) * height);
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(data) + y * pitch;
        uint32_t* out = &LastFrame[static_cast<size_t>(y) * width];
        if (Seen.pixelFormat == RetroPixelFormatRgb565)
            for (unsigned x = 0; x < width; ++x) out[x] = From565(reinterpret_cast<const uint16_t*>(row)[x]);
        else
            std::memcpy(out, row, width * 4);
    }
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
    ++Seen.inputCalls;
    if (port > 1 || device != RetroDeviceJoypad) return 0;
    if (id == RetroPad::Mask && Offer.bitmasks) return static_cast<int16_t>(Held[port]);
    if (id > 15) return 0;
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
    ENTRY(retro_set_controller_port_device);
    ENTRY(retro_reset);
    ENTRY(retro_run);
    ENTRY(retro_serialize_size);
    ENTRY(retro_serialize);
    ENTRY(retro_unserialize);
    ENTRY(retro_load_game);
    ENTRY(retro_unload_game);
    ENTRY(retro_get_memory_data);
    ENTRY(retro_get_memory_size);
    ENTRY(retro_cheat_reset);
    ENTRY(retro_cheat_set);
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
        LOOK(retro_set_controller_port_device);
        LOOK(retro_reset);
        LOOK(retro_run);
        LOOK(retro_serialize_size);
        LOOK(retro_serialize);
        LOOK(retro_unserialize);
        LOOK(retro_load_game);
        LOOK(retro_unload_game);
        LOOK(retro_get_memory_data);
        LOOK(retro_get_memory_size);
        LOOK(retro_cheat_reset);
        LOOK(retro_cheat_set);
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
    const unsigned ports = Seen.controllerPorts;
    const int form = Seen.optionsForm;
    const std::vector<std::string> keys = Seen.optionKeys;
    Seen = {};
    // What the core announced when it was handed the environment.
    Seen.controllerPorts = ports;
    Seen.optionsForm = form;
    Seen.optionKeys = keys;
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
    void TearDown() override {
        TheCore().retro_unload_game();
        for (unsigned port : {0u, 1u}) TheCore().retro_set_controller_port_device(port, RetroDeviceJoypad);
        Offer = {};
    }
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
    EXPECT_EQ(av.geometry.max_height, 240u);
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

// The frontend's 5-6-5 when it takes it, else XRGB8888: the same picture.
TEST_F(LibretroCore, PicturesEveryFrameInEitherFormat) {
    std::vector<uint32_t> frames[2];
    for (const bool rgb565 : {true, false}) {
        SCOPED_TRACE(rgb565 ? "5-6-5" : "XRGB8888");
        Offer.rgb565 = rgb565;
        auto loaded = LoadCopy(test::CartPath("picture_sprite"));
        ASSERT_TRUE(loaded->ok);
        EXPECT_EQ(Seen.pixelFormat, rgb565 ? RetroPixelFormatRgb565 : RetroPixelFormatXrgb8888);
        VideoCalls = 0;
        RunPasses(1, 10);
        EXPECT_EQ(VideoCalls, 10);
        ASSERT_EQ(LastFrame.size(), 256u * 224u);
        for (uint32_t p : LastFrame) ASSERT_EQ(p >> 24, 0u);
        frames[rgb565] = LastFrame;
        // 44100 / 60.0988 samples a frame, in stereo.
        FrameAudio.clear();
        RunPasses(11, 11);
        EXPECT_TRUE(FrameAudio.size() == 2 * 733 || FrameAudio.size() == 2 * 734) << FrameAudio.size();
        TheCore().retro_unload_game();
    }
    EXPECT_EQ(frames[0], frames[1]);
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

// Content the core cannot take: each refused with a line in the frontend's
// log, the core empty after it and a good image loading next.
struct RefusedContent {
    const char* name;
    bool (*load)(const fs::path& dir);
};

bool LoadPath(const fs::path& path) {
    retro_game_info info{};
    const std::string text = path.string();
    info.path = text.c_str();
    return TheCore().retro_load_game(&info);
}

const RefusedContent RefusedContents[] = {
    {"a directory", [](const fs::path& dir) { return LoadPath(dir); }},
    {"a missing file", [](const fs::path& dir) { return LoadPath(dir / "missing.nes"); }},
    {"a FIFO",  // opening it for reading would wait for a writer
     [](const fs::path& dir) {
         if (::mkfifo((dir / "pipe.nes").c_str(), 0600) != 0) return false;
         return LoadPath(dir / "pipe.nes");
     }},
    {"garbage in memory",
     [](const fs::path&) {
         static const uint8_t garbage[64] = {'N', 'E', 'S', 0x1A, 200, 200};
         retro_game_info info{"game.nes", garbage, sizeof garbage, nullptr};
         return TheCore().retro_load_game(&info);
     }},
    {"no path and no data",
     [](const fs::path&) {
         retro_game_info info{};
         return TheCore().retro_load_game(&info);
     }},
    {"no game info", [](const fs::path&) { return TheCore().retro_load_game(nullptr); }},
};

TEST_F(LibretroCore, RefusesContentItCannotTake) {
    for (const RefusedContent& c : RefusedContents) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        ResetSeen();
        EXPECT_FALSE(c.load(dir.path()));
        EXPECT_FALSE(Seen.lines.empty()) << "no line in the log";
        EXPECT_EQ(TheCore().retro_serialize_size(), 0u);
        EXPECT_EQ(TheCore().retro_get_memory_data(RetroMemorySystemRam), nullptr);
        TheCore().retro_run();
        auto loaded = LoadCopy(test::CartPath("vrc_4_irq"));
        EXPECT_TRUE(loaded->ok);
        TheCore().retro_unload_game();
    }
}

// The frontend's bytes are the image; the path, which need not exist, only
// names it.
TEST_F(LibretroCore, LoadsFromMemoryAsFromTheFile) {
    const fs::path cart = test::CartPath("vrc_6_irq");
    auto fromFile = LoadCopy(cart);
    ASSERT_TRUE(fromFile->ok);
    const RunRecord file = RunPasses(1, 200);
    TheCore().retro_unload_game();

    const std::vector<uint8_t> bytes = test::ReadFile(cart);
    test::TempDir dir;
    const std::string path = (dir / "nowhere" / "game.nes").string();
    retro_game_info info{path.c_str(), bytes.data(), bytes.size(), nullptr};
    ResetSeen();
    ASSERT_TRUE(TheCore().retro_load_game(&info));
    EXPECT_EQ(RunPasses(1, 200), file);
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

// With no save directory from the frontend, battery RAM is only the save
// RAM the frontend keeps: no file is read or made beside the image or in
// the working directory.
TEST_F(LibretroCore, BatteryRamWithoutASaveDirectoryIsOnlySaveRam) {
    test::TempDir work;
    const fs::path before = fs::current_path();
    fs::current_path(work.path());
    auto loaded = LoadCopy(test::CartPath("save_battery"));
    ASSERT_TRUE(loaded->ok);
    auto* save = static_cast<uint8_t*>(TheCore().retro_get_memory_data(RetroMemorySaveRam));
    ASSERT_NE(save, nullptr);
    save[0] = 7;
    RunPasses(1, 30);
    EXPECT_EQ(save[0], 8);
    ASSERT_TRUE(TheCore().retro_serialize_size() > 0);
    TheCore().retro_reset();
    RunPasses(31, 40);
    TheCore().retro_unload_game();
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(work.path()));
    EXPECT_EQ(std::distance(fs::directory_iterator(loaded->dir.path()), fs::directory_iterator()), 1);
}

// A descriptor's byte for a CPU address, as an achievement frontend reads it.
const uint8_t* MappedByte(size_t address) {
    for (const retro_memory_descriptor& d : Seen.memoryMap) {
        if ((address & d.select) != (d.start & d.select)) continue;
        size_t offset = (address - d.start) & ~d.disconnect;
        if (offset >= d.len) continue;
        return static_cast<const uint8_t*>(d.ptr) + d.offset + offset;
    }
    return nullptr;
}

TEST_F(LibretroCore, MemoryMapShowsWhatTheGameSees) {
    // program_probe writes $A5 to $6000 and counts frames at $0300.
    auto loaded = LoadCopy(test::CartPath("program_probe"));
    ASSERT_TRUE(loaded->ok);
    ASSERT_FALSE(Seen.memoryMap.empty());
    RunPasses(1, 20);
    const auto* ram = static_cast<const uint8_t*>(TheCore().retro_get_memory_data(RetroMemorySystemRam));
    ASSERT_EQ(TheCore().retro_get_memory_size(RetroMemorySystemRam), 0x800u);
    ASSERT_NE(ram[0x300], 0);
    for (size_t mirror : {0x0000, 0x0800, 0x1000, 0x1800}) {
        SCOPED_TRACE(mirror);
        ASSERT_NE(MappedByte(mirror + 0x300), nullptr);
        EXPECT_EQ(MappedByte(mirror + 0x300), ram + 0x300);
    }
    EXPECT_EQ(MappedByte(0x2000), nullptr);  // the registers are not memory
    ASSERT_NE(MappedByte(0x6000), nullptr);
    EXPECT_EQ(*MappedByte(0x6000), 0xA5);
    // The program ROM, read-only: the reset vector as the image holds it.
    const std::vector<uint8_t> image = test::ReadFile(test::CartPath("program_probe"));
    const size_t romSize = image[4] * 0x4000u;
    for (size_t address : {0xFFFC, 0xFFFD, 0x8000}) {
        SCOPED_TRACE(address);
        const uint8_t* byte = MappedByte(address);
        ASSERT_NE(byte, nullptr);
        EXPECT_EQ(*byte, image[16 + (address - 0x8000) % romSize]);
    }
    bool romConst = false;
    for (const retro_memory_descriptor& d : Seen.memoryMap)
        if (d.start == 0x8000) romConst = d.flags & RetroMemdescConst;
    EXPECT_TRUE(romConst);
    TheCore().retro_unload_game();

    // Battery RAM at $6000 is the save RAM's bytes.
    auto battery = LoadCopy(test::CartPath("save_battery"));
    ASSERT_TRUE(battery->ok);
    RunPasses(1, 30);
    const auto* save = static_cast<const uint8_t*>(TheCore().retro_get_memory_data(RetroMemorySaveRam));
    ASSERT_NE(MappedByte(0x6000), nullptr);
    EXPECT_EQ(std::memcmp(MappedByte(0x6000), save, 0x2000), 0);
}

// The announced options, in the newest form the frontend reads.
TEST_F(LibretroCore, AnnouncesOptionsInTheFrontendsForm) {
    for (const unsigned version : {2u, 1u, 0u}) {
        SCOPED_TRACE(version);
        Offer.optionsVersion = version;
        TheCore().retro_set_environment(Environment);
        EXPECT_EQ(Seen.optionsForm, static_cast<int>(version));
        std::string keys;
        for (const std::string& k : Seen.optionKeys) keys += k + " ";
        for (const char* key : {"brisca_crop_overscan", "brisca_aspect", "brisca_turbo_period"})
            EXPECT_NE(keys.find(key), std::string::npos) << keys;
        EXPECT_EQ(Seen.controllerPorts, 2u);
    }
    // The oldest form names the default first.
    EXPECT_NE(Seen.optionKeys[0].find("; enabled|disabled"), std::string::npos) << Seen.optionKeys[0];
    Offer = {};
    TheCore().retro_set_environment(Environment);
}

void ChangeOption(const char* key, const char* value) {
    Offer.options[key] = value;
    Offer.optionsUpdated = true;
}

float AspectNow() {
    retro_system_av_info av{};
    TheCore().retro_get_system_av_info(&av);
    return av.geometry.aspect_ratio;
}

// Crop and aspect while running: the picture's shape changes at the next
// frame and the frontend is told.
TEST_F(LibretroCore, OptionsShapeThePicture) {
    for (const bool rgb565 : {true, false}) {
        SCOPED_TRACE(rgb565 ? "5-6-5" : "XRGB8888");
        Offer = {};
        Offer.rgb565 = rgb565;
        auto loaded = LoadCopy(test::CartPath("picture_scroll"));
        ASSERT_TRUE(loaded->ok);
        RunPasses(1, 60);
        ASSERT_EQ(LastHeight, 224u);
        const std::vector<uint32_t> cropped = LastFrame;
        ChangeOption("brisca_crop_overscan", "disabled");
        RunPasses(61, 61);
        ASSERT_EQ(LastHeight, 240u);
        ASSERT_FALSE(Seen.geometries.empty());
        EXPECT_EQ(Seen.geometries.back().base_height, 240u);
        // The still picture: the middle 224 lines are the cropped frame.
        EXPECT_TRUE(std::equal(cropped.begin(), cropped.end(), LastFrame.begin() + 8 * 256));
        ChangeOption("brisca_crop_overscan", "enabled");
        RunPasses(62, 62);
        EXPECT_EQ(LastHeight, 224u);
        EXPECT_EQ(LastFrame, cropped);
        EXPECT_EQ(Seen.geometries.back().base_height, 224u);
    }
    struct AspectCase {
        const char* value;
        float ratio;
    };
    const AspectCase cases[] = {{"8:7", 256.0f * 8 / 7 / 224}, {"1:1", 256.0f / 224}, {"4:3", 4.0f / 3}};
    for (const AspectCase& c : cases) {
        SCOPED_TRACE(c.value);
        const size_t sent = Seen.geometries.size();
        ChangeOption("brisca_aspect", c.value);
        RunPasses(63, 63);
        ASSERT_EQ(Seen.geometries.size(), sent + 1);
        EXPECT_FLOAT_EQ(Seen.geometries.back().aspect_ratio, c.ratio);
        EXPECT_FLOAT_EQ(AspectNow(), c.ratio);
    }
    // Read at load too.
    TheCore().retro_unload_game();
    Offer.options["brisca_aspect"] = "1:1";
    Offer.options["brisca_crop_overscan"] = "disabled";
    auto again = LoadCopy(test::CartPath("picture_scroll"));
    ASSERT_TRUE(again->ok);
    EXPECT_FLOAT_EQ(AspectNow(), 256.0f / 240);
}

// The palette option: the built-in colours, two made from them, and
// brisca.pal from the system folder (a bad one keeps the built-in colours).
TEST_F(LibretroCore, PaletteOptionRecoloursThePicture) {
    Offer = {};
    test::TempDir system;
    Offer.systemDirectory = system.path().string();
    auto loaded = LoadCopy(test::CartPath("picture_tiles"));
    ASSERT_TRUE(loaded->ok);
    RunPasses(1, 30);
    const std::vector<uint32_t> builtIn = LastFrame;
    // Grey within what 16-bit colours keep (5 bits of red and blue, 6 of green).
    auto near = [](int a, int b) { return a - b <= 8 && b - a <= 8; };
    auto grey = [&](uint32_t p) {
        return near(p >> 16 & 255, p >> 8 & 255) && near(p >> 8 & 255, p & 255) && near(p >> 16 & 255, p & 255);
    };
    ChangeOption("brisca_palette", "grey");
    RunPasses(31, 31);
    EXPECT_TRUE(std::all_of(LastFrame.begin(), LastFrame.end(), grey));
    EXPECT_FALSE(std::all_of(builtIn.begin(), builtIn.end(), grey));
    ChangeOption("brisca_palette", "soft");
    RunPasses(32, 32);
    EXPECT_NE(LastFrame, builtIn);
    // A palette of one colour for all 64: every pixel that colour.
    std::vector<uint8_t> pal;
    for (int i = 0; i < 64; ++i) pal.insert(pal.end(), {0x12, 0x34, 0x56});
    test::WriteFile(system / "brisca.pal", pal);
    ChangeOption("brisca_palette", "custom");
    RunPasses(33, 33);
    for (uint32_t p : LastFrame) {
        ASSERT_EQ(p, LastFrame[0]);
        ASSERT_TRUE(near(p >> 16 & 255, 0x12) && near(p >> 8 & 255, 0x34) && near(p & 255, 0x56)) << std::hex << p;
    }
    test::WriteFile(system / "brisca.pal", {1, 2, 3});
    ChangeOption("brisca_palette", "default");
    RunPasses(34, 34);
    ChangeOption("brisca_palette", "custom");
    RunPasses(35, 35);
    EXPECT_EQ(LastFrame, builtIn) << "a bad brisca.pal changed the colours";
    ChangeOption("brisca_palette", "default");
    RunPasses(36, 36);
    EXPECT_EQ(LastFrame, builtIn);
}

// Cheats: the program's codes through retro_cheat_set, joined by '+', off
// again with retro_cheat_reset; a bad code is logged and left out.
TEST_F(LibretroCore, CheatsApplyAndReset) {
    Offer = {};
    auto loaded = LoadCopy(test::CartPath("cheat_probe"));
    ASSERT_TRUE(loaded->ok);
    RunPasses(1, 3);
    EXPECT_EQ(SystemRam()[0x200], 0x11);
    Core& core = TheCore();
    core.retro_cheat_set(0, true, "9000?11:55+0300:77");
    core.retro_cheat_set(1, true, "NOTACODE");
    core.retro_cheat_set(2, false, "C001?22:33");
    RunPasses(4, 5);
    EXPECT_EQ(SystemRam()[0x200], 0x55);
    EXPECT_EQ(SystemRam()[0x300], 0x77);
    EXPECT_EQ(SystemRam()[0x202], 0x22) << "a cheat that is off applied";
    bool logged = false;
    for (const std::string& line : Seen.lines) logged = logged || line.find("cheat 1 not applied") != std::string::npos;
    EXPECT_TRUE(logged);
    core.retro_cheat_reset();
    RunPasses(6, 7);
    EXPECT_EQ(SystemRam()[0x200], 0x11);
}

// Buttons controller 1 reported to program_probe in frames 1-60, A in bit 7.
std::vector<uint8_t> ProbeButtons() {
    const std::vector<uint8_t> ram = SystemRam();
    return std::vector<uint8_t>(ram.begin() + 0x401, ram.begin() + 0x401 + 60);
}

// The lengths of the runs of a button's bit from frame `from` on.
std::vector<int> Runs(const std::vector<uint8_t>& frames, int bit, size_t from, size_t to) {
    std::vector<int> runs;
    for (size_t i = from; i < to; ++i) {
        const bool on = frames[i] >> bit & 1;
        if (i == from || on != (frames[i - 1] >> bit & 1)) runs.push_back(0);
        ++runs.back();
    }
    return runs;
}

// X and Y press A and B for the period, release them as long, while held;
// both ways of reading the pad give the same.
TEST_F(LibretroCore, TurboButtonsPressAtTheirRate) {
    for (const bool bitmasks : {false, true})
        for (const char* period : {"1", "2", "3"}) {
            SCOPED_TRACE(std::string(period) + (bitmasks ? " with bitmasks" : ""));
            Offer = {};
            Offer.bitmasks = bitmasks;
            Offer.options["brisca_turbo_period"] = period;
            auto loaded = LoadCopy(test::CartPath("program_probe"));
            ASSERT_TRUE(loaded->ok);
            Seen.inputCalls = 0;
            for (int pass = 1; pass <= 62; ++pass) {
                Held[0] = pass >= 10 && pass < 40 ? 1u << RetroPad::X : 0;
                if (pass >= 20 && pass < 50) Held[0] |= 1u << RetroPad::Y;
                TheCore().retro_run();
            }
            if (bitmasks) {
                EXPECT_EQ(Seen.inputCalls, 2 * 62);  // one call a port a frame
            }
            const std::vector<uint8_t> seen = ProbeButtons();
            const int n = period[0] - '0';
            // Frames 12-41 (from the second pass held on) hold turbo A; B from 22 to 51.
            std::vector<int> a = Runs(seen, 7, 15, 38);
            std::vector<int> b = Runs(seen, 6, 25, 48);
            ASSERT_GE(a.size(), 3u);
            for (size_t i = 1; i + 1 < a.size(); ++i) EXPECT_EQ(a[i], n) << "turbo A run " << i;
            for (size_t i = 1; i + 1 < b.size(); ++i) EXPECT_EQ(b[i], n) << "turbo B run " << i;
            // Released: no press.
            for (size_t i = 52; i < 60; ++i) EXPECT_EQ(seen[i] & 0xC0, 0) << i;
            TheCore().retro_unload_game();
        }
}

// L3 of pad 2 is controller 2's microphone, heard in $4016's bit 2; pad
// 1's L3 is nothing.
TEST_F(LibretroCore, Pad2L3IsTheMicrophone) {
    for (const bool bitmasks : {false, true}) {
        SCOPED_TRACE(bitmasks ? "with bitmasks" : "button by button");
        Offer = {};
        Offer.bitmasks = bitmasks;
        auto loaded = LoadCopy(test::CartPath("pad_microphone"));
        ASSERT_TRUE(loaded->ok);
        for (int pass = 1; pass <= 50; ++pass) {
            Held[0] = pass >= 30 && pass < 40 ? 1u << RetroPad::L3 : 0;
            Held[1] = pass >= 10 && pass < 20 ? 1u << RetroPad::L3 : 0;
            TheCore().retro_run();
        }
        const std::vector<uint8_t> ram = SystemRam();
        int heard = 0;
        for (int frame = 1; frame < 50; ++frame) {
            const bool on = ram[0x400 + frame] != 0;
            heard += on;
            if (frame < 9 || frame > 21) {
                EXPECT_FALSE(on) << "frame " << frame;
            }
            if (frame >= 12 && frame < 19) {
                EXPECT_TRUE(on) << "frame " << frame;
            }
        }
        EXPECT_EQ(heard, 10);
        TheCore().retro_unload_game();
    }
}

// A port set to "None" holds a controller with nothing pressed.
TEST_F(LibretroCore, PortSetToNonePressesNothing) {
    auto loaded = LoadCopy(test::CartPath("program_probe"));
    ASSERT_TRUE(loaded->ok);
    Core& core = TheCore();
    Held[0] = 1u << RetroPad::A;
    core.retro_set_controller_port_device(0, RetroDeviceNone);
    for (int pass = 1; pass <= 20; ++pass) {
        if (pass == 11) core.retro_set_controller_port_device(0, RetroDeviceJoypad);
        core.retro_run();
    }
    const std::vector<uint8_t> seen = ProbeButtons();
    for (int frame = 2; frame < 10; ++frame) EXPECT_EQ(seen[frame - 1], 0) << frame;
    for (int frame = 13; frame < 20; ++frame) EXPECT_EQ(seen[frame - 1], 0x80) << frame;
}

}  // namespace
