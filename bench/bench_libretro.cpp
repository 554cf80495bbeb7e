// A minimal libretro frontend: dlopens a core, loads an image, runs N frames
// with nothing shown or played, and reports frames per second. The same for
// any core, so that cores compare side by side; states are timed too when the
// core makes them.
#include <dlfcn.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "host/libretro_api.h"

namespace {

void QuietLog(RetroLogLevel, const char*, ...) {}

// Cores that look for their files find an empty directory.
const char* ScratchDirectory() {
    // The static initializer runs once, so each call gives the same directory and the pointer
    // stays valid for a core that keeps it. mkdtemp fills in the X's in place, which is why the
    // name is a writable array.
    static std::string dir = [] {
        char name[] = "/tmp/brisca-bench-XXXXXX";
        return std::string(mkdtemp(name) ? name : "/tmp");
    }();
    return dir.c_str();
}

// Answers the core's requests; false tells it that a request is not supported, and it must manage
// without.
bool Environment(unsigned cmd, void* data) {
    switch (cmd) {
        case RetroEnvironmentGetLogInterface:
            static_cast<retro_log_callback*>(data)->log = QuietLog;
            return true;
        // Any format will do, since Video never looks at the pixels.
        case RetroEnvironmentSetPixelFormat: return true;
        // The core may then ask for all buttons in one call; InputState's 0 reads as none pressed
        // either way.
        case RetroEnvironmentGetInputBitmasks: return true;
        case RetroEnvironmentGetSystemDirectory:
        case RetroEnvironmentGetSaveDirectory:
            *static_cast<const char**>(data) = ScratchDirectory();
            return true;
        default: return false;
    }
}

void Video(const void*, unsigned, unsigned, size_t) {}
// Claims the whole batch as taken, so a core has no remainder to send again.
size_t AudioBatch(const int16_t*, size_t frames) { return frames; }
void AudioSample(int16_t, int16_t) {}
void InputPoll() {}
int16_t InputState(unsigned, unsigned, unsigned, unsigned) { return 0; }

// Looks a function up in the opened core. The callers take F from the header's declaration with
// decltype, which is not evaluated, so the program needs no retro_ functions of its own to link.
template <typename F>
F Entry(void* core, const char* name) {
    return reinterpret_cast<F>(dlsym(core, name));
}

}  // namespace

int BenchLibretro(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: brisca-bench libretro CORE IMAGE [N]\n");
        return 2;
    }
    const long frames = argc > 2 ? std::atol(argv[2]) : 3000;
    if (frames <= 0) {
        std::fprintf(stderr, "brisca-bench: N must be a positive number of frames\n");
        return 2;
    }
    // RTLD_NOW binds the functions at once, so an unresolved one fails here and lazy binding adds
    // nothing to the timed frames.
    void* core = dlopen(argv[0], RTLD_NOW | RTLD_LOCAL);
    if (!core) {
        std::fprintf(stderr, "brisca-bench: %s\n", dlerror());
        return 1;
    }
    // The environment callback has to be set before retro_init, as a core may make requests from
    // either call; the others must be in place before the first retro_run.
    Entry<decltype(&retro_set_environment)>(core, "retro_set_environment")(Environment);
    Entry<decltype(&retro_set_video_refresh)>(core, "retro_set_video_refresh")(Video);
    Entry<decltype(&retro_set_audio_sample)>(core, "retro_set_audio_sample")(AudioSample);
    Entry<decltype(&retro_set_audio_sample_batch)>(core, "retro_set_audio_sample_batch")(AudioBatch);
    Entry<decltype(&retro_set_input_poll)>(core, "retro_set_input_poll")(InputPoll);
    Entry<decltype(&retro_set_input_state)>(core, "retro_set_input_state")(InputState);
    Entry<decltype(&retro_init)>(core, "retro_init")();

    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    retro_system_info system{};
    Entry<decltype(&retro_get_system_info)>(core, "retro_get_system_info")(&system);
    retro_game_info game{argv[1], nullptr, 0, nullptr};
    // A core that needs the full path opens the file itself and gets no data; the others get the
    // bytes, which live until this function returns.
    if (!system.need_fullpath) {
        game.data = image.data();
        game.size = image.size();
    }
    if (!Entry<decltype(&retro_load_game)>(core, "retro_load_game")(&game)) {
        std::fprintf(stderr, "brisca-bench: %s refused %s\n", argv[0], argv[1]);
        return 1;
    }
    // Looked up once, outside the timed loop, so that only the frames are measured.
    const auto run = Entry<decltype(&retro_run)>(core, "retro_run");
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (long i = 0; i < frames; ++i) run();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

    // States, as rewind and run-ahead use them: save then load, over and over.
    const auto size = Entry<decltype(&retro_serialize_size)>(core, "retro_serialize_size")();
    const auto save = Entry<decltype(&retro_serialize)>(core, "retro_serialize");
    const auto load = Entry<decltype(&retro_unserialize)>(core, "retro_unserialize");
    // A size of 0 means that the core makes no states, and the timing is skipped.
    if (size > 0) {
        std::vector<uint8_t> state(size);
        constexpr int Rounds = 5000;
        double saveSeconds = 0, loadSeconds = 0;
        for (int i = 0; i < Rounds; ++i) {
            const auto a = Clock::now();
            save(state.data(), state.size());
            // This reading ends the save and begins the load, so the two times leave no gap
            // between them.
            const auto b = Clock::now();
            load(state.data(), state.size());
            saveSeconds += std::chrono::duration<double>(b - a).count();
            loadSeconds += std::chrono::duration<double>(Clock::now() - b).count();
        }
        std::printf("state of %zu bytes: save_us=%.2f load_us=%.2f\n", size, 1e6 * saveSeconds / Rounds,
                    1e6 * loadSeconds / Rounds);
    }
    Entry<decltype(&retro_unload_game)>(core, "retro_unload_game")();
    Entry<decltype(&retro_deinit)>(core, "retro_deinit")();
    // Comes after the last call into the core, since the looked-up pointers are invalid once it is
    // unloaded.
    dlclose(core);
    // Removes the directory only if it is empty. If the core never asked for it, this call makes
    // it first.
    std::remove(ScratchDirectory());
    std::printf("ran %ld frames of %s through %s in %.3f s\n", frames, argv[1], argv[0], elapsed);
    std::printf("frames_per_second=%.1f\n", frames / elapsed);
    return 0;
}
