// The face of the machine: the sequences that take a console from nothing
// to a running image and back, over the units' own operations.
#include "console/console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/message.h"
#include "console/machine.h"
#include "console/units.h"
#include "cpu/cpu.h"
#include "cpu/wide_loops.h"
#include "disk/disk.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "save/battery.h"
#include "save/machine_state.h"
#include "save/run_inputs.h"
#include "save/save_file.h"
#include "save/save_folder.h"
#include "save/save_paths.h"
#include "save/snapshot.h"
#include "sound/channel_state.h"
#include "sound/sound_output.h"
#include "sound/wav_writer.h"
#include "trace/trace.h"
#include "video/display.h"
#include "video/ppu.h"

namespace {

// The box keeps its established text; the line before it says which file
// and why, in the system's words where there are some, and so does the box
// of a host that shows more than the text.
bool FailBecause(Console& c, const char* text, const std::string& reason) {
    // The result is constantly false, so a loader can return this call directly as its own
    // failure.
    std::fprintf(stderr, "brisca: %s: %s\n", c.ImagePaths.imagePath.c_str(), reason.c_str());
    ShowMessageDetail(c, "ERROR", text, c.ImagePaths.imagePath + ": " + reason);
    return false;
}

// False with the reason when the file cannot be read as an image.
bool ReadImageBytes(Console& c, const std::string& path, std::vector<uint8_t>& bytes, std::string* reason) {
    std::FILE* file = OpenRunInput(c, path, InputRole::Image, MaxImageFileSize, reason);
    if (!file) return false;
    // The size was checked at open; a file that grows meanwhile is cut there.
    struct stat st {};
    // If fstat fails, the largest allowed size stands in, so the read still has a bound.
    const size_t expected = ::fstat(fileno(file), &st) == 0 ? static_cast<size_t>(st.st_size) : MaxImageFileSize;
    // The one byte extra gives even an empty file a buffer to read into; the vector shrinks to the
    // bytes really read further down.
    bytes.resize(std::min<size_t>(expected, MaxImageFileSize) + 1);
    const size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
    // Asked before fclose, after which the stream can no longer be used.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        *reason = "could not be read";
        return false;
    }
    bytes.resize(n);
    return true;
}

// A FIFO, a device, a directory or a huge file is no image: said at once.
bool ReadImageFile(Console& c, std::vector<uint8_t>& bytes) {
    std::string reason;
    if (!ReadImageBytes(c, c.ImagePaths.imagePath, bytes, &reason))
        return FailBecause(c, "Unknown File Format", reason);
    return true;
}

// A file of the disk system, at most `limit` bytes of it: refused when it is
// no regular file, so that a FIFO or a device never blocks the start.
bool ReadDiskFile(Console& c, const char* name, size_t limit, std::vector<uint8_t>& bytes, std::string* reason) {
    const std::string path = DiskFilePath(c.DiskFileDirectory, name);
    // O_NONBLOCK lets the open of a FIFO return without waiting for a writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one. The type itself is checked on the open
    // descriptor, so the file tested is the file read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // When fstat fails, st is still all zero and S_ISDIR is false, so the reason is then "not a
    // regular file".
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *reason = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        ::close(fd);
        return false;
    }
    bytes.resize(limit);
    size_t got = 0;
    // One read may return fewer bytes than asked, so it repeats until the limit or the end of the
    // file. A longer file is cut at the limit without an error, a shorter one gives a shorter
    // vector.
    while (got < limit) {
        const ssize_t n = ::read(fd, bytes.data() + got, limit - got);
        // A signal interrupted the read before any byte came; nothing is lost by asking again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *reason = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return true;
}

// refusal.file is a bare name; the directory is put before it here, so the message shows the path
// that was tried.
bool FailDisk(Console& c, const DiskRefusal& refusal) {
    const std::string detail = DiskFilePath(c.DiskFileDirectory, refusal.file) + ": " + refusal.reason;
    std::fprintf(stderr, "brisca: %s\n", detail.c_str());
    ShowMessageDetail(c, "ERROR", refusal.box, detail);
    return false;
}

