// The one face of the machine: everything a frontend (the program, the
// libretro core, a library user) does with a console goes through here. A
// console is a value: create as many as wanted; each runs on whichever
// thread calls it (one thread at a time per console) and shares nothing
// with the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cheats/cheats.h"
#include "console/host.h"
#include "console/input.h"

struct Console;

// ---- Life ---------------------------------------------------------------------

// A console with no image; never null.
Console* CreateConsole();
// Releases the image and everything the console holds; null is ignored.
void DestroyConsole(Console* console);

struct ConsoleDeleter {
    void operator()(Console* console) const { DestroyConsole(console); }
};
using ConsolePtr = std::unique_ptr<Console, ConsoleDeleter>;
inline ConsolePtr MakeConsole() { return ConsolePtr(CreateConsole()); }

// The host the console shows its picture on, plays its sound through and
// reports messages to; null: none (pictures and sound stay in the console).
// The record must outlive the console's use of it, and be open already: its
// pixel format and picture memory are taken now.
void SetConsoleHost(Console& c, const HostRecord* host);

// The plain (not wide) tile and sprite loops; the picture is the same.
void SetPlainLoops(Console& c, bool plain);

// The colours the picture shows, 3 bytes R G B each: 64 (the colour numbers
// in order; the emphasis sets are derived from them as for the built-in
// palette) or 512 (the eight emphasis sets of 64 in $2001 bit 5-7 order, set
// 0 plain). Null or 0 brings the built-in palette back. False for any other
// count, changing nothing. Kept across images and hosts.
bool SetConsolePalette(Console& c, const uint8_t* rgb, size_t count);

// Where save files go when the image's folder cannot be written: `folder`
// (made when first needed), under the image's name and the CRC-32 of its
// bytes ("game-1a2b3c4d.sav"), so that two games of the same name from
// different folders keep apart. Empty (the default): beside the image only.
// A folder is taken as not writable when access() says so or creating a
// file in it fails; read at the next image loaded.
void SetSaveFolderFallback(Console& c, const std::string& folder);
// Whether the loaded image's save files go to that folder.
bool SavesInFallbackFolder(const Console& c);
// The path the run's own files (screenshots) are named after, without an
// extension: the image's path without its extension ("dir/game"), or the
// fallback folder's name for it ("saves/game-1a2b3c4d") while saves go there.
std::string ConsoleFileStem(const Console& c);

// ---- Images -------------------------------------------------------------------

// Loads an iNES image file and powers the console on: battery RAM from the
// file beside it ("NAME.sav"), registers at their power-on values, the reset
// vector read. False when the image was refused: the host's message and a
// line on stderr say why, and the console holds no image.
bool LoadImageFile(Console& c, const std::string& path);

// The same from memory: no file is read or written beside it (battery RAM
// starts cleared), nothing goes to stderr. False when refused: the host is
// shown the message, and `error` (when not null) says why in a few words.
// An unsupported board is the caller's to report (ConsoleBoardSupported).
bool LoadImageMemory(Console& c, const uint8_t* data, size_t size, std::string* error = nullptr);

// Reads an image file's bytes as LoadImageFile does, and nothing beside it.
// False when it cannot be read as an image (a FIFO, a device, a directory,
// a huge file): `error` then says why in the words LoadImageFile prints.
bool ReadImageFileBytes(Console& c, const std::string& path, std::vector<uint8_t>* bytes, std::string* error);

// The disk system: "disksys.rom", "F60.dka" and "f60.dkb" from `directory`
// (empty: the current one). False, with the reason shown, when a file is
// missing or damaged.
bool LoadDiskSystemFiles(Console& c, const std::string& directory);

// The disk system's side A in `directory`: the name its save files derive from.
std::string DiskSystemImagePath(const std::string& directory);

// The files a run keeps beside the image at `imagePath`, each with what it
// is: the battery file, the chip-RAM file and the snapshot of every slot.
struct SaveFileName {
    std::string path;
    std::string what;  // "the battery file", "snapshot slot 3", ...
};
std::vector<SaveFileName> ImageSaveFiles(const std::string& imagePath);

// Whether an image is loaded and powered on.
bool ConsoleLoaded(const Console& c);
// The loaded image's iNES mapper number, and whether its board is emulated.
int ConsoleMapper(const Console& c);
bool ConsoleBoardSupported(const Console& c);

// Whether another run of the same game holds its battery file: this one then
// never writes it.
bool BatteryFileInUse(const Console& c);

// Writes nothing; frees the image. The console can be given another one.
void UnloadImage(Console& c);

// ---- Running ------------------------------------------------------------------

// The controllers and keyboard for the next frames: the keyboard snapshot
// (the debugging keys, controller 2's microphone and the snapshot digits are
// read from it) and each controller's buttons, PadButton order, $80 held.
void SetConsoleInput(Console& c, const ConsoleInput& input);
// Controller buttons as one byte each: A, B, Select, Start, Up, Down, Left,
// Right from bit 0. The keyboard snapshot is left as it is.
void SetConsoleButtons(Console& c, uint8_t pad1, uint8_t pad2);

