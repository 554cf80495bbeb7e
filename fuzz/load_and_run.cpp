// Fuzz entry: one input is one cartridge image. It is written to a scratch
// file and loaded as the program loads its image; an image that loads is
// powered on and run for a few frames, with interrupts delivered between CPU
// slices the way the frame runners deliver them. The CPU's own stores reach
// the board registers, the picture unit and the sound unit.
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
#include "cpu/cpu.h"
#include "cpu/input.h"
#include "mappers/mapper.h"
#include "trace/trace.h"
#include "video/frame.h"
#include "video/ppu.h"

namespace {

constexpr int Frames = 3;
constexpr int LinesPerFrame = 262;
constexpr int32_t LineCycles = 114;
constexpr int VblankLine = 245;  // NMI after this line, one instruction late
constexpr int32_t InterruptCycles = 7;

// Refusals are expected for most inputs; they are not worth printing.
void Silent(const char*, const char*) {}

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

// The frame's end: the trace of one frame is dropped rather than written.
void EndTrace() {
    TraceLog.traceActive = false;
    TraceLog.traceLength = 0;
}

// One frame of 262 lines by hand: NMI at vertical blank when the game asks
// for it, a masked or taken IRQ on a few lines.
void RunHandFrame() {
    int32_t carry = 0;
    for (int line = 0; line < LinesPerFrame; ++line) {
        carry = RunCycles(LineCycles - carry);
        if (line == VblankLine && NmiEnabled()) {
            carry += RunOneInstruction();
            Nmi();
            carry += InterruptCycles;
        }
        if (line % 64 == 31) {
            Irq();
            carry += InterruptCycles;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetMessagePresenter(Silent);
    // Every input starts from a program start: nothing chooses the disk system.
    MapperNumber = 0;
    EndTrace();
    std::memset(&InputState, 0, sizeof InputState);
    if (!WriteImage(data, size)) return 0;
    ImagePaths.imagePath = ImagePath();
    ImagePaths.batteryPath.clear();
    if (!LoadCartridge()) return 0;

    PowerOnReset();
    Reset();
    LineCarry.generic = 0;
    const FrameRunner boardRunner = FrameRunnerFor(MapperNumber);
    for (int frame = 0; frame < Frames; ++frame) {
        RunHandFrame();
        EndTrace();
        RunGenericFrame();
        EndTrace();
        if (boardRunner && boardRunner != RunGenericFrame) {
            boardRunner();
            EndTrace();
        }
    }
    // A console reset in the middle of a game.
    MapperConsoleReset();
    Reset();
    RunHandFrame();
    EndTrace();
    return 0;
}