// The BIOS, then side A, then side B, each refused as soon as it fails.
bool LoadDiskFiles(Console& c) {
    // 16 + 32768 + 8192 = 40976 bytes, the most that is read of the BIOS file.
    constexpr size_t BiosFileSize = 16 + 0x8000 + 0x2000;
    std::vector<uint8_t> bytes;
    DiskRefusal refusal{};
    if (!ReadDiskFile(c, DiskBiosName, BiosFileSize, bytes, &refusal.reason))
        return FailDisk(c, {"Unknown File Format", DiskBiosName, refusal.reason});
    if (!ParseDiskBios(c, bytes.data(), bytes.size(), &refusal)) return FailDisk(c, refusal);
    const char* const sides[2] = {DiskSideAName, DiskSideBName};
    for (int side = 0; side < 2; ++side) {
        // ReadDiskFile supplies only a reason, so the box text and file name are added here;
        // TakeDiskSide is given the whole refusal to fill. The vector is reused, each read setting
        // its size anew.
        if (!ReadDiskFile(c, sides[side], DiskSideSize, bytes, &refusal.reason))
            return FailDisk(c, {side == 0 ? "Could not load DKA" : "Could not load DKB", sides[side], refusal.reason});
        if (!TakeDiskSide(c, side, bytes.data(), bytes.size(), &refusal)) return FailDisk(c, refusal);
    }
    return true;
}

// One line each: a board not emulated, a submapper its board does not know,
// a header that names PAL timing.
void ReportUnsupportedBoard(const Console& c) {
    // Only warns and never stops the load. The submapper is looked at only for a supported mapper,
    // while the timing line can follow either of the others.
    const CartridgeImageRecord& cart = c.CartridgeImage;
    if (!MapperSupported(c.MapperNumber))
        std::fprintf(stderr, "brisca: mapper %d is not supported; the game runs without its board's registers\n",
                     c.MapperNumber);
    else if (!SubmapperKnown(c, c.MapperNumber, cart.submapper))
        std::fprintf(stderr, "brisca: submapper %d of mapper %d is not known; the game runs on the mapper's base board\n",
                     cart.submapper, c.MapperNumber);
    if (cart.palTiming)
        std::fprintf(stderr, "brisca: the header names PAL timing; the game runs at NTSC timing\n");
}

// From a loaded cartridge to the first instruction: every unit at its
// power-on values (the CPU at the reset vector), the sound open, a black
// display.
void PowerOnSequence(Console& c) {
    // Loaded is set last: until then RunConsoleFrame, ResetConsole and the other calls that test
    // it treat the console as empty.
    PowerOnUnits(c);
    SoundStart(c);
    if (c.Host && c.Host->clearDisplay) c.Host->clearDisplay();
    c.Loaded = true;
}

// Everything of the last image gone, the console's own settings kept.
void ClearForImage(Console& c) {
    // UnloadImage does nothing without a loaded image, so cartridge memory is released here in any
    // case before the units are cleared.
    if (c.Loaded) UnloadImage(c);
    ReleaseCartridgeMemory(c);
    ClearUnits(c);
}

}  // namespace

// The callers clear the console and set the paths first, and the disk system also its mapper
// number, which picks the branch here. On failure memory may be partly filled, and the caller
// releases it.
bool LoadCartridge(Console& c) {
    if (c.MapperNumber == MapperId::DiskSystem) {
        // The disk system's files are chosen by the directory, not the path.
        ReleaseCartridgeMemory(c);
        std::memset(c.LowMemory, 0, sizeof c.LowMemory);
        std::memset(c.SpriteMemory, 0, sizeof c.SpriteMemory);
        // The sprite pointer is set back to the console's own array, which was just cleared.
        c.PpuState.spriteRam = c.SpriteMemory;
        PictureMemoryReplaced(c);
        SelectBoard(c, c.MapperNumber);
        return LoadDiskFiles(c);
    }
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(c, bytes)) return false;
    ImageRefusal refusal{};
    // Parsing comes before anything that touches save files, so a refused image has no saves
    // placed or loaded for it.
    if (!ParseCartridge(c, bytes.data(), bytes.size(), &refusal)) return FailBecause(c, refusal.box, refusal.reason);
    ReportUnsupportedBoard(c);
    // Goes before LoadBatteryRam, so that the load works with the save paths as this call leaves
    // them.
    PlaceSaveFiles(c, bytes.data(), bytes.size());
    LoadBatteryRam(c);
    return true;
}

