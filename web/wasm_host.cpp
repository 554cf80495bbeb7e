// The browser's way into the console: a small C interface over the face for
// the page's script (web/brisca.js). Each handle holds its console, the
// image's tag its states carry, the last frame's sound (collected by an audio
// sink), the shown picture as RGBA and the last error's text. Nothing here
// touches a file: images, battery RAM and states come and go through memory.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "sound/audio_sink.h"

namespace {

// The shown picture: lines 8-231 of the 240 the console draws.
constexpr int FirstShownLine = (PictureLines - PictureHeight) / 2;

struct WebConsole {
    ConsolePtr console = MakeConsole();
    uint32_t tag = 0;  // the image's CRC-32: a state loads only into the image it was taken from
    std::string error;
    int16_t samples[2 * MaxSamplesPerFrame];
    int sampleCount = 0;
    uint32_t picture[PictureWidth * PictureHeight];  // RGBA bytes in memory order
    std::vector<uint8_t> buffer;                       // a state or the battery RAM on its way out
};

// The console's messages are the page's to show (bw_error): none goes to stderr.
void QuietMessage(const char*, const char*) {}
const HostRecord WebHost = {.showMessage = QuietMessage};

void CollectAudio(void* context, const int16_t* samples, int count) {
    WebConsole& w = *static_cast<WebConsole*>(context);
    const int room = static_cast<int>(std::size(w.samples)) - w.sampleCount;
    const int taken = std::clamp(count, 0, room);
    std::memcpy(w.samples + w.sampleCount, samples, static_cast<size_t>(taken) * sizeof samples[0]);
    w.sampleCount += taken;
}

// The shown lines in RGBA, as the program's screenshots show them: each
// line's 32 colours looked up once, then one table read a pixel.
void ConvertPicture(WebConsole& w) {
    const Console& c = *w.console;
    uint32_t* out = w.picture;
    for (int y = 0; y < PictureHeight; ++y, out += PictureWidth) {
        const PictureLine line = ConsolePictureLine(c, FirstShownLine + y);
        uint32_t map[32];
        if (line.drawn && line.pixels) {
            uint16_t colours[32];
            ConsoleLineColours(c, line.palette, line.mask, colours);
            for (int i = 0; i < 32; ++i) {
                uint8_t rgb[3];
                HostColourRgb(c, colours[i], rgb);
                map[i] = rgb[0] | rgb[1] << 8 | rgb[2] << 16 | 0xFF000000u;
            }
            for (int x = 0; x < PictureWidth; ++x) out[x] = map[line.pixels[x] & 31];
        } else {
            std::fill(out, out + PictureWidth, 0xFF000000u);
        }
    }
}

size_t BatteryBlocks(WebConsole& w, MemoryBlockRef blocks[2], int* count) {
    *count = ConsoleSaveRam(*w.console, blocks);
    size_t size = 0;
    for (int i = 0; i < *count; ++i) size += blocks[i].size;
    return size;
}

}  // namespace

