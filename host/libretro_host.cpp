// The libretro backend: the program's core as a libretro core. The frontend
// owns the frame loop; each retro_run is one frame, its picture, sound and
// pads going through the frontend's callbacks. Nothing here reads the
// keyboard, opens a window or a sound device, or writes a file: battery RAM
// is handed to the frontend as its save RAM, and states live in memory.
// No exception leaves an entry point: each runs its body through Guarded.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <exception>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/libretro_api.h"
#include "host/libretro_memory.h"
#include "host/libretro_options.h"

namespace {

constexpr unsigned Width = PictureWidth;
constexpr unsigned CropLines = (PictureLines - PictureHeight) / 2;
constexpr double FramesPerSecond = FrameRateTimes10000 / 10000.0;

struct FrontendRecord {
    retro_environment_t environment;
    retro_video_refresh_t video;
    retro_audio_sample_t audioSample;
    retro_audio_sample_batch_t audioBatch;
    retro_input_poll_t inputPoll;
    retro_input_state_t inputState;
    retro_log_printf_t log;
    bool bitmasks;  // one input_state call a port gives all its buttons
    bool unplugged[2];  // the port set to "None": no button held
};

FrontendRecord Frontend;

struct CoreRecord {
    ConsolePtr console;
    bool loaded;
    uint32_t imageTag;  // checksum of the image: states name their game by it
    CoreOptions options;
    unsigned turboFrames[2];              // frames each port's turbo buttons have been held
    RetroPixelFormat format;              // the frontend's: 5-6-5, else XRGB8888
    const uint16_t* presented;            // the console's converted frame, and its pitch in pixels
    int presentedPitch;
    uint16_t picture16[PictureLines][Width];  // frames made from the kept line sources
    uint32_t picture32[PictureLines][Width];
    std::vector<int16_t> stereo;          // this frame's sound, left and right
    // The save RAM as the frontend sees it: one buffer, copied to and from
    // the board's battery blocks around every frame.
    std::vector<uint8_t> saveRam;
    std::vector<uint8_t> saveRamSeen;  // what it held after the last copy out
    LibretroMemoryMap memoryMap;
    // The frontend's cheats by index: the text and whether it is on.
    std::map<unsigned, std::pair<std::string, bool>> cheats;
    PaletteChoice palette;  // the one applied to the console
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

// The body of an entry point; an exception (out of memory, a library's
// refusal) is logged and the entry returns `failed`.
template <typename Result, typename Body>
Result Guarded(const char* entry, Result failed, Body body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        Log(RetroLogError, "%s: %s", entry, e.what());
    } catch (...) {
        Log(RetroLogError, "%s: an unexpected failure", entry);
    }
    return failed;
}

template <typename Body>
void GuardedVoid(const char* entry, Body body) noexcept {
    Guarded(entry, 0, [&] {
        body();
        return 0;
    });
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

// ---- The host record: the picture, sound and messages.

// 5-6-5 colours, as the headless program uses: the frontend takes them as
// they are, and they expand to the program's screenshot.
uint32_t RedMask() { return 0xF800; }

// The console's own converted frame, handed over as it stands.
void Present(const uint16_t* picture, int pitch) {
    Core.presented = picture;
    Core.presentedPitch = pitch;
}

// Mono becomes the same sample on both sides.
void PlayAudio(const int16_t* samples, int count) {
    const size_t at = Core.stereo.size();
    Core.stereo.resize(at + 2 * static_cast<size_t>(count));
    int16_t* out = Core.stereo.data() + at;
    for (int i = 0; i < count; ++i) out[2 * i] = out[2 * i + 1] = samples[i];
}

const HostRecord LibretroHost = {
    .redMask = RedMask,
    .present = Present,
    .playAudio = PlayAudio,
    .showMessage = ShowOnFrontend,
};

// ---- The picture.

// The console converts the 224 shown lines itself; the kept line sources
// give the rest: all 240 lines, or XRGB8888 for a frontend without 5-6-5.
bool ConsoleConverts() { return Core.options.crop && Core.format == RetroPixelFormatRgb565; }

void ChoosePicturePath() { SetPictureLinesKept(*Core.console, !ConsoleConverts()); }

// Full-scale components stay full scale: the top bits repeat into the low
// ones, as in the screenshot.
inline uint32_t Expand5(uint32_t c) { return (c << 3) | (c >> 2); }
inline uint32_t Expand6(uint32_t c) { return (c << 2) | (c >> 4); }

inline uint16_t AsPixel(uint16_t colour, uint16_t*) { return colour; }
inline uint32_t AsPixel(uint16_t p, uint32_t*) {
    return Expand5(p >> 11 & 31) << 16 | Expand6(p >> 5 & 63) << 8 | Expand5(p & 31);
}

// Each shown line from its palette entries through its 32 colours; lines
// drawn with the same palette and mask share one table.
template <typename Pixel>
void ConvertLines(Pixel (*picture)[Width]) {
    const Console& c = *Core.console;
    const unsigned first = Core.options.crop ? CropLines : 0;
    const unsigned lines = ShownLines(Core.options);
    uint8_t lastPalette[32];
    int lastMask = -1;
    Pixel table[32];
    for (unsigned y = 0; y < lines; ++y) {
        const PictureLine line = ConsolePictureLine(c, static_cast<int>(first + y));
        Pixel* out = picture[y];
        if (!line.drawn || !line.pixels) {
            std::memset(out, 0, Width * sizeof out[0]);
            continue;
        }
        if (line.mask != lastMask || std::memcmp(line.palette, lastPalette, sizeof lastPalette) != 0) {
            uint16_t colours[32];
            ConsoleLineColours(c, line.palette, line.mask, colours);
            for (int i = 0; i < 32; ++i) table[i] = AsPixel(colours[i], out);
            std::memcpy(lastPalette, line.palette, sizeof lastPalette);
            lastMask = line.mask;
        }
        for (unsigned x = 0; x < Width; ++x) out[x] = table[line.pixels[x] & 31];
    }
}

void ShowPicture() {
    if (!Frontend.video) return;
    const unsigned lines = ShownLines(Core.options);
    if (ConsoleConverts()) {
        if (Core.presented)
            Frontend.video(Core.presented, Width, lines, static_cast<size_t>(Core.presentedPitch) * 2);
        else
            Frontend.video(nullptr, Width, lines, 0);  // nothing drawn: the frontend shows the last frame again
    } else if (Core.format == RetroPixelFormatRgb565) {
        ConvertLines(Core.picture16);
        Frontend.video(Core.picture16, Width, lines, sizeof Core.picture16[0]);
    } else {
        ConvertLines(Core.picture32);
        Frontend.video(Core.picture32, Width, lines, sizeof Core.picture32[0]);
    }
}

// ---- Input.

// The RetroPad's buttons in the console's order (PadButton), then the turbo
// buttons for A and B and controller 2's microphone.
constexpr unsigned PadIds[8] = {RetroPad::A,  RetroPad::B,    RetroPad::Select, RetroPad::Start,
                                RetroPad::Up, RetroPad::Down, RetroPad::Left,   RetroPad::Right};
constexpr unsigned TurboA = RetroPad::X, TurboB = RetroPad::Y;
constexpr unsigned Microphone = RetroPad::L3;  // on port 2

uint32_t PortButtons(unsigned port) {
    if (!Frontend.inputState || Frontend.unplugged[port]) return 0;
    if (Frontend.bitmasks)
        return static_cast<uint16_t>(Frontend.inputState(port, RetroDeviceJoypad, 0, RetroPad::Mask));
    uint32_t bits = 0;
    for (unsigned id : {PadIds[0], PadIds[1], PadIds[2], PadIds[3], PadIds[4], PadIds[5], PadIds[6], PadIds[7],
                        TurboA, TurboB, Microphone})
        if (Frontend.inputState(port, RetroDeviceJoypad, 0, id)) bits |= 1u << id;
    return bits;
}

void ReadInput(ConsoleInput& input) {
    uint8_t* pads[2] = {input.pad1, input.pad2};
    for (unsigned port = 0; port < 2; ++port) {
        const uint32_t bits = PortButtons(port);
        for (int b = 0; b < 8; ++b)
            if (bits >> PadIds[b] & 1) pads[port][b] = 0x80;
        // Turbo: pressed for the period, released for as long, from the
        // first frame held.
        const bool turbo = bits & (1u << TurboA | 1u << TurboB);
        unsigned& held = Core.turboFrames[port];
        held = turbo ? held + 1 : 0;
        const bool pressed = turbo && ((held - 1) / static_cast<unsigned>(Core.options.turboPeriod)) % 2 == 0;
        if (pressed && (bits >> TurboA & 1)) pads[port][PadA] = 0x80;
        if (pressed && (bits >> TurboB & 1)) pads[port][PadB] = 0x80;
        if (port == 1 && (bits >> Microphone & 1)) input.keys[ScanCode::M] = 0x80;
    }
}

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

void ReleaseGame() {
    Core.console.reset();
    Core.loaded = false;
    Core.stereo.clear();
    Core.saveRam.clear();
    Core.saveRamSeen.clear();
    Core.memoryMap = {};
    Core.presented = nullptr;
}

// The frontend's cheats that are on, through the program's decoder; a
// frontend's entry may hold several codes joined by '+'. A code that does
// not decode is logged and left out.
void ApplyCheats() {
    if (!Core.console) return;
    std::vector<CheatCode> codes;
    for (const auto& [index, cheat] : Core.cheats) {
        if (!cheat.second) continue;
        std::string text = cheat.first;
        for (size_t from = 0; from <= text.size();) {
            size_t to = text.find('+', from);
            if (to == std::string::npos) to = text.size();
            const std::string one = text.substr(from, to - from);
            CheatCode code;
            std::string why;
            if (!one.empty() && one.find_first_not_of(" \t") != std::string::npos) {
                if (ParseCheatCode(one, code, why))
                    codes.push_back(code);
                else
                    Log(RetroLogWarn, "cheat %u not applied: %s", index, why.c_str());
            }
            from = to + 1;
        }
    }
    std::string why;
    if (!SetConsoleCheats(*Core.console, codes, &why)) Log(RetroLogWarn, "cheats not applied: %s", why.c_str());
}

// ---- Palettes.

// The built-in colours as 8-bit RGB: the console's own table under a plain
// mask, its 16-bit colours widened.
void BuiltInPalette(uint8_t rgb[64 * 3]) {
    Console& c = *Core.console;
    SetConsolePalette(c, nullptr, 0);
    for (int half = 0; half < 2; ++half) {
        uint8_t entries[32];
        for (int i = 0; i < 32; ++i) entries[i] = static_cast<uint8_t>(32 * half + i);
        uint16_t colours[32];
        ConsoleLineColours(c, entries, 0x08, colours);  // the background on: entry 0 is no backdrop
        for (int i = 0; i < 32; ++i) HostColourRgb(c, colours[i], rgb + 3 * (32 * half + i));
    }
}

// The chosen palette into the console: the built-in one, two made from it,
// or "brisca.pal" (64 or 512 RGB triples) from the frontend's system folder.
void ApplyPalette() {
    Console& c = *Core.console;
    const PaletteChoice wanted = Core.options.palette;
    Core.palette = wanted;
    if (wanted == PaletteChoice::Custom) {
        const char* folder = nullptr;
        if (Frontend.environment(RetroEnvironmentGetSystemDirectory, &folder) && folder && *folder) {
            const std::string path = std::string(folder) + "/brisca.pal";
            std::vector<uint8_t> bytes;
            std::string why;
            if (ReadImageFileBytes(c, path, &bytes, &why) && (bytes.size() == 64 * 3 || bytes.size() == 512 * 3) &&
                SetConsolePalette(c, bytes.data(), bytes.size() / 3))
                return;
            Log(RetroLogWarn, "%s: not a palette of 64 or 512 RGB triples%s%s; the built-in colours stay", path.c_str(),
                why.empty() ? "" : ": ", why.c_str());
        } else {
            Log(RetroLogWarn, "no system folder for brisca.pal; the built-in colours stay");
        }
        SetConsolePalette(c, nullptr, 0);
        return;
    }
    if (wanted == PaletteChoice::Default) {
        SetConsolePalette(c, nullptr, 0);
        return;
    }
    uint8_t rgb[64 * 3];
    BuiltInPalette(rgb);
    for (int i = 0; i < 64; ++i) {
        uint8_t* p = rgb + 3 * i;
        // Rec. 601 luma; "soft" keeps a third of the colour.
        const int luma = (299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000;
        for (int k = 0; k < 3; ++k)
            p[k] = static_cast<uint8_t>(wanted == PaletteChoice::Grey ? luma : luma + (p[k] - luma) / 3);
    }
    SetConsolePalette(c, rgb, 64);
}

// ---- Frontend set-up.

retro_game_geometry Geometry() {
    return {Width, ShownLines(Core.options), Width, PictureLines, AspectRatio(Core.options)};
}

// Options read now; a new shape of picture is told to the frontend.
void ApplyOptions() {
    const CoreOptions before = Core.options;
    Core.options = ReadCoreOptions(Frontend.environment);
    if (Core.loaded) ChoosePicturePath();
    if (Core.loaded && Core.options.palette != Core.palette) ApplyPalette();
    if (Core.loaded && (Core.options.crop != before.crop || Core.options.aspect != before.aspect)) {
        retro_game_geometry geometry = Geometry();
        Frontend.environment(RetroEnvironmentSetGeometry, &geometry);
    }
}

void DescribeInput() {
    static const retro_input_descriptor Descriptors[] = {
#define PORT(p)                                                                                                  \
    {p, RetroDeviceJoypad, 0, RetroPad::A, "A"}, {p, RetroDeviceJoypad, 0, RetroPad::B, "B"},                    \
        {p, RetroDeviceJoypad, 0, RetroPad::X, "Turbo A"}, {p, RetroDeviceJoypad, 0, RetroPad::Y, "Turbo B"},    \
        {p, RetroDeviceJoypad, 0, RetroPad::Select, "Select"}, {p, RetroDeviceJoypad, 0, RetroPad::Start, "Start"}, \
        {p, RetroDeviceJoypad, 0, RetroPad::Up, "Up"}, {p, RetroDeviceJoypad, 0, RetroPad::Down, "Down"},        \
        {p, RetroDeviceJoypad, 0, RetroPad::Left, "Left"}, {p, RetroDeviceJoypad, 0, RetroPad::Right, "Right"}
        PORT(0),
        PORT(1),
#undef PORT
        {1, RetroDeviceJoypad, 0, Microphone, "Microphone"},
        {0, 0, 0, 0, nullptr},
    };
    Frontend.environment(RetroEnvironmentSetInputDescriptors, const_cast<retro_input_descriptor*>(Descriptors));
}

// The image's bytes: those the frontend read, else the file at the path.
bool ImageBytes(const retro_game_info& game, std::vector<uint8_t>& bytes) {
    if (game.data && game.size > 0) {
        const auto* data = static_cast<const uint8_t*>(game.data);
        bytes.assign(data, data + game.size);
        return true;
    }
    if (!game.path || !*game.path) {
        ShowOnFrontend("Brisca", "No image was given.");
        return false;
    }
    std::string reason;
    if (!ReadImageFileBytes(*Core.console, game.path, &bytes, &reason)) {
        Log(RetroLogError, "%s: %s", game.path, reason.c_str());
        ShowOnFrontend("ERROR", "Could not load file");
        return false;
    }
    return true;
}

bool LoadGame(const retro_game_info* game) {
    if (Core.loaded) ReleaseGame();
    if (!game) {
        ShowOnFrontend("Brisca", "No image was given.");
        return false;
    }
    if (!Frontend.environment) return false;
    Core.format = RetroPixelFormatRgb565;
    if (!Frontend.environment(RetroEnvironmentSetPixelFormat, &Core.format)) {
        Core.format = RetroPixelFormatXrgb8888;
        if (!Frontend.environment(RetroEnvironmentSetPixelFormat, &Core.format)) {
            Log(RetroLogError, "the frontend shows neither 5-6-5 nor XRGB8888 pictures");
            return false;
        }
    }
    DescribeInput();
    Frontend.bitmasks = Frontend.environment(RetroEnvironmentGetInputBitmasks, nullptr);
    Core.console = MakeConsole();
    SetConsoleHost(*Core.console, &LibretroHost);
    SetPlainLoops(*Core.console, false);
    std::vector<uint8_t> bytes;
    if (!ImageBytes(*game, bytes)) {
        Core.console.reset();
        return false;
    }
    // Battery RAM is the frontend's: nothing is read or written beside the image.
    std::string reason;
    if (!LoadImageMemory(*Core.console, bytes.data(), bytes.size(), &reason)) {
        Log(RetroLogError, "%s: %s", game->path ? game->path : "the image", reason.c_str());
        Core.console.reset();
        return false;
    }
    Core.imageTag = ConsoleChecksum(bytes.data(), bytes.size());
    if (!ConsoleBoardSupported(*Core.console)) {
        char text[160];
        std::snprintf(text, sizeof text, "Mapper %d is not supported; the game runs without its board's registers.",
                      ConsoleMapper(*Core.console));
        ShowOnFrontend("Brisca", text);
    }
    SetUpSaveRam();
    Core.stereo.reserve(4 * MaxSamplesPerFrame);
    Core.turboFrames[0] = Core.turboFrames[1] = 0;
    Core.memoryMap = MakeLibretroMemoryMap(*Core.console);
    retro_memory_map map{Core.memoryMap.descriptors, Core.memoryMap.count};
    Frontend.environment(RetroEnvironmentSetMemoryMaps, &map);
    // States hold the machine's numbers in the host's byte order; their
    // size is fixed for the game and they load at any time.
    uint64_t quirks = RetroSerializationQuirkEndianDependent;
    Frontend.environment(RetroEnvironmentSetSerializationQuirks, &quirks);
    bool achievements = true;
    Frontend.environment(RetroEnvironmentSetSupportAchievements, &achievements);
    Core.options = ReadCoreOptions(Frontend.environment);
    ChoosePicturePath();
    Core.palette = PaletteChoice::Default;
    ApplyPalette();
    Core.loaded = true;
    ApplyCheats();
    return true;
}

void RunFrame() {
    if (!Core.loaded) return;
    if (CoreOptionsUpdated(Frontend.environment)) ApplyOptions();
    if (Frontend.inputPoll) Frontend.inputPoll();
    CopySaveRamIn();
    Core.stereo.clear();
    ConsoleInput input{};
    ReadInput(input);
    SetConsoleInput(*Core.console, input);
    Core.presented = nullptr;
    RunConsoleFrame(*Core.console, FrameOptions{.convert = ConsoleConverts()});
    CopySaveRamOut();
    ShowPicture();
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

}  // namespace

void retro_set_environment(retro_environment_t environment) {
    GuardedVoid("retro_set_environment", [&] {
        Frontend.environment = environment;
        if (!environment) return;
        bool noGame = false;
        environment(RetroEnvironmentSetSupportNoGame, &noGame);
        retro_log_callback log{};
        Frontend.log = environment(RetroEnvironmentGetLogInterface, &log) ? log.log : nullptr;
        AnnounceCoreOptions(environment);
        static const retro_controller_description Pads[] = {
            {"Controller", RetroDeviceJoypad},
            {"None", RetroDeviceNone},
        };
        static const retro_controller_info Ports[] = {{Pads, 2}, {Pads, 2}, {nullptr, 0}};
        environment(RetroEnvironmentSetControllerInfo, const_cast<retro_controller_info*>(Ports));
    });
}

void retro_set_video_refresh(retro_video_refresh_t video) { Frontend.video = video; }
void retro_set_audio_sample(retro_audio_sample_t sample) { Frontend.audioSample = sample; }
void retro_set_audio_sample_batch(retro_audio_sample_batch_t batch) { Frontend.audioBatch = batch; }
void retro_set_input_poll(retro_input_poll_t poll) { Frontend.inputPoll = poll; }
void retro_set_input_state(retro_input_state_t state) { Frontend.inputState = state; }

void retro_init(void) {}

void retro_deinit(void) {
    GuardedVoid("retro_deinit", [] {
        if (Core.loaded) ReleaseGame();
        // Give back what the buffers hold, for leak checkers watching the process.
        std::vector<int16_t>().swap(Core.stereo);
        std::vector<uint8_t>().swap(Core.saveRam);
        std::vector<uint8_t>().swap(Core.saveRamSeen);
    });
}

unsigned retro_api_version(void) { return RetroApiVersion; }

void retro_get_system_info(retro_system_info* info) {
    if (!info) return;
    *info = {};
    info->library_name = "Brisca";
    info->library_version = "0.1.0";
    info->valid_extensions = "nes|nez";
    // The image comes from the frontend's memory; its path only names it.
    info->need_fullpath = false;
    info->block_extract = false;
}

void retro_get_system_av_info(retro_system_av_info* info) {
    if (!info) return;
    *info = {};
    info->geometry = Geometry();
    info->timing = {FramesPerSecond, static_cast<double>(AudioSampleRate)};
}

// Ports 1 and 2 always hold a controller to the console: "None" is one
// with no button held.
void retro_set_controller_port_device(unsigned port, unsigned device) {
    if (port < 2) Frontend.unplugged[port] = device == RetroDeviceNone;
}

void retro_reset(void) {
    GuardedVoid("retro_reset", [] {
        if (!Core.loaded) return;
        CopySaveRamIn();
        ResetConsole(*Core.console);
    });
}

void retro_run(void) { GuardedVoid("retro_run", RunFrame); }

size_t retro_serialize_size(void) {
    return Guarded("retro_serialize_size", size_t{0},
                   [] { return Core.loaded ? ConsoleStateSize(*Core.console) : size_t{0}; });
}

bool retro_serialize(void* data, size_t size) {
    return Guarded("retro_serialize", false, [&] {
        if (!Core.loaded || !data) return false;
        CopySaveRamIn();
        if (SaveConsoleState(*Core.console, static_cast<uint8_t*>(data), size, Core.imageTag)) return true;
        Log(RetroLogWarn, "no state could be made (%zu bytes offered, %zu needed)", size,
            ConsoleStateSize(*Core.console));
        return false;
    });
}

bool retro_unserialize(const void* data, size_t size) {
    return Guarded("retro_unserialize", false, [&] {
        if (!Core.loaded) return false;
        const char* why = nullptr;
        if (!data || !LoadConsoleState(*Core.console, static_cast<const uint8_t*>(data), size, Core.imageTag, &why)) {
            Log(RetroLogWarn, "state not loaded: %s", why ? why : "refused");
            return false;
        }
        CopySaveRamOut();
        return true;
    });
}

void retro_cheat_reset(void) {
    GuardedVoid("retro_cheat_reset", [] {
        Core.cheats.clear();
        ApplyCheats();
    });
}

void retro_cheat_set(unsigned index, bool enabled, const char* code) {
    GuardedVoid("retro_cheat_set", [&] {
        Core.cheats[index] = {code ? code : "", enabled};
        ApplyCheats();
    });
}

bool retro_load_game(const retro_game_info* game) {
    const bool loaded = Guarded("retro_load_game", false, [&] { return LoadGame(game); });
    if (!loaded && Core.console) GuardedVoid("retro_load_game", ReleaseGame);
    return loaded;
}

bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

void retro_unload_game(void) {
    GuardedVoid("retro_unload_game", [] {
        if (Core.loaded) ReleaseGame();
    });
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