// The caller owns the returned console and gives it back through DestroyConsole.
Console* CreateConsole() {
    Console* c = NewMachine().release();
    // The wide tile and sprite loops where the processor has them.
    c->MmxAvailable = DetectMmx();
    return c;
}

// Null is accepted. The recording is stopped separately because it can be running with no image
// loaded, when UnloadImage returns at once.
void DestroyConsole(Console* console) {
    if (!console) return;
    UnloadImage(*console);
    StopAudioRecording(*console);
    delete console;
}

// The pointer is kept, not the record's contents, so the host record must outlive its use here;
// null detaches the host. The colour tables are built last, after the red mask and frame target
// are set.
void SetConsoleHost(Console& c, const HostRecord* host) {
    c.Host = host;
    c.DisplayRedMask = host && host->redMask ? host->redMask() : 0;
    int pitch = 0;
    // The host's rows are asked for only when it can also present them; otherwise the target gets
    // null rows and pitch 0.
    uint16_t* rows = host && host->present && host->pictureRows ? host->pictureRows(&pitch) : nullptr;
    SetFrameTarget(c, rows, pitch);
    BuildColourTables(c);
}

// Turning plain loops off asks the processor again, so the wide loops never come on where it lacks
// them.
void SetPlainLoops(Console& c, bool plain) { c.MmxAvailable = plain ? 0 : DetectMmx(); }

bool SetConsolePalette(Console& c, const uint8_t* rgb, size_t count) { return SetDisplayPalette(c, rgb, count); }

void SetSaveFolderFallback(Console& c, const std::string& folder) { c.ImagePaths.fallbackFolder = folder; }

bool SavesInFallbackFolder(const Console& c) { return c.Loaded && c.ImagePaths.inFallback; }

// The path without the file name's extension; a name that only starts with
// a dot (".nes") has none.
std::string ConsoleFileStem(const Console& c) {
    // In the fallback folder the stem follows the battery file, so files named from it land there
    // and not beside the image.
    const std::string& base = c.ImagePaths.inFallback ? c.ImagePaths.batteryPath : c.ImagePaths.imagePath;
    const size_t slash = base.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // The last dot may belong to a directory: in "/roms.d/game" it is at 5 and the name starts at
    // 8, so the path is returned whole.
    const size_t dot = base.find_last_of('.');
    return dot == std::string::npos || dot <= nameStart ? base : base.substr(0, dot);
}

// The previous image is gone before the new file is even opened, so a failed load leaves the
// console empty rather than on the old game.
bool LoadImageFile(Console& c, const std::string& path) {
    ClearForImage(c);
    c.ImagePaths.imagePath = path;
    c.ImagePaths.batteryPath = PathWithExtension(path, "sav");
    c.ImagePaths.inFallback = false;
    if (!LoadCartridge(c)) {
        ReleaseCartridgeMemory(c);
        return false;
    }
    // Taken only once the image is accepted, so a refused file never holds a lock; UnloadImage
    // gives it back.
    LockBatteryFile(c);
    PowerOnSequence(c);
    return true;
}

// Unlike LoadImageFile it places, loads and locks no save files. The box shows only the short
// text, and the reason goes to the caller through `error`, which may be null.
bool LoadImageMemory(Console& c, const uint8_t* data, size_t size, std::string* error) {
    ClearForImage(c);
    c.ImagePaths.imagePath = "(memory)";
    // Its battery RAM has no file: the caller keeps it (ConsoleSaveRam).
    c.ImagePaths.batteryPath.clear();
    c.ImagePaths.inFallback = false;
    ImageRefusal refusal{};
    if (!ParseCartridge(c, data, size, &refusal)) {
        ReleaseCartridgeMemory(c);
        ShowMessage(c, "ERROR", refusal.box);
        if (error) *error = refusal.reason;
        return false;
    }
    PowerOnSequence(c);
    return true;
}

// Reads under the same limits as a load but leaves the running image in place. `bytes` must not be
// null; it is emptied on failure so no partial file is taken for an image.
bool ReadImageFileBytes(Console& c, const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    std::string reason;
    if (ReadImageBytes(c, path, *bytes, &reason)) return true;
    bytes->clear();
    if (error) *error = reason;
    return false;
}

