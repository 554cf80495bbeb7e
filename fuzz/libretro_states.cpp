// Fuzz entry for the libretro core as a frontend drives it: the built
// brisca_libretro.so is loaded with dlopen, and one input picks one of a few
// test cartridges, which is loaded through retro_load_game and run for two
// frames. Then a state goes to retro_unserialize: the input's bytes, or a
// real state of the cartridge with (offset, byte) changes and its checksum
// sealed anew, so that it reaches the sections. Two frames run, then the
// input's game data goes to retro_load_game_special, and two frames run
// again. A refused state must leave the machine as it was: the entry
// compares retro_serialize before and after and aborts on a difference, so
// that the fuzzer reports it.
//
// An input: the cartridge (modulo the count), a flags byte (bit 0: the
// rest is a change list, not a state; bits 1-2: how many game records the
// special load gets), the special game type, the length of the special data
// (16 bits, little-endian), that data, then the state or the change list.
//
// The seeds (fuzz/seeds.h) are real retro_serialize states of the carts
// after two frames, each as it is and as an empty change list with the
// cartridge's own image as special data.
#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz/patched_state.h"
#include "fuzz/scratch_dir.h"
#include "fuzz/seeds.h"
#include "host/libretro_api.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Boards with IRQ counters, sound chips, battery RAM, chip RAM and pattern
// ROM among the test cartridges.
constexpr const char* CartNames[] = {
    "mmc3_irq.nes",      "mmc5_irq_line.nes", "namco_irq.nes",    "vrc_6_irq.nes",
    "vrc_7_irq.nes",     "sunsoft_fme7_irq.nes", "save_battery.nes", "picture_sprite.nes",
};

constexpr int FramesAround = 2;
constexpr size_t HeaderSize = 5;

struct CoreEntries {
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
    ENTRY(retro_run);
    ENTRY(retro_serialize_size);
    ENTRY(retro_serialize);
    ENTRY(retro_unserialize);
    ENTRY(retro_load_game);
    ENTRY(retro_load_game_special);
    ENTRY(retro_unload_game);
#undef ENTRY
};

// The frontend's side: pictures and sound are dropped, no button is held,
// and the core's log lines go nowhere (refusals come by the thousand).
void Quiet(RetroLogLevel, const char*, ...) {}

bool Environment(unsigned cmd, void* data) {
    switch (cmd) {
        case RetroEnvironmentSetPixelFormat:
            return *static_cast<const int*>(data) == RetroPixelFormatXrgb8888;
        case RetroEnvironmentGetLogInterface:
            static_cast<retro_log_callback*>(data)->log = Quiet;
            return true;
        case RetroEnvironmentSetMessage:
        case RetroEnvironmentSetSupportNoGame:
        case RetroEnvironmentSetInputDescriptors:
            return true;
        default:
            return false;
    }
}

void Video(const void*, unsigned, unsigned, size_t) {}
void AudioSample(int16_t, int16_t) {}
size_t AudioBatch(const int16_t*, size_t frames) { return frames; }
void InputPoll() {}
int16_t InputState(unsigned, unsigned, unsigned, unsigned) { return 0; }

