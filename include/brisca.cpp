// libbrisca: the C interface of include/brisca.h over the console's face.
// Each brisca_console holds its console, the image's tag its states carry,
// the last frame's sound (collected by an audio sink) and, while frames that
// do not draw run on, a copy of the last drawn picture. Nothing here prints:
// failures are said through brisca_error and the open calls' error text.
// The calls leave the library; everything else stays hidden in it.
#pragma GCC visibility push(default)
#include "include/brisca.h"
#pragma GCC visibility pop

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "sound/audio_sink.h"

struct KeptLine {
    uint8_t pixels[BRISCA_WIDTH];
    uint8_t palette[32];
    uint8_t mask;
    bool drawn;
};

struct brisca_console {
    ConsolePtr console = MakeConsole();
    uint32_t tag = 0;  // the image's checksum: a state loads only into the image it was taken from
    std::string error;
    int16_t samples[2 * BRISCA_MAX_SAMPLES];
    int sampleCount = 0;
    bool kept = false;  // the picture is the copy below, not the line buffer
    KeptLine keptLines[BRISCA_HEIGHT];
    std::vector<uint8_t> scratch;  // a state, for the hash
};

namespace {

static_assert(BRISCA_WIDTH == PictureWidth && BRISCA_HEIGHT == PictureLines);
static_assert(BRISCA_SAMPLE_RATE == AudioSampleRate && BRISCA_MAX_SAMPLES == MaxSamplesPerFrame);

// The console's messages to the user are the caller's to ask for
// (brisca_error): none goes to stderr.
void QuietMessage(const char*, const char*) {}

// Messages only: pictures and sound stay in the console.
const HostRecord LibraryHost = {.showMessage = QuietMessage};

void CollectAudio(void* context, const int16_t* samples, int count) {
    brisca_console& c = *static_cast<brisca_console*>(context);
    const int room = static_cast<int>(std::size(c.samples)) - c.sampleCount;
    const int taken = std::clamp(count, 0, room);
    std::memcpy(c.samples + c.sampleCount, samples, static_cast<size_t>(taken) * sizeof samples[0]);
    c.sampleCount += taken;
}

void WriteError(char* error, size_t size, const std::string& text) {
    if (!error || size == 0) return;
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(error, text.data(), n);
    error[n] = '\0';
}

int Fail(brisca_console* c, std::string text) {
    c->error = std::move(text);
    return -1;
}

// A console with its host and sound collector, no image yet; null when out of memory.
std::unique_ptr<brisca_console> NewConsole() {
    std::unique_ptr<brisca_console> c(new (std::nothrow) brisca_console());
    if (!c) return c;
    SetConsoleHost(*c->console, &LibraryHost);
    SetPictureLinesKept(*c->console, true);
    AddAudioSink(*c->console, CollectAudio, c.get());
    return c;
}

// Loads the image, `name: ` before a refusal's reason.
brisca_console* Open(std::unique_ptr<brisca_console> c, const uint8_t* data, size_t size, const std::string& name,
                     char* error, size_t errorSize) {
    std::string reason;
    if (!LoadImageMemory(*c->console, data, size, &reason)) {
        WriteError(error, errorSize, name + reason);
        return nullptr;
    }
    c->tag = ConsoleChecksum(data, size);
    WriteError(error, errorSize, "");
    return c.release();
}

// The picture's line as last drawn: the kept copy while it stands in.
PictureLine LineOf(const brisca_console& c, int y) {
    if (!c.kept) return ConsolePictureLine(*c.console, y);
    const KeptLine& kept = c.keptLines[y];
    PictureLine line{};
    line.pixels = kept.pixels;
    std::memcpy(line.palette, kept.palette, sizeof line.palette);
    line.mask = kept.mask;
    line.drawn = kept.drawn;
    return line;
}

// Before frames that do not draw, which fill the line buffer all the same.
void KeepPicture(brisca_console& c) {
    if (c.kept) return;
    for (int y = 0; y < BRISCA_HEIGHT; ++y) {
        const PictureLine line = ConsolePictureLine(*c.console, y);
        KeptLine& kept = c.keptLines[y];
        std::memcpy(kept.pixels, line.pixels, sizeof kept.pixels);
        std::memcpy(kept.palette, line.palette, sizeof kept.palette);
        kept.mask = line.mask;
        kept.drawn = line.drawn;
    }
    c.kept = true;
}

constexpr uint8_t MaskGrey = 0x01;
constexpr uint8_t MaskBackground = 0x08;
constexpr uint8_t Black = 0x0F;

void RunFrames(brisca_console& c, int frames, bool render, bool sound) {
    if (frames <= 0) return;
    if (render)
        c.kept = false;
    else
        KeepPicture(c);
    // The picture is read from the kept line sources: the frame surface,
    // which only a window shows, is not filled.
    const FrameOptions options{.draw = render, .sound = sound, .convert = false};
    for (int i = 0; i < frames; ++i) {
        c.sampleCount = 0;
        RunConsoleFrame(*c.console, options);
    }
}

// A 64-bit hash: four lanes of eight bytes a step, each mixed by a multiply
// (four chains the processor runs side by side), folded into one, then the
// last words one by one.
uint64_t Hash(const uint8_t* data, size_t size) {
    constexpr uint64_t K1 = 0x9E3779B97F4A7C15u, K2 = 0xBF58476D1CE4E5B9u, K3 = 0x94D049BB133111EBu;
    auto mix = [](uint64_t h, uint64_t w) { return std::rotl(h ^ (w * K2), 29) * K1; };
    uint64_t lanes[4] = {K1 ^ size, K2, K3, K1 ^ K3};
    size_t i = 0;
    for (; i + 32 <= size; i += 32)
        for (int k = 0; k < 4; ++k) {
            uint64_t w;
            std::memcpy(&w, data + i + 8 * k, sizeof w);
            lanes[k] = mix(lanes[k], w);
        }
    uint64_t h = lanes[0];
    for (int k = 1; k < 4; ++k) h = mix(h, lanes[k]);
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, data + i, sizeof w);
        h = mix(h, w);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, data + i, size - i);
    h = mix(h, tail);
    h ^= h >> 30;
    h *= K2;
    h ^= h >> 27;
    h *= K3;
    return h ^ (h >> 31);
}