extern "C" {

// A console with no image; null only when out of memory.
EMSCRIPTEN_KEEPALIVE WebConsole* bw_create() {
    WebConsole* w = new (std::nothrow) WebConsole();
    if (!w) return nullptr;
    SetConsoleHost(*w->console, &WebHost);
    SetPictureLinesKept(*w->console, true);
    AddAudioSink(*w->console, CollectAudio, w);
    std::fill(std::begin(w->picture), std::end(w->picture), 0xFF000000u);
    return w;
}

EMSCRIPTEN_KEEPALIVE void bw_destroy(WebConsole* w) { delete w; }

// The last refusal's reason in a few words.
EMSCRIPTEN_KEEPALIVE const char* bw_error(const WebConsole* w) { return w ? w->error.c_str() : "no console"; }

// Loads an iNES image from memory and powers on; 0 when refused (bw_error says why).
EMSCRIPTEN_KEEPALIVE int bw_load(WebConsole* w, const uint8_t* data, size_t size) {
    if (!w) return 0;
    static const uint8_t Nothing = 0;
    w->error.clear();
    try {
        std::string reason;
        if (!LoadImageMemory(*w->console, data ? data : &Nothing, data ? size : 0, &reason)) {
            w->error = reason;
            return 0;
        }
    } catch (const std::exception& e) {
        w->error = e.what();
        return 0;
    }
    w->tag = ConsoleChecksum(data, size);
    return 1;
}

EMSCRIPTEN_KEEPALIVE int bw_mapper(const WebConsole* w) { return w ? ConsoleMapper(*w->console) : -1; }
EMSCRIPTEN_KEEPALIVE int bw_board_supported(const WebConsole* w) {
    return w && ConsoleBoardSupported(*w->console) ? 1 : 0;
}

// Buttons as one byte a controller: A, B, Select, Start, Up, Down, Left, Right from bit 0.
EMSCRIPTEN_KEEPALIVE void bw_set_buttons(WebConsole* w, int pad1, int pad2) {
    if (w) SetConsoleButtons(*w->console, static_cast<uint8_t>(pad1), static_cast<uint8_t>(pad2));
}

EMSCRIPTEN_KEEPALIVE void bw_reset(WebConsole* w) {
    if (w && ConsoleLoaded(*w->console)) ResetConsole(*w->console);
}

// One frame with its sound; with `draw`, the picture is converted too.
// Returns the frame's sample count (bw_samples).
EMSCRIPTEN_KEEPALIVE int bw_run_frame(WebConsole* w, int draw) {
    if (!w || !ConsoleLoaded(*w->console)) return 0;
    w->sampleCount = 0;
    RunConsoleFrame(*w->console, FrameOptions{.draw = draw != 0, .sound = true, .convert = false});
    if (draw) ConvertPicture(*w);
    return w->sampleCount;
}

EMSCRIPTEN_KEEPALIVE const uint32_t* bw_picture(const WebConsole* w) { return w ? w->picture : nullptr; }
EMSCRIPTEN_KEEPALIVE const int16_t* bw_samples(const WebConsole* w) { return w ? w->samples : nullptr; }
EMSCRIPTEN_KEEPALIVE int bw_sample_count(const WebConsole* w) { return w ? w->sampleCount : 0; }

// CPU $0000-$07FF, and $6000-$7FFF as the CPU reads it now (8 KB).
EMSCRIPTEN_KEEPALIVE uint8_t* bw_ram(WebConsole* w) { return w ? ConsoleRam(*w->console) : nullptr; }
EMSCRIPTEN_KEEPALIVE const uint8_t* bw_program_ram(const WebConsole* w) {
    return w ? ConsoleProgramRamWindow(*w->console) : nullptr;
}

// Battery RAM in file order: its size (0 when the board keeps none), a copy
// of it (bw_buffer), and a file's bytes put back (0 when the size is wrong).
EMSCRIPTEN_KEEPALIVE int bw_battery_size(WebConsole* w) {
    if (!w) return 0;
    MemoryBlockRef blocks[2];
    int count = 0;
    return static_cast<int>(BatteryBlocks(*w, blocks, &count));
}

EMSCRIPTEN_KEEPALIVE int bw_get_battery(WebConsole* w) {
    if (!w) return 0;
    MemoryBlockRef blocks[2];
    int count = 0;
    w->buffer.resize(BatteryBlocks(*w, blocks, &count));
    uint8_t* at = w->buffer.data();
    for (int i = 0; i < count; ++i) {
        std::memcpy(at, blocks[i].data, blocks[i].size);
        at += blocks[i].size;
    }
    return static_cast<int>(w->buffer.size());
}

EMSCRIPTEN_KEEPALIVE int bw_set_battery(WebConsole* w, const uint8_t* data, size_t size) {
    if (!w) return 0;
    MemoryBlockRef blocks[2];
    int count = 0;
    const size_t needed = BatteryBlocks(*w, blocks, &count);
    if (needed == 0 || size != needed || !data) {
        w->error = needed == 0 ? "this game keeps no battery RAM"
                               : "a battery file of this game is " + std::to_string(needed) + " bytes, not " +
                                     std::to_string(size);
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        std::memcpy(blocks[i].data, data, blocks[i].size);
        data += blocks[i].size;
    }
    return 1;
}

// A whole-machine state into bw_buffer: its size, 0 when none could be made.
EMSCRIPTEN_KEEPALIVE int bw_save_state(WebConsole* w) {
    if (!w || !ConsoleLoaded(*w->console)) return 0;
    try {
        w->buffer.resize(ConsoleStateSize(*w->console));
    } catch (const std::bad_alloc&) {
        w->error = "out of memory";
        return 0;
    }
    if (w->buffer.empty() || !SaveConsoleState(*w->console, w->buffer.data(), w->buffer.size(), w->tag)) {
        w->error = "no state could be made";
        return 0;
    }
    return static_cast<int>(w->buffer.size());
}

// A state back; 0 when refused (damaged, of another image): nothing changes then.
EMSCRIPTEN_KEEPALIVE int bw_load_state(WebConsole* w, const uint8_t* data, size_t size) {
    if (!w || !ConsoleLoaded(*w->console)) return 0;
    const char* why = nullptr;
    if (!LoadConsoleState(*w->console, data, size, w->tag, &why)) {
        w->error = why ? why : "the state was refused";
        return 0;
    }
    return 1;
}

EMSCRIPTEN_KEEPALIVE const uint8_t* bw_buffer(const WebConsole* w) { return w ? w->buffer.data() : nullptr; }

// The CRC-32 of any bytes (the image's keys its saves in the page's store).
EMSCRIPTEN_KEEPALIVE uint32_t bw_crc32(const uint8_t* data, size_t size) {
    return data ? ConsoleChecksum(data, size) : 0;
}

EMSCRIPTEN_KEEPALIVE int bw_sample_rate() { return AudioSampleRate; }
EMSCRIPTEN_KEEPALIVE int bw_width() { return PictureWidth; }
EMSCRIPTEN_KEEPALIVE int bw_height() { return PictureHeight; }

}  // extern "C"
