// The libretro backend: the program's core as a libretro core. The frontend
// owns the frame loop; each retro_run is one pass of the program's main loop
// (RunPass), its picture, sound and pads going through the frontend's
// callbacks by way of an ordinary host record. Nothing here reads the
// keyboard, opens a window or a sound device, or writes a file: battery RAM
// is handed to the frontend as its save RAM, and states live in memory.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "console/console.h"
#include "host/libretro_api.h"

namespace {

constexpr unsigned Width = PictureWidth;
constexpr unsigned Height = PictureHeight;
constexpr double FramesPerSecond = FrameRateTimes10000 / 10000.0;

struct FrontendRecord {
    retro_environment_t environment;
    retro_video_refresh_t video;
    retro_audio_sample_t audioSample;
    retro_audio_sample_batch_t audioBatch;
    retro_input_poll_t inputPoll;
    retro_input_state_t inputState;
    retro_log_printf_t log;
};

FrontendRecord Frontend;

struct CoreRecord {
    ConsolePtr console;
    bool loaded;
    uint32_t imageTag;                  // checksum of the image file: states name their game by it
    uint32_t picture[Height][Width];  // the last presented frame, XRGB8888
    std::vector<int16_t> stereo;        // this frame's sound, left and right
    // The save RAM as the frontend sees it: one buffer, copied to and from
    // the board's battery blocks around every frame.
    std::vector<uint8_t> saveRam;
    std::vector<uint8_t> saveRamSeen;   // what it held after the last copy out
};

CoreRecord Core;

void Log(RetroLogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

void Log(RetroLogLevel level, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (Frontend.log)
        Frontend.log(level, "%s\n", text);
    else
        std::fprintf(stderr, "brisca: %s\n", text);
}

// Messages of the core (a bad image, an unsupported board) reach the user
// on the frontend's screen and in its log.
void ShowOnFrontend(const char* caption, const char* text) {
    Log(RetroLogError, "%s: %s", caption, text);
    if (Frontend.environment) {
        retro_message message{text, 240};
        Frontend.environment(RetroEnvironmentSetMessage, &message);
    }
}

// ---- The host record.

// 5-6-5 colour tables, as the headless program uses, so that the converted
// picture is the one its screenshot shows.
uint32_t RedMask() { return 0xF800; }

// Full-scale components stay full scale: the top bits repeat into the low
// ones, as in the screenshot.
inline uint32_t Expand5(uint32_t c) { return (c << 3) | (c >> 2); }
inline uint32_t Expand6(uint32_t c) { return (c << 2) | (c >> 4); }

void Present(const uint16_t* picture, int pitch) {
    for (unsigned y = 0; y < Height; ++y) {
        const uint16_t* row = picture + static_cast<ptrdiff_t>(y) * pitch;
        uint32_t* out = Core.picture[y];
        for (unsigned x = 0; x < Width; ++x) {
            const uint32_t p = row[x];
            out[x] = Expand5(p >> 11 & 31) << 16 | Expand6(p >> 5 & 63) << 8 | Expand5(p & 31);
        }
    }
}

void ClearDisplay() { std::memset(Core.picture, 0, sizeof Core.picture); }

// Mono becomes the same sample on both sides.
void PlayAudio(const int16_t* samples, int count) {
    for (int i = 0; i < count; ++i) {
        Core.stereo.push_back(samples[i]);
        Core.stereo.push_back(samples[i]);
    }
}

// The RetroPad of ports 1 and 2 as controllers 1 and 2; the frontend's
// input was polled once for this frame.
void ReadPads(uint8_t pad1[8], uint8_t pad2[8]) {
    if (!Frontend.inputState) return;
    static constexpr unsigned Buttons[8] = {RetroPad::A,  RetroPad::B,    RetroPad::Select, RetroPad::Start,
                                            RetroPad::Up, RetroPad::Down, RetroPad::Left,   RetroPad::Right};
    uint8_t* pads[2] = {pad1, pad2};
    for (unsigned port = 0; port < 2; ++port)
        for (int b = 0; b < 8; ++b)
            if (Frontend.inputState(port, RetroDeviceJoypad, 0, Buttons[b])) pads[port][b] |= 0x80;
}

const HostRecord LibretroHost = {
    .redMask = RedMask,
    .close = nullptr,
    .present = Present,
    .clearDisplay = ClearDisplay,
    .playAudio = PlayAudio,
    .pumpEvents = nullptr,
    .readKeys = nullptr,
    .readPads = ReadPads,
    .paceFrame = nullptr,
    .showMessage = ShowOnFrontend,
};

// ---- Save RAM: what the program keeps in its battery file.

void CopySaveRamOut() {
    MemoryBlockRef blocks[2];
    const int count = ConsoleSaveRam(*Core.console, blocks);
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        std::memcpy(Core.saveRam.data() + at, blocks[i].data, blocks[i].size);
        at += blocks[i].size;
    }
    Core.saveRamSeen = Core.saveRam;
}

// The frontend writes its save file's bytes into the buffer after loading
// (and may at any time between frames); they go into the board then.
void CopySaveRamIn() {
    if (Core.saveRam == Core.saveRamSeen) return;
    MemoryBlockRef blocks[2];
    const int count = ConsoleSaveRam(*Core.console, blocks);
    size_t at = 0;
    for (int i = 0; i < count; ++i) {
        std::memcpy(blocks[i].data, Core.saveRam.data() + at, blocks[i].size);
        at += blocks[i].size;
    }
    Core.saveRamSeen = Core.saveRam;
}

void SetUpSaveRam() {
    MemoryBlockRef blocks[2];
    const int count = ConsoleSaveRam(*Core.console, blocks);
    size_t size = 0;
    for (int i = 0; i < count; ++i) size += blocks[i].size;
    Core.saveRam.assign(size, 0);
    CopySaveRamOut();
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

void ReleaseGame() {
    Core.console.reset();
    Core.loaded = false;
    Core.stereo.clear();
    Core.saveRam.clear();
    Core.saveRamSeen.clear();
    ClearDisplay();
}

}  // namespace

void retro_set_environment(retro_environment_t environment) {
    Frontend.environment = environment;
    bool noGame = false;
    environment(RetroEnvironmentSetSupportNoGame, &noGame);
    retro_log_callback log{};
    Frontend.log = environment(RetroEnvironmentGetLogInterface, &log) ? log.log : nullptr;
}

void retro_set_video_refresh(retro_video_refresh_t video) { Frontend.video = video; }
void retro_set_audio_sample(retro_audio_sample_t sample) { Frontend.audioSample = sample; }
void retro_set_audio_sample_batch(retro_audio_sample_batch_t batch) { Frontend.audioBatch = batch; }
void retro_set_input_poll(retro_input_poll_t poll) { Frontend.inputPoll = poll; }
void retro_set_input_state(retro_input_state_t state) { Frontend.inputState = state; }

void retro_init(void) {}

void retro_deinit(void) {
    if (Core.loaded) ReleaseGame();
    // Give back what the buffers hold, for leak checkers watching the process.
    std::vector<int16_t>().swap(Core.stereo);
    std::vector<uint8_t>().swap(Core.saveRam);
    std::vector<uint8_t>().swap(Core.saveRamSeen);
}

unsigned retro_api_version(void) { return RetroApiVersion; }

void retro_get_system_info(retro_system_info* info) {
    *info = {};
    info->library_name = "Brisca";
    info->library_version = "0.1.0";
    info->valid_extensions = "nes|nez";
    // The image is read from its file, whose checksum tags the states.
    info->need_fullpath = true;
    info->block_extract = false;
}

void retro_get_system_av_info(retro_system_av_info* info) {
    *info = {};
    info->geometry = {Width, Height, Width, Height, 4.0f / 3.0f};
    info->timing = {FramesPerSecond, static_cast<double>(AudioSampleRate)};
}

void retro_set_controller_port_device(unsigned, unsigned) {}

void retro_reset(void) {
    if (!Core.loaded) return;
    CopySaveRamIn();
    ResetConsole(*Core.console);
}

void retro_run(void) {
    if (!Core.loaded) return;
    if (Frontend.inputPoll) Frontend.inputPoll();
    CopySaveRamIn();
    Core.stereo.clear();
    ConsoleInput input{};
    ReadPads(input.pad1, input.pad2);
    SetConsoleInput(*Core.console, input);
    RunConsoleFrame(*Core.console);
    CopySaveRamOut();
    if (Frontend.video) Frontend.video(Core.picture, Width, Height, sizeof Core.picture[0]);
    const size_t frames = Core.stereo.size() / 2;
    if (Frontend.audioBatch) {
        for (size_t done = 0; done < frames;) {
            const size_t taken = Frontend.audioBatch(Core.stereo.data() + 2 * done, frames - done);
            if (taken == 0) break;
            done += taken;
        }
    } else if (Frontend.audioSample) {
        for (size_t i = 0; i < frames; ++i) Frontend.audioSample(Core.stereo[2 * i], Core.stereo[2 * i + 1]);
    }
}

size_t retro_serialize_size(void) { return Core.loaded ? ConsoleStateSize(*Core.console) : 0; }

bool retro_serialize(void* data, size_t size) {
    if (!Core.loaded) return false;
    CopySaveRamIn();
    if (SaveConsoleState(*Core.console, static_cast<uint8_t*>(data), size, Core.imageTag)) return true;
    Log(RetroLogWarn, "no state could be made (%zu bytes offered, %zu needed)", size, ConsoleStateSize(*Core.console));
    return false;
}

bool retro_unserialize(const void* data, size_t size) {
    if (!Core.loaded) return false;
    const char* why = nullptr;
    if (!LoadConsoleState(*Core.console, static_cast<const uint8_t*>(data), size, Core.imageTag, &why)) {
        Log(RetroLogWarn, "state not loaded: %s", why ? why : "refused");
        return false;
    }
    CopySaveRamOut();
    return true;
}

void retro_cheat_reset(void) {}
void retro_cheat_set(unsigned, bool, const char*) {}

bool retro_load_game(const retro_game_info* game) {
    if (Core.loaded) ReleaseGame();
    if (!game || !game->path) {
        ShowOnFrontend("Brisca", "No image was given.");
        return false;
    }
    RetroPixelFormat format = RetroPixelFormatXrgb8888;
    if (!Frontend.environment || !Frontend.environment(RetroEnvironmentSetPixelFormat, &format)) {
        Log(RetroLogError, "the frontend cannot show XRGB8888 pictures");
        return false;
    }
    static const retro_input_descriptor Descriptors[] = {
        {0, RetroDeviceJoypad, 0, RetroPad::A, "A"},         {0, RetroDeviceJoypad, 0, RetroPad::B, "B"},
        {0, RetroDeviceJoypad, 0, RetroPad::Select, "Select"}, {0, RetroDeviceJoypad, 0, RetroPad::Start, "Start"},
        {0, RetroDeviceJoypad, 0, RetroPad::Up, "Up"},       {0, RetroDeviceJoypad, 0, RetroPad::Down, "Down"},
        {0, RetroDeviceJoypad, 0, RetroPad::Left, "Left"},   {0, RetroDeviceJoypad, 0, RetroPad::Right, "Right"},
        {1, RetroDeviceJoypad, 0, RetroPad::A, "A"},         {1, RetroDeviceJoypad, 0, RetroPad::B, "B"},
        {1, RetroDeviceJoypad, 0, RetroPad::Select, "Select"}, {1, RetroDeviceJoypad, 0, RetroPad::Start, "Start"},
        {1, RetroDeviceJoypad, 0, RetroPad::Up, "Up"},       {1, RetroDeviceJoypad, 0, RetroPad::Down, "Down"},
        {1, RetroDeviceJoypad, 0, RetroPad::Left, "Left"},   {1, RetroDeviceJoypad, 0, RetroPad::Right, "Right"},
        {0, 0, 0, 0, nullptr},
    };
    Frontend.environment(RetroEnvironmentSetInputDescriptors, const_cast<retro_input_descriptor*>(Descriptors));

    // The states' image tag: a checksum of the whole file.
    std::vector<uint8_t> file;
    if (!ReadWholeFile(game->path, file)) {
        ShowOnFrontend("ERROR", "Could not load file");
        return false;
    }
    Core.imageTag = ConsoleChecksum(file.data(), file.size());

    // Battery RAM is the frontend's: nothing is read or written beside the image.
    Core.console = MakeConsole();
    SetConsoleHost(*Core.console, &LibretroHost);
    std::string reason;
    if (!LoadImageMemory(*Core.console, file.data(), file.size(), &reason)) {
        Log(RetroLogError, "%s: %s", game->path, reason.c_str());
        Core.console.reset();
        return false;
    }
    if (!ConsoleBoardSupported(*Core.console)) {
        char text[160];
        std::snprintf(text, sizeof text, "Mapper %d is not supported; the game runs without its board's registers.",
                      ConsoleMapper(*Core.console));
        ShowOnFrontend("Brisca", text);
    }
    SetUpSaveRam();
    Core.loaded = true;
    return true;
}

bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

void retro_unload_game(void) {
    if (Core.loaded) ReleaseGame();
}

unsigned retro_get_region(void) { return RetroRegionNtsc; }

void* retro_get_memory_data(unsigned id) {
    if (!Core.loaded) return nullptr;
    if (id == RetroMemorySaveRam) return Core.saveRam.empty() ? nullptr : Core.saveRam.data();
    if (id == RetroMemorySystemRam) return ConsoleRam(*Core.console);
    return nullptr;
}

size_t retro_get_memory_size(unsigned id) {
    if (!Core.loaded) return 0;
    if (id == RetroMemorySaveRam) return Core.saveRam.size();
    if (id == RetroMemorySystemRam) return 0x800;
    return 0;
}