size_t BatterySize(brisca_console& c, MemoryBlockRef blocks[2], int* count) {
    *count = ConsoleSaveRam(*c.console, blocks);
    size_t size = 0;
    for (int i = 0; i < *count; ++i) size += blocks[i].size;
    return size;
}

}  // namespace

extern "C" {

int brisca_version(void) {
    return BRISCA_VERSION_MAJOR * 10000 + BRISCA_VERSION_MINOR * 100 + BRISCA_VERSION_PATCH;
}

brisca_console* brisca_open_file(const char* path, char* error, size_t error_size) {
    if (!path) {
        WriteError(error, error_size, "no path given");
        return nullptr;
    }
    try {
        std::unique_ptr<brisca_console> c = NewConsole();
        if (!c) {
            WriteError(error, error_size, "out of memory");
            return nullptr;
        }
        const std::string name = std::string(path) + ": ";
        std::vector<uint8_t> bytes;
        std::string reason;
        if (!ReadImageFileBytes(*c->console, path, &bytes, &reason)) {
            WriteError(error, error_size, name + reason);
            return nullptr;
        }
        return Open(std::move(c), bytes.data(), bytes.size(), name, error, error_size);
    } catch (const std::exception& e) {
        WriteError(error, error_size, e.what());
        return nullptr;
    }
}

brisca_console* brisca_open_memory(const void* data, size_t size, char* error, size_t error_size) {
    try {
        std::unique_ptr<brisca_console> c = NewConsole();
        if (!c) {
            WriteError(error, error_size, "out of memory");
            return nullptr;
        }
        static const uint8_t Nothing = 0;
        const uint8_t* bytes = data ? static_cast<const uint8_t*>(data) : &Nothing;
        return Open(std::move(c), bytes, data ? size : 0, "", error, error_size);
    } catch (const std::exception& e) {
        WriteError(error, error_size, e.what());
        return nullptr;
    }
}

void brisca_close(brisca_console* c) { delete c; }

const char* brisca_error(const brisca_console* c) { return c ? c->error.c_str() : "no console"; }

void brisca_reset(brisca_console* c) {
    if (!c) return;
    ResetConsole(*c->console);
}

void brisca_set_buttons(brisca_console* c, uint8_t port1, uint8_t port2) {
    if (c) SetConsoleButtons(*c->console, port1, port2);
}

void brisca_run(brisca_console* c, int frames, int render, int sound) {
    if (c) RunFrames(*c, frames, render != 0, sound != 0);
}

void brisca_step(brisca_console* c, int frames, uint8_t port1, uint8_t port2, int render, int sound) {
    if (!c) return;
    SetConsoleButtons(*c->console, port1, port2);
    RunFrames(*c, frames, render != 0, sound != 0);
}

uint8_t* brisca_ram(brisca_console* c) { return c ? ConsoleRam(*c->console) : nullptr; }

const uint8_t* brisca_wram(const brisca_console* c) { return c ? ConsoleProgramRamWindow(*c->console) : nullptr; }

uint8_t brisca_peek(const brisca_console* c, uint16_t address) { return c ? PeekConsole(*c->console, address) : 0; }

void brisca_poke(brisca_console* c, uint16_t address, uint8_t value) {
    if (!c) return;
    PokeConsole(*c->console, address, value);
}

void brisca_indices(const brisca_console* c, uint8_t* out) {
    if (!c || !out) return;
    for (int y = 0; y < BRISCA_HEIGHT; ++y, out += BRISCA_WIDTH) {
        const PictureLine line = LineOf(*c, y);
        if (!line.drawn) {
            std::memset(out, Black, BRISCA_WIDTH);
            continue;
        }
        // Grey keeps a colour's row: the column becomes 0.
        const uint8_t keep = (line.mask & MaskGrey) ? 0x30 : 0x3F;
        uint8_t map[32];
        for (int i = 0; i < 32; ++i) map[i] = line.palette[i] & keep;
        if (!(line.mask & MaskBackground)) map[0] = Black;
        for (int x = 0; x < BRISCA_WIDTH; ++x) out[x] = map[line.pixels[x] & 31];
    }
}

void brisca_rgb(const brisca_console* c, uint8_t* out) {
    if (!c || !out) return;
    for (int y = 0; y < BRISCA_HEIGHT; ++y, out += 3 * BRISCA_WIDTH) PictureLineRgb(*c->console, LineOf(*c, y), out);
}

void brisca_colours(const brisca_console* c, uint8_t mask, uint8_t* out) {
    if (!c || !out) return;
    // Two palettes of 32 colour numbers each; the background on, so that
    // entry 0 is no backdrop turned black.
    for (int half = 0; half < 2; ++half) {
        uint8_t palette[32];
        for (int i = 0; i < 32; ++i) palette[i] = static_cast<uint8_t>(32 * half + i);
        uint16_t colours[32];
        ConsoleLineColours(*c->console, palette, static_cast<uint8_t>(mask | MaskBackground), colours);
        for (int i = 0; i < 32; ++i) HostColourRgb(*c->console, colours[i], out + 3 * (32 * half + i));
    }
}

int brisca_audio(const brisca_console* c, const int16_t** samples) {
    if (samples) *samples = c ? c->samples : nullptr;
    return c ? c->sampleCount : 0;
}

size_t brisca_state_size(brisca_console* c) { return c ? ConsoleStateSize(*c->console) : 0; }

int brisca_save_state(brisca_console* c, void* out, size_t size) {
    if (!c) return -1;
    // Saved first and sized only on failure: the size takes a pass of its own.
    if (out && SaveConsoleState(*c->console, static_cast<uint8_t*>(out), size, c->tag)) return 0;
    const size_t needed = ConsoleStateSize(*c->console);
    if (!out || size < needed)
        return Fail(c, "a state takes " + std::to_string(needed) + " bytes; " + std::to_string(out ? size : 0) +
                           " were given");
    return Fail(c, "no state could be made");
}

int brisca_load_state(brisca_console* c, const void* data, size_t size) {
    if (!c) return -1;
    const char* why = nullptr;
    if (!LoadConsoleState(*c->console, static_cast<const uint8_t*>(data), size, c->tag, &why))
        return Fail(c, why ? why : "the state was refused");
    return 0;
}

uint64_t brisca_state_hash(brisca_console* c) {
    if (!c) return 0;
    try {
        c->scratch.resize(ConsoleStateSize(*c->console));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (c->scratch.empty() || !SaveConsoleState(*c->console, c->scratch.data(), c->scratch.size(), c->tag)) return 0;
    return Hash(c->scratch.data(), c->scratch.size());
}

void brisca_batch_ram(brisca_console* const* consoles, int count, uint8_t* out) {
    if (!consoles || !out) return;
    for (int i = 0; i < count; ++i, out += BRISCA_RAM_SIZE) {
        if (consoles[i])
            std::memcpy(out, ConsoleRam(*consoles[i]->console), BRISCA_RAM_SIZE);
        else
            std::memset(out, 0, BRISCA_RAM_SIZE);
    }
}

void brisca_batch_rgb(brisca_console* const* consoles, int count, uint8_t* out) {
    if (!consoles || !out) return;
    constexpr size_t Frame = 3 * BRISCA_WIDTH * BRISCA_HEIGHT;
    for (int i = 0; i < count; ++i, out += Frame) {
        if (consoles[i])
            brisca_rgb(consoles[i], out);
        else
            std::memset(out, 0, Frame);
    }
}

size_t brisca_battery_size(brisca_console* c) {
    if (!c) return 0;
    MemoryBlockRef blocks[2];
    int count = 0;
    return BatterySize(*c, blocks, &count);
}

int brisca_get_battery(brisca_console* c, void* out, size_t size) {
    if (!c) return -1;
    MemoryBlockRef blocks[2];
    int count = 0;
    const size_t needed = BatterySize(*c, blocks, &count);
    if (size < needed || (needed && !out))
        return Fail(c, "the battery RAM takes " + std::to_string(needed) + " bytes; " +
                           std::to_string(out ? size : 0) + " were given");
    auto* at = static_cast<uint8_t*>(out);
    for (int i = 0; i < count; ++i) {
        std::memcpy(at, blocks[i].data, blocks[i].size);
        at += blocks[i].size;
    }
    return 0;
}

int brisca_set_battery(brisca_console* c, const void* data, size_t size) {
    if (!c) return -1;
    MemoryBlockRef blocks[2];
    int count = 0;
    const size_t needed = BatterySize(*c, blocks, &count);
    if (size != needed || (needed && !data))
        return Fail(c, "the battery RAM takes " + std::to_string(needed) + " bytes; " +
                           std::to_string(data ? size : 0) + " were given");
    const auto* at = static_cast<const uint8_t*>(data);
    for (int i = 0; i < count; ++i) {
        std::memcpy(blocks[i].data, at, blocks[i].size);
        at += blocks[i].size;
    }
    return 0;
}

}  // extern "C"