struct FrameOptions {
    bool draw = true;   // convert the picture into the frame surface and present it
    bool sound = true;  // mix the frame's sound and hand it on
    // With `draw`, convert the lines into the frame surface; a caller that
    // reads the picture from the kept line sources alone has no use for it.
    bool convert = true;
};

// Emulates one frame: the board's frame runner, the sound frame, the end of
// a traced frame.
void RunConsoleFrame(Console& c, const FrameOptions& options = {});
void RunConsoleFrames(Console& c, int count, const FrameOptions& options = {});

// The console's reset button.
void ResetConsole(Console& c);

// While set, mixed sound is not handed to the host (recordings still get it).
void SetHostSoundMuted(Console& c, bool muted);

// ---- What it shows and holds --------------------------------------------------

// The 256 x 224 picture of the last drawn frame in the host's 16-bit format:
// the first row and the distance between rows, in pixels.
const uint16_t* ConsolePicture(const Console& c, int* pitch);
// The console's 2 KB of RAM, CPU $0000-$07FF.
uint8_t* ConsoleRam(Console& c);
// CPU $6000-$7FFF as the CPU reads it now (8 KB).
const uint8_t* ConsoleProgramRamWindow(const Console& c);
// The image's program ROM, 16 KB banks in file order, and its size; null
// (size 0) without a cartridge image (none loaded, or the disk system).
const uint8_t* ConsoleProgramRom(const Console& c, size_t* size);
// A CPU address read without side effects: registers read as 0.
uint8_t PeekConsole(const Console& c, uint16_t address);
// A CPU write to an address, with every effect the CPU's would have.
void PokeConsole(Console& c, uint16_t address, uint8_t value);

// A row of the line buffer, lines 0-239 of the picture as last drawn: 256
// pixel bytes, each with its palette entry (0-31) in bits 0-4, and the
// palette and mask register ($2001) the line was drawn with in the last
// frame that drew it (FrameOptions::draw); `drawn` false when no such frame
// drew it. Frames that do not draw still fill the rows (the sprite-0 hit
// reads them): a caller keeps a copy before running them.
struct PictureLine {
    const uint8_t* pixels;
    uint8_t palette[32];
    uint8_t mask;
    bool drawn;
};
PictureLine ConsolePictureLine(const Console& c, int line);
// Whether drawn lines keep their palette and mask for ConsolePictureLine; off
// unless asked for, which spares the program the copies.
void SetPictureLinesKept(Console& c, bool kept);
// The 32 colours of a line with `palette` and `mask`, in the host's 16-bit
// format, as the picture shows them: grey and emphasis applied, the backdrop
// black while the background is off.
void ConsoleLineColours(const Console& c, const uint8_t palette[32], uint8_t mask, uint16_t colours[32]);

// The picture in 8-bit RGB (3 bytes a pixel), as the program's screenshots
// show it: a colour of the host's 16-bit format; one line of PictureWidth
// pixels (black when not drawn); all PictureLines lines as last drawn
// (SetPictureLinesKept on), the shown ones and the 8 above and below.
constexpr int PictureLines = 240;
void HostColourRgb(const Console& c, uint16_t colour, uint8_t rgb[3]);
void PictureLineRgb(const Console& c, const PictureLine& line, uint8_t* out);
void ConsolePictureRgb(const Console& c, uint8_t* out);

// Cheat codes (cheats/cheats.h: ParseCheatCode decodes them): the codes in
// force from now on, replacing any before; an empty list ends them. False,
// with the reason, when one cannot apply to this console; nothing changes
// then. A new image starts without codes.
bool SetConsoleCheats(Console& c, const std::vector<CheatCode>& codes, std::string* error);

// The battery-backed memory a frontend keeps for the image, in file order:
// up to two blocks; none when the board keeps nothing.
struct MemoryBlockRef {
    uint8_t* data;
    size_t size;
};
int ConsoleSaveRam(Console& c, MemoryBlockRef blocks[2]);

// ---- Whole-machine states in memory ------------------------------------------

size_t ConsoleStateSize(Console& c);
// `tag` names the image to the caller; a state only loads under the same tag.
bool SaveConsoleState(Console& c, uint8_t* out, size_t size, uint32_t tag);
// A damaged, foreign or other-image state is refused, changing nothing; `why`
// then names the reason.
bool LoadConsoleState(Console& c, const uint8_t* data, size_t size, uint32_t tag, const char** why = nullptr);
// The checksum states carry; a frontend may tag images with it.
uint32_t ConsoleChecksum(const uint8_t* data, size_t size);

// ---- Debugging: symbols and a break --------------------------------------------
// Settings of the run, like the trace buffer, outside the machine's
// state (never in a state or snapshot), kept across power-on, reset and
// image loads.