// The directory and mapper number must be set after the clearing and before LoadCartridge, which
// picks its branch by the one and finds its files by the other.
bool LoadDiskSystemFiles(Console& c, const std::string& directory) {
    ClearForImage(c);
    c.DiskFileDirectory = directory;
    // The snapshot names derive from side A.
    c.ImagePaths.imagePath = DiskSystemImagePath(directory);
    c.ImagePaths.batteryPath = PathWithExtension(c.ImagePaths.imagePath, "sav");
    c.ImagePaths.inFallback = false;
    c.MapperNumber = MapperId::DiskSystem;
    if (!LoadCartridge(c)) {
        ReleaseCartridgeMemory(c);
        return false;
    }
    PowerOnSequence(c);
    return true;
}

std::string DiskSystemImagePath(const std::string& directory) { return DiskFilePath(directory, DiskSideAName); }

// Works from the path alone, with no image loaded and no look at whether the files exist. Slot 0
// is the plain snapshot and slots 1 to 9 follow, 13 names in all.
std::vector<SaveFileName> ImageSaveFiles(const std::string& imagePath) {
    const std::string battery = PathWithExtension(imagePath, "sav");
    std::vector<SaveFileName> files = {{battery, "the battery file"},
                                       {battery + BatteryAsideSuffix, "the battery file's stand-in"},
                                       {ChipRamPath(battery), "the chip-RAM file"},
                                       {SnapshotPath(battery, 0), "the snapshot"}};
    for (int slot = 1; slot <= 9; ++slot)
        files.push_back({SnapshotPath(battery, slot), "snapshot slot " + std::to_string(slot)});
    return files;
}

bool ConsoleLoaded(const Console& c) { return c.Loaded; }
int ConsoleMapper(const Console& c) { return c.MapperNumber; }
bool ConsoleBoardSupported(const Console& c) { return MapperSupported(c.MapperNumber); }

// Dropping the flag first makes a second call harmless, so ClearForImage and DestroyConsole may
// both come through here.
void UnloadImage(Console& c) {
    if (!c.Loaded) return;
    c.Loaded = false;
    UnlockBatteryFile(c);
    ReleaseCartridgeMemory(c);
    SoundStop(c);
}

bool BatteryFileInUse(const Console& c) { return c.BatteryFiles.lockedElsewhere; }

void SetConsoleInput(Console& c, const ConsoleInput& input) { c.InputState = input; }

// Bit b of each byte goes to entry b as 0x80 or 0: pad1 = 0x09 presses entries 0 and 3. The rest
// of the input state stays as it was.
void SetConsoleButtons(Console& c, uint8_t pad1, uint8_t pad2) {
    for (int b = 0; b < 8; ++b) {
        c.InputState.pad1[b] = (pad1 >> b & 1) ? 0x80 : 0;
        c.InputState.pad2[b] = (pad2 >> b & 1) ? 0x80 : 0;
    }
}

// The skip flags must be set before the board runs its frame, as they are left in the console for
// the code that draws and plays. Sound, held RAM and the trace's closing lines then follow the
// finished frame.
void RunConsoleFrame(Console& c, const FrameOptions& options) {
    if (!c.Loaded) return;
    c.SkipDrawing = !options.draw;
    // A frame that is not drawn is not converted either, even when the options ask for conversion.
    c.SkipConversion = !options.draw || !options.convert;
    c.SkipSoundOutput = !options.sound;
    c.CurrentBoard->runFrame(c);
    SoundFrame(c);
    // Held bytes go in after the frame, over whatever the game wrote during it; within the next
    // frame the game can still change them.
    if (!c.Cheats.ramHolds.empty()) HoldCheatRam(c);
    if (c.TraceLog.traceActive) {
        AppendSpriteZeroLine(c);
        DumpApuRegisters(c);
    }
    // Tracing is switched off after every frame, so it has to be turned on again for each frame to
    // be traced.
    SetTraceActive(c, false);
}

void RunConsoleFrames(Console& c, int count, const FrameOptions& options) {
    for (int i = 0; i < count; ++i) RunConsoleFrame(c, options);
}

void ResetConsole(Console& c) {
    if (c.Loaded) ResetUnits(c);
}

void SetHostSoundMuted(Console& c, bool muted) { c.HostSoundMuted = muted; }

