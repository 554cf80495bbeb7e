// Fuzz entry: one input is one cartridge image. It is written to a scratch
// file and loaded as the program loads its image, with a battery file (and a
// chip-RAM file) beside it; an image that loads is powered on and run for a
// few frames: one by hand with interrupts delivered between CPU slices, then
// the board's own frame runner with the plain and with the wide picture
// loops, each followed by the sound frame, which mixes the voices. The
// battery RAM is written back, a snapshot is saved and loaded again, and the
// console is reset. Three frames reach what more frames reach, at a rate
// that lets the coverage-guided runs try over a thousand images a second. The CPU's own stores reach the board registers, the
// picture unit and the sound unit.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cartridge/message.h"
#include "console/console.h"
#include "cpu/cpu.h"
#include "cpu/input.h"
#include "cpu/wide_loops.h"
#include "fuzz/fuzz_console.h"
#include "fuzz/scratch_dir.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "save/battery.h"
#include "save/save_paths.h"
#include "save/snapshot.h"
#include "sound/channel_state.h"
#include "sound/sound_output.h"
#include "trace/trace.h"
#include "video/frame.h"
#include "video/ppu.h"

namespace {

constexpr int LinesPerFrame = 262;
constexpr int32_t LineCycles = 114;
constexpr int VblankLine = 245;  // NMI after this line, one instruction late
constexpr int32_t InterruptCycles = 7;

// Refusals are expected for most inputs; they are not worth printing.
void Silent(const char*, const char*) {}

// Refusals are expected by the thousand: none is printed.
const HostRecord SilentHost = {.showMessage = Silent};

// The image lives in an anonymous in-memory file, opened by the loader
// through its /proc name, so nothing is left behind however the process ends.
int ImageFd() {
    static const int fd = [] {
        int f = memfd_create("brisca-fuzz-image", 0);
        if (f < 0) {
            std::string path = (std::filesystem::temp_directory_path() / "brisca-fuzz-XXXXXX").string();
            f = mkstemp(path.data());
            if (f >= 0) unlink(path.c_str());
        }
        return f;
    }();
    return fd;
}

const std::string& ImagePath() {
    static const std::string path = "/proc/self/fd/" + std::to_string(ImageFd());
    return path;
}

bool WriteImage(const uint8_t* data, size_t size) {
    const int fd = ImageFd();
    if (fd < 0 || ftruncate(fd, 0) != 0) return false;
    for (size_t done = 0; done < size;) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

using fuzz::ScratchDir;

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// A battery file of both MMC5 blocks and a chip-RAM file, the same for every
// input: each input's own save replaces them, so they are laid anew.
void LayBatteryFiles(const std::string& batteryPath) {
    static const auto bytes = [] {
        static uint8_t b[0x4000];
        for (size_t i = 0; i < sizeof b; ++i) b[i] = static_cast<uint8_t>(i * 37 + (i >> 8));
        return b;
    }();
    WriteFile(batteryPath, bytes, 0x4000);
    WriteFile(ChipRamPath(batteryPath), bytes, 128);
}

void StartSoundOnce() {
    static const bool started = [] {
        SoundStart(tc);
        return true;
    }();
    (void)started;
}

// The frame's end: the trace of one frame is dropped rather than written.
void EndTrace() {
    SetTraceActive(tc, false);
    tc.TraceLog.traceLength = 0;
}

// One frame of 262 lines by hand: NMI at vertical blank when the game asks
// for it, a masked or taken IRQ on a few lines.
void RunHandFrame() {
    int32_t carry = 0;
    for (int line = 0; line < LinesPerFrame; ++line) {
        carry = RunCycles(tc, LineCycles - carry);
        if (line == VblankLine && NmiEnabled(tc)) {
            carry += RunOneInstruction(tc);
            Nmi(tc);
            carry += InterruptCycles;
        }
        if (line % 64 == 31) {
            Irq(tc);
            carry += InterruptCycles;
        }
    }
}

// One frame of the board's own runner with the plain or the wide loops,
// then the frame's sound.
void RunBoardFrame(uint32_t wide) {
    tc.MmxAvailable = wide;
    tc.SoundOutput.vectorDecoder = wide != 0;
    tc.CurrentBoard->runFrame(tc);
    SoundFrame(tc);
    EndTrace();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (tc.Host != &SilentHost) SetConsoleHost(tc, &SilentHost);
    StartSoundOnce();
    // Every input starts from a program start: nothing chooses the disk system.
    tc.MapperNumber = 0;
    EndTrace();
    std::memset(&tc.InputState, 0, sizeof tc.InputState);
    if (!WriteImage(data, size)) return 0;
    static const std::string batteryPath = (ScratchDir() / "image.sav").string();
    LayBatteryFiles(batteryPath);
    tc.ImagePaths.imagePath = ImagePath();
    tc.ImagePaths.batteryPath = batteryPath;
    if (!LoadCartridge(tc)) return 0;

    PowerOnReset(tc);
    Reset(tc);
    ResetChannels(tc);
    tc.LineCarry.generic = 0;
    tc.MmxAvailable = 0;
    RunHandFrame();
    EndTrace();
    RunBoardFrame(0);
    RunBoardFrame(1);
    SaveBatteryRam(tc);
    // A snapshot of the running game, loaded back at once.
    if (SaveSnapshot(tc)) LoadSnapshot(tc);
    // A console reset in the middle of a game, and its first instructions.
    MapperConsoleReset(tc);
    Reset(tc);
    SilenceVoices(tc);
    RunCycles(tc, LineCycles * 8);
    EndTrace();
    tc.MmxAvailable = 0;
    return 0;
}