// Opened once for the process; the process ends on a core that is missing.
const CoreEntries& Core() {
    static const CoreEntries core = [] {
        CoreEntries c;
        c.handle = dlopen(BRISCA_LIBRETRO_CORE, RTLD_NOW | RTLD_LOCAL);
        if (!c.handle) {
            dprintf(2, "brisca-fuzz-libretro: %s\n", dlerror());
            std::exit(1);
        }
        bool all = true;
#define LOOK(name)                                                    \
    c.name = reinterpret_cast<decltype(c.name)>(dlsym(c.handle, #name)); \
    all = all && c.name
        LOOK(retro_set_environment);
        LOOK(retro_set_video_refresh);
        LOOK(retro_set_audio_sample);
        LOOK(retro_set_audio_sample_batch);
        LOOK(retro_set_input_poll);
        LOOK(retro_set_input_state);
        LOOK(retro_init);
        LOOK(retro_deinit);
        LOOK(retro_run);
        LOOK(retro_serialize_size);
        LOOK(retro_serialize);
        LOOK(retro_unserialize);
        LOOK(retro_load_game);
        LOOK(retro_load_game_special);
        LOOK(retro_unload_game);
#undef LOOK
        if (!all) {
            dprintf(2, "brisca-fuzz-libretro: the core lacks an entry point\n");
            std::exit(1);
        }
        c.retro_set_environment(Environment);
        c.retro_set_video_refresh(Video);
        c.retro_set_audio_sample(AudioSample);
        c.retro_set_audio_sample_batch(AudioBatch);
        c.retro_set_input_poll(InputPoll);
        c.retro_set_input_state(InputState);
        c.retro_init();
        // The game and the buffers go back before the leak check at exit.
        std::atexit([] {
            Core().retro_unload_game();
            Core().retro_deinit();
        });
        return c;
    }();
    return core;
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Cart {
    std::string path;
    Bytes image;
};

// The carts of this build that are there.
const std::vector<Cart>& Carts() {
    static const std::vector<Cart> carts = [] {
        std::vector<Cart> found;
        for (const char* name : CartNames) {
            const fs::path path = fs::path(BRISCA_CART_DIR) / name;
            std::error_code ec;
            if (fs::is_regular_file(path, ec)) found.push_back({path.string(), ReadBytes(path)});
        }
        return found;
    }();
    return carts;
}

bool LoadCart(const Cart& cart) {
    const retro_game_info game{cart.path.c_str(), nullptr, 0, nullptr};
    return Core().retro_load_game(&game);
}

void RunFrames(int count) {
    for (int i = 0; i < count; ++i) Core().retro_run();
}

Bytes Serialize() {
    Bytes state(Core().retro_serialize_size());
    if (!state.empty() && !Core().retro_serialize(state.data(), state.size())) state.clear();
    return state;
}

// A real state of each cart after two frames, made once.
const Bytes& ValidState(size_t cart) {
    static std::vector<Bytes> states(Carts().size());
    Bytes& state = states[cart];
    if (state.empty()) {
        if (!LoadCart(Carts()[cart])) std::abort();
        RunFrames(FramesAround);
        state = Serialize();
        if (state.empty()) std::abort();
    }
    return state;
}


using fuzz::ScratchDir;

// The special load's game records: each names a file holding the data and
// hands the data itself too.
bool LoadSpecial(unsigned type, unsigned records, const uint8_t* data, size_t size) {
    static const std::string path = (ScratchDir() / "special.nes").string();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    retro_game_info games[3];
    for (unsigned i = 0; i < records; ++i) games[i] = {path.c_str(), size ? data : nullptr, size, nullptr};
    return Core().retro_load_game_special(type, records ? games : nullptr, records);
}

void MadeSeeds(std::vector<fuzz::Input>& seeds) {
    for (size_t cart = 0; cart < Carts().size(); ++cart) {
        const Bytes& state = ValidState(cart);
        const Bytes& image = Carts()[cart].image;
        fuzz::Input raw = {static_cast<uint8_t>(cart), 0, 0, 0, 0};
        raw.insert(raw.end(), state.begin(), state.end());
        seeds.push_back(std::move(raw));
        const size_t special = std::min<size_t>(image.size(), 0xFFFF);
        fuzz::Input patched = {static_cast<uint8_t>(cart), 1 | 1 << 1, 0, static_cast<uint8_t>(special),
                               static_cast<uint8_t>(special >> 8)};
        patched.insert(patched.end(), image.begin(), image.begin() + static_cast<std::ptrdiff_t>(special));
        seeds.push_back(std::move(patched));
    }
}

}  // namespace

const fuzz::SeedSet fuzz::TargetSeeds = {".bin", nullptr, MadeSeeds};

// libFuzzer calls this before the first input: the core's coverage counters
// are then in place from the start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Core();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HeaderSize || Carts().empty()) return 0;
    const size_t cart = data[0] % Carts().size();
    const bool patched = data[1] & 1;
    const unsigned records = data[1] >> 1 & 3;
    const unsigned specialType = data[2];
    const size_t specialSize = std::min<size_t>(data[3] | data[4] << 8, size - HeaderSize);
    const uint8_t* special = data + HeaderSize;
    const uint8_t* rest = special + specialSize;
    const size_t restSize = size - HeaderSize - specialSize;
    const Bytes& valid = ValidState(cart);

    if (!LoadCart(Carts()[cart])) return 0;
    RunFrames(FramesAround);
    const Bytes state = patched ? PatchedStateBytes(valid, rest, restSize) : Bytes(rest, rest + restSize);
    const Bytes before = Serialize();
    if (!Core().retro_unserialize(state.data(), state.size()) && Serialize() != before) {
        // On fd 2 itself: the plain driver sends the C library's stderr nowhere.
        dprintf(2, "brisca-fuzz-libretro: a refused state changed the machine\n");
        std::abort();
    }
    RunFrames(FramesAround);
    LoadSpecial(specialType, records, special, specialSize);
    RunFrames(FramesAround);
    Serialize();
    return 0;
}