// Reads ld65's debug file (written with --dbgfile; ca65 -g adds the
// symbols) as the console's symbol table. From then on every traced
// instruction names its operand's address (" <name>" after the operand)
// and its own address ("  ; name" at the end of the line), e.g.
//     [C015] JSR C100 <wait_vblank>  ; reset
// and FindLabel finds labels by name. A label in a program-ROM segment
// names its address only while its bank is mapped there; RAM labels and
// absolute equates (operands only) name the address whatever is mapped.
// False when the file cannot be read or is malformed or cut short: `error`
// then reads "PATH:LINE: why" (or "PATH: why"), and the table set before
// stays. Without a table every trace line is as it always was.
bool SetConsoleSymbols(Console& c, const std::string& dbgPath, std::string& error);
// Drops the symbol table.
void ClearConsoleSymbols(Console& c);

// The address of the label `name` (exact, case-sensitive; the first
// defined when several share it, plain names before cheap locals) and, for
// a label in program ROM, its program-ROM offset (-1 for one in RAM), for
// ArmBreak. Call it with the image loaded: a trainer moves program ROM in
// the file. False when there is no symbol table or no such label.
bool FindLabel(const Console& c, const std::string& name, uint16_t& address, int32_t& romOffset);
// The same for what a user types after --break-at: a label, else a CPU
// address in hexadecimal ("C012", "$C012" or "0xC012"; any bank). False,
// with `error` saying why, when it is neither.
bool ParseBreakTarget(const Console& c, const std::string& text, uint16_t& address, int32_t& romOffset,
                      std::string& error);

// Arms the break, replacing any earlier one and clearing the last hit: when
// the CPU is about to run the instruction at `address` (and, when
// `romOffset` is not -1, only while that program-ROM offset is mapped
// there) the console takes the registers, marks the break hit and disarms
// it. Emulation is not changed by it: the instruction, the run slice and
// the rest of the frame run on as they would without a break, and the
// frontend stops after the frame (RunConsoleFrame returns) when BreakHit
// says so. Interrupt entries are no instruction: a break at a handler's
// address hits on its first instruction. While armed, every instruction
// takes the CPU loop's slow path (as while tracing): slower, same results.
void ArmBreak(Console& c, uint16_t address, int32_t romOffset = -1);
// Disarms the break; the last hit stays readable.
void DisarmBreak(Console& c);

struct BreakReport {
    uint16_t pc;
    uint8_t a, x, y, s, p;  // s: the stack pointer byte; p: the status byte as stored
    int32_t romOffset;      // program-ROM offset of pc then; -1: none (RAM)
    int scanline;           // the line the frame was on
    std::string label;      // pc's label then; empty: none (or no symbol table)
};
// Whether the armed break was hit since ArmBreak; `out` then holds the report.
bool BreakHit(const Console& c, BreakReport& out);
// One line for the report, e.g.
//     break at C012 (reset): A=00 X=00 Y=00 S=FD P=24 line 0
// the label in brackets only when known.
std::string FormatBreakReport(const BreakReport& report);

// ---- Files on request ----------------------------------------------------------

// The battery file beside the image, replaced only with a complete file.
// False when it could not be written (the old file is kept, the reason is on
// stderr).
bool WriteBatteryFile(Console& c);
// Snapshots beside the image: slot 0 is "NAME.sta", 1-9 "NAME.st1"-"NAME.st9".
// The slot is the highest digit key held in the keyboard snapshot.
int HeldSnapshotSlot(const Console& c);
bool SnapshotExists(const Console& c, int slot);
// The slot file's modification time in seconds since 1970; -1: no file.
int64_t SnapshotFileTime(const Console& c, int slot);
bool SaveSnapshotFile(Console& c);
bool LoadSnapshotFile(Console& c);
// The trace of the last traced frames as "trace.txt"; nothing when no frame
// was traced.
void WriteTraceFileIfAny(Console& c);

// Files a run writes at exit, complete or not at all, never over a file the
// run reads (the image, its input script, the battery files): false, with the
// reason on stderr, when not written.
bool WriteRamDump(Console& c, const std::string& path);
bool WriteOutputFile(Console& c, const std::string& path, const std::vector<uint8_t>& bytes);
// Whether `path` may be written by a recorder that writes as it goes.
bool OutputPathAllowed(Console& c, const std::string& path);
// Everything mixed, into a WAV file as it comes.
bool StartSoundRecording(Console& c, const std::string& path);
void StopSoundRecording(Console& c);

// Reads `path` as an input of the run (an input script, or with `palette` a
// palette file): refused when it is no regular file or larger than
// `maxSize`; the file is then kept off every file the run writes.
bool ReadRunInputFile(Console& c, const std::string& path, uint64_t maxSize, std::string* contents,
                      std::string* error, bool palette = false);