// Gives the host's own rows when lines were converted into them, else the console's surface. The
// pointer is no copy, so later frames can change what it shows.
const uint16_t* ConsolePicture(const Console& c, int* pitch) {
    if (c.Display.target.rows && c.Display.target.converted > 0) {
        *pitch = c.Display.target.pitch;
        return c.Display.target.rows;
    }
    *pitch = FrameSurfaceWidth;
    return &c.FrameSurface[0][0];
}

uint8_t* ConsoleRam(Console& c) { return c.LowMemory; }

// Without a page in window 0 the 8 KB at $6000 of LowMemory stand in, so the result is never null.
const uint8_t* ConsoleProgramRamWindow(const Console& c) {
    return c.PrgBankTable[0] ? c.PrgBankTable[0] : c.LowMemory + 0x6000;
}

const uint8_t* ConsoleProgramRom(const Console& c, size_t* size) {
    *size = 0;
    // With no ROM to show, the size stays 0 beside the null pointer. Otherwise it counts 16 KB
    // units: 8 of them make 131072 bytes.
    if (!c.Loaded || c.MapperNumber == MapperId::DiskSystem || !c.CartridgeImage.prgRom) return nullptr;
    *size = static_cast<size_t>(c.CartridgeImage.prg16kCount) * 0x4000;
    return c.CartridgeImage.prgRom;
}

uint8_t PeekConsole(const Console& c, uint16_t address) {
    // Addresses from $6000 up belong to the cartridge's windows, so without an image they read as
    // 0 and are not looked up.
    if (!c.Loaded && address >= 0x6000) return 0;
    return PeekCpu(const_cast<Console&>(c), address);
}

// With an image loaded this is a full CPU write, so an address of a register acts on that register
// and does not merely store a byte.
void PokeConsole(Console& c, uint16_t address, uint8_t value) {
    // Without an image only RAM is there to write.
    if (c.Loaded || address < 0x2000) CpuWrite(c, address, value);
}

void SetPictureLinesKept(Console& c, bool kept) { c.Display.keepLineSources = kept; }

// A line outside the buffer gives an empty record. Otherwise the pixels point into the line
// buffer, past its left margin, and change with later drawing, while the palette is copied;
// `drawn` tells whether the line's colours are valid.
PictureLine ConsolePictureLine(const Console& c, int line) {
    PictureLine picture{};
    if (line < 0 || line >= LineBufferRows) return picture;
    const LineColourSource& source = c.Display.lineSources[line];
    picture.pixels = c.LineBuffer[line] + LineMargin;
    std::memcpy(picture.palette, source.palette, sizeof picture.palette);
    picture.mask = source.control2;
    picture.drawn = source.valid;
    return picture;
}

void ConsoleLineColours(const Console& c, const uint8_t palette[32], uint8_t mask, uint16_t colours[32]) {
    LineColoursFor(c, palette, mask, colours);
}

// On refusal SetCheats has changed nothing, so the earlier codes stay in force; `error` may be
// null.
bool SetConsoleCheats(Console& c, const std::vector<CheatCode>& codes, std::string* error) {
    std::string why;
    if (SetCheats(c, codes, why)) return true;
    if (error) *error = why;
    return false;
}

// Returns how many blocks are filled, 0 to 2, the rest being empty. They point into the console's
// live memory, so the caller must copy them before the image is unloaded.
int ConsoleSaveRam(Console& c, MemoryBlockRef blocks[2]) {
    blocks[0] = blocks[1] = {};
    if (!c.Loaded) return 0;
    const BoardRecord& board = *c.CurrentBoard;
    if (c.CartridgeImage.battery) {
        // A flash board's save is its whole program ROM.
        if (board.programFlash) {
            blocks[0] = {c.CartridgeImage.prgRom, PrgBlockBytes(c)};
            return 1;
        }
        // A board that names no battery block of its own keeps its save in the memory at $6000.
        if (board.battery[0].size == 0) {
            blocks[0] = {c.LowMemory + 0x6000, BatteryFileSize};
            return 1;
        }
        const BoardBlock first = BoardBlockOf(c, board.battery[0]);
        const BoardBlock second = BoardBlockOf(c, board.battery[1]);
        blocks[0] = {first.data, first.size};
        blocks[1] = {second.data, second.size};
        // A second block of size 0 means the board has just one.
        return second.size ? 2 : 1;
    }
    // The Namco 106's chip RAM of a board without battery.
    if (board.chipRam.size) {
        // Reached only without a battery: a cartridge with one has returned above, so chip RAM is
        // not listed here for it.
        const BoardBlock chip = BoardBlockOf(c, board.chipRam);
        blocks[0] = {chip.data, chip.size};
        return 1;
    }
    return 0;
}

