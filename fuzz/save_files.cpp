// Fuzz entry for the save files and states: one input is a battery file, a
// chip-RAM file, a snapshot or a whole-machine state for one of a set of
// fixed small images, one for every board and a few particular layouts.
// The first byte picks the kind, the second the image; the rest is the file
// or state, or, for a patched snapshot or state, a list of (offset, byte)
// changes to a valid one of the image, so that loads get past the size
// check (and, for a state, the checksum, which is sealed anew) and reach the
// sections and the window rebuild. Every input is loaded the way the
// program (or, for a state, a frontend) loads it, runs two frames, and the
// battery RAM is written back as at the program's exit. A refused snapshot
// or state must leave the machine as it was: the entry aborts otherwise, so
// that the fuzzer reports it.
//
// The seeds (fuzz/seeds.h) are real files of every image: its battery file,
// its chip-RAM file where the board has one, a snapshot and a state saved
// after two frames, and the two patched kinds with no change.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cartridge/message.h"
#include "console/console.h"
#include "cpu/cpu.h"
#include "cpu/input.h"
#include "fuzz/fuzz_console.h"
#include "fuzz/patched_state.h"
#include "fuzz/scratch_dir.h"
#include "fuzz/seeds.h"
#include "mappers/board.h"
#include "save/battery.h"
#include "save/save_paths.h"
#include "save/snapshot.h"
#include "trace/trace.h"
#include "video/frame.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Board {
    int mapper;
    int prg16k;
    int chr8k;
    uint8_t flags6;  // bit 1: battery
};

// Battery boards, MMC5's two RAM blocks, a Namco 106 without battery (the
// chip-RAM file), pattern RAM, and a larger MMC3 image; then every board the
// emulator knows, with battery, at a size that fills its windows.
constexpr Board Layouts[] = {
    {0, 2, 1, 0x02}, {5, 2, 1, 0x02}, {19, 2, 1, 0x00}, {0, 1, 0, 0x03}, {4, 8, 4, 0x02},
};

const std::vector<Board>& Boards() {
    static const std::vector<Board> boards = [] {
        std::vector<Board> b(std::begin(Layouts), std::end(Layouts));
        for (int mapper = 0; mapper < 256; ++mapper)
            if (MapperSupported(mapper)) b.push_back({mapper, 8, 4, 0x02});
        return b;
    }();
    return boards;
}

// What the input holds, by its first byte (modulo the count).
enum Kind : uint8_t { BatteryFile, ChipRamFile, RawSnapshot, PatchedSnapshot, RawState, PatchedState, KindCount };

// Refusals are expected for most inputs; they are not worth printing.
void Silent(const char*, const char*) {}

// Refusals are expected by the thousand: none is printed.
const HostRecord SilentHost = {.showMessage = Silent};

using fuzz::ScratchDir;

bool WriteBytes(const fs::path& path, const uint8_t* data, size_t size) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

Bytes ReadBytes(const fs::path& path) {
    Bytes b;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t chunk[4096];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) b.insert(b.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return b;
}

// Every 8 KB page holds the same loop at its start, which the $E000 window
// runs: it reads the $6000 RAM and pushes bytes through the picture unit, so
// the restored windows are used. NMI and IRQ return at once.
Bytes MakeImage(const Board& b) {
    Bytes image = {'N', 'E', 'S', 0x1A, static_cast<uint8_t>(b.prg16k), static_cast<uint8_t>(b.chr8k),
                   static_cast<uint8_t>((b.mapper & 0x0F) << 4 | b.flags6), static_cast<uint8_t>(b.mapper & 0xF0)};
    image.resize(16, 0);
    static constexpr uint8_t Loop[] = {
        0xA9, 0x1E, 0x8D, 0x01, 0x20,  // LDA #$1E, STA $2001: background and sprites on
        0xAD, 0x00, 0x60,              // LDA $6000
        0x8D, 0x07, 0x20,              // STA $2007
        0xAD, 0x07, 0x20,              // LDA $2007
        0x8D, 0x01, 0x60,              // STA $6001
        0xEE, 0x00, 0x03,              // INC $0300
        0x4C, 0x05, 0xE0,              // JMP $E005
        0x40,                          // $E017: RTI
    };
    for (int page = 0; page < 2 * b.prg16k; ++page) {
        Bytes p(0x2000, 0xEA);
        std::memcpy(p.data(), Loop, sizeof Loop);
        const uint8_t vectors[6] = {0x17, 0xE0, 0x00, 0xE0, 0x17, 0xE0};
        std::memcpy(p.data() + 0x1FFA, vectors, sizeof vectors);
        image.insert(image.end(), p.begin(), p.end());
    }
    for (int i = 0; i < 0x2000 * b.chr8k; ++i) image.push_back(static_cast<uint8_t>(i * 7));
    return image;
}

struct Prepared {
    fs::path image;
    std::string batteryPath;
    uint32_t tag;      // the image's checksum, which its states are tagged with
    // Real files of the image after two frames; empty where it keeps none.
    Bytes battery;
    Bytes chipRam;
    Bytes snapshot;
    Bytes state;
};

void EndTrace() {
    SetTraceActive(tc, false);
    tc.TraceLog.traceLength = 0;
}

bool PowerOnBoard(const Prepared& p) {
    tc.MapperNumber = 0;  // nothing chooses the disk system
    tc.ImagePaths.imagePath = p.image.string();
    tc.ImagePaths.batteryPath = p.batteryPath;
    if (!LoadCartridge(tc)) return false;
    PowerOnReset(tc);
    Reset(tc);
    tc.LineCarry.generic = 0;
    return true;
}

void RunFrames(int count) {
    const FrameRunner run = FrameRunnerFor(tc.MapperNumber);
    for (int i = 0; i < count; ++i) {
        run(tc);
        EndTrace();
    }
}

Bytes TakeState(uint32_t tag) {
    Bytes state(ConsoleStateSize(tc));
    if (state.empty() || !SaveConsoleState(tc, state.data(), state.size(), tag)) std::abort();
    return state;
}

void RemoveSaveFiles(const std::string& batteryPath) {
    std::remove(batteryPath.c_str());
    std::remove(ChipRamPath(batteryPath).c_str());
    std::remove(SnapshotPath(batteryPath, 0).c_str());
}

const Prepared& Prepare(int board) {
    static std::vector<Prepared> prepared(Boards().size());
    Prepared& p = prepared[static_cast<size_t>(board)];
    if (!p.image.empty()) return p;
    const std::string stem = "board" + std::to_string(board);
    p.image = ScratchDir() / (stem + ".nes");
    p.batteryPath = PathWithExtension(p.image.string(), "sav");
    const Bytes image = MakeImage(Boards()[static_cast<size_t>(board)]);
    p.tag = ConsoleChecksum(image.data(), image.size());
    RemoveSaveFiles(p.batteryPath);
    if (!WriteBytes(p.image, image.data(), image.size()) || !PowerOnBoard(p)) std::abort();
    RunFrames(2);
    if (!SaveBatteryRam(tc) || !SaveSnapshot(tc)) std::abort();
    p.battery = ReadBytes(p.batteryPath);
    p.chipRam = ReadBytes(ChipRamPath(p.batteryPath));
    p.snapshot = ReadBytes(SnapshotPath(p.batteryPath, 0));
    p.state = TakeState(p.tag);
    if (p.snapshot.empty()) std::abort();
    return p;
}

// Three bytes per change: offset (little-endian, taken modulo the length)
// and the new byte; a trailing odd byte cuts the file.
Bytes PatchedSnapshotFile(const Bytes& snapshot, const uint8_t* data, size_t size) {
    Bytes file = snapshot;
    size_t i = 0;
    for (; i + 3 <= size; i += 3) file[(data[i] | data[i + 1] << 8) % file.size()] = data[i + 2];
    if (i < size) file.erase(file.end() - std::min<std::ptrdiff_t>(data[i] % 4, std::ssize(file)), file.end());
    return file;
}


// A refused load must have changed nothing the machine's state holds.
void CheckUnchanged(const Bytes& before, uint32_t tag, const char* what) {
    if (TakeState(tag) == before) return;
    // On fd 2 itself: the plain driver sends the C library's stderr nowhere.
    dprintf(2, "brisca-fuzz-saves: a refused %s changed the machine\n", what);
    std::abort();
}

void AddSeed(std::vector<fuzz::Input>& seeds, Kind kind, int board, const Bytes& file) {
    fuzz::Input seed = {kind, static_cast<uint8_t>(board)};
    seed.insert(seed.end(), file.begin(), file.end());
    seeds.push_back(std::move(seed));
}

void MadeSeeds(std::vector<fuzz::Input>& seeds) {
    if (tc.Host != &SilentHost) SetConsoleHost(tc, &SilentHost);
    // One selector byte names the image: fewer than 256 of them.
    const int count = static_cast<int>(std::min<size_t>(Boards().size(), 256));
    for (int board = 0; board < count; ++board) {
        const Prepared& p = Prepare(board);
        if (!p.battery.empty()) AddSeed(seeds, BatteryFile, board, p.battery);
        if (!p.chipRam.empty()) AddSeed(seeds, ChipRamFile, board, p.chipRam);
        AddSeed(seeds, RawSnapshot, board, p.snapshot);
        AddSeed(seeds, PatchedSnapshot, board, {});
        AddSeed(seeds, RawState, board, p.state);
        AddSeed(seeds, PatchedState, board, {});
    }
}

}  // namespace

const fuzz::SeedSet fuzz::TargetSeeds = {".bin", nullptr, MadeSeeds};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    if (tc.Host != &SilentHost) SetConsoleHost(tc, &SilentHost);
    EndTrace();
    std::memset(&tc.InputState, 0, sizeof tc.InputState);
    const Kind kind = static_cast<Kind>(data[0] % KindCount);
    const int board = static_cast<int>(data[1] % Boards().size());
    const Prepared& p = Prepare(board);
    data += 2;
    size -= 2;

    RemoveSaveFiles(p.batteryPath);
    if (kind == BatteryFile && !WriteBytes(p.batteryPath, data, size)) return 0;
    if (kind == ChipRamFile && !WriteBytes(ChipRamPath(p.batteryPath), data, size)) return 0;
    if (!PowerOnBoard(p)) return 0;

    if (kind == RawSnapshot || kind == PatchedSnapshot) {
        const Bytes file = kind == RawSnapshot ? Bytes(data, data + size) : PatchedSnapshotFile(p.snapshot, data, size);
        if (!WriteBytes(SnapshotPath(p.batteryPath, 0), file.data(), file.size())) return 0;
        RunFrames(1);
        const Bytes before = TakeState(p.tag);
        if (!LoadSnapshot(tc)) CheckUnchanged(before, p.tag, "snapshot");
    } else if (kind == RawState || kind == PatchedState) {
        const Bytes state = kind == RawState ? Bytes(data, data + size) : PatchedStateBytes(p.state, data, size);
        RunFrames(1);
        const Bytes before = TakeState(p.tag);
        if (!LoadConsoleState(tc, state.data(), state.size(), p.tag)) CheckUnchanged(before, p.tag, "state");
    }
    RunFrames(2);
    SaveBatteryRam(tc);
    return 0;
}