size_t ConsoleStateSize(Console& c) { return MachineStateSize(c); }

bool SaveConsoleState(Console& c, uint8_t* out, size_t size, uint32_t tag) {
    return SaveMachineState(c, out, size, tag);
}

bool LoadConsoleState(Console& c, const uint8_t* data, size_t size, uint32_t tag, const char** why) {
    return LoadMachineState(c, data, size, tag, why);
}

uint32_t ConsoleChecksum(const uint8_t* data, size_t size) { return MachineStateCrc(data, size); }

// Having nothing to write counts as success: true with no image or for one loaded from memory, so
// false means the save itself failed.
bool WriteBatteryFile(Console& c) { return !c.Loaded || c.ImagePaths.batteryPath.empty() || SaveBatteryRam(c); }

// The cast is needed because HeldSnapshotDigit takes a console that is not const.
int HeldSnapshotSlot(const Console& c) { return HeldSnapshotDigit(const_cast<Console&>(c)); }

// An image from memory has an empty battery path and so never has a snapshot; SaveReadPath decides
// where the file is looked for.
bool SnapshotExists(const Console& c, int slot) {
    if (c.ImagePaths.batteryPath.empty()) return false;
    struct stat st;
    return ::stat(SaveReadPath(c, SnapshotPath(c.ImagePaths.batteryPath, slot)).c_str(), &st) == 0;
}

// The modification time in whole seconds since the epoch, or -1 when stat fails, as for a slot
// never saved.
int64_t SnapshotFileTime(const Console& c, int slot) {
    struct stat st;
    if (::stat(SaveReadPath(c, SnapshotPath(c.ImagePaths.batteryPath, slot)).c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_mtime);
}

// An image from memory has no files beside it.
bool SaveSnapshotFile(Console& c) { return c.Loaded && !c.ImagePaths.batteryPath.empty() && SaveSnapshot(c); }
bool LoadSnapshotFile(Console& c) { return c.Loaded && !c.ImagePaths.batteryPath.empty() && LoadSnapshot(c); }

// An empty trace writes nothing, so a file from an earlier run is not replaced by an empty one.
void WriteTraceFileIfAny(Console& c) {
    if (c.TraceLog.traceLength > 0) WriteTraceFile(c);
}

// 2 KB of CPU RAM, then the 8 KB program RAM window: 10240 bytes in this order.
bool WriteRamDump(Console& c, const std::string& path) {
    return ReplaceFile(c, path, {{c.LowMemory, 0x800}, {ConsoleProgramRamWindow(c), 0x2000}});
}

bool WriteOutputFile(Console& c, const std::string& path, const std::vector<uint8_t>& bytes) {
    return ReplaceFile(c, path, {{bytes.data(), bytes.size()}});
}

bool OutputPathAllowed(Console& c, const std::string& path) { return !WriteHitsRunInput(c, path); }

bool StartSoundRecording(Console& c, const std::string& path) { return StartAudioRecording(c, path.c_str()); }
void StopSoundRecording(Console& c) { StopAudioRecording(c); }

// `palette` only chooses the role the file is opened under. `contents` and `error` must not be
// null; contents are replaced once the file opens and may be partial after a failure.
bool ReadRunInputFile(Console& c, const std::string& path, uint64_t maxSize, std::string* contents,
                      std::string* error, bool palette) {
    std::FILE* f = OpenRunInput(c, path, palette ? InputRole::Palette : InputRole::InputScript, maxSize, error);
    if (!f) return false;
    std::string& text = *contents;
    text.clear();
    char chunk[65536];
    // The size was checked at open; a file that grows meanwhile is cut there.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && text.size() <= maxSize;) text.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    // Saved before fclose, which may set errno itself and hide why the read failed.
    const int readError = errno;
    std::fclose(f);
    if (failed) {
        *error = std::strerror(readError);
        return false;
    }
    // The loop stops within one chunk past the limit, so a file that grew after opening is refused
    // here and not passed on shortened.
    if (text.size() > maxSize) {
        *error = "larger than " + std::to_string(maxSize) + " bytes";
        return false;
    }
    return true;
}
