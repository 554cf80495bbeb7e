// The whole emulated console as one value: every record of every unit, the
// cartridge it runs and the hooks it reports to. Units take the console they
// work on; nothing of a console lives outside it, so any number of consoles
// can run side by side, each on its own thread or interleaved on one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cheats/cheats.h"
#include "console/host.h"
#include "cpu/input.h"
#include "cpu/machine.h"
#include "disk/disk.h"
#include "mappers/board.h"
#include "mappers/mapper_state.h"
#include "save/battery.h"
#include "save/run_inputs.h"
#include "save/snapshot.h"
#include "sound/apu.h"
#include "sound/audio_library.h"
#include "sound/audio_sink.h"
#include "sound/channel_state.h"
#include "sound/mixer.h"
#include "sound/sound_output.h"
#include "sound/wav_writer.h"
#include "trace/debug_watch.h"
#include "trace/trace.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/line_buffer.h"
#include "video/ppu_state.h"
#include "video/render_cache.h"

struct Console {
    // CPU and memory bus.
    CpuStateRecord CpuState;
    uint8_t LowMemory[LowMemorySize + FetchSlack];
    uint8_t* PrgBankTable[5];
    uint8_t* ChrBankTable[8];
    uint8_t* NameTableWindows[4];
    InputStateRecord InputState;
    ControllerPortRecord ControllerPort;
    uint32_t MmxAvailable;  // the wide tile and sprite loops are in use

    // Cartridge and board.
    CartridgeImageRecord CartridgeImage;
    int32_t MapperNumber;
    const BoardRecord* CurrentBoard;
    MapperStateRecord MapperState;

    // Picture unit, frame runners and display.
    PpuStateRecord PpuState;
    uint8_t SpriteMemory[256];
    uint8_t LineBuffer[LineBufferRows][LineBufferWidth];
    bool spriteZeroOnLine;
    RenderCacheRecord RenderCache;
    LineCarryRecord LineCarry;
    uint32_t DisplayRedMask;
    uint16_t NormalColours[64];
    uint16_t GreyColours[64];
    uint16_t EmphasisColours[8][64];  // sets 1-7 used
    uint16_t LineColours[32];
    uint16_t FrameSurface[FrameSurfaceHeight][FrameSurfaceWidth];
    int LineConversion;
    DisplayRecord Display;

    // Sound unit and mixer.
    ApuRegistersRecord ApuRegisters;
    ChannelStateRecord ChannelState[4];
    SoundFrameStateRecord SoundFrameState;
    DmcDecodeRecord DmcDecode;
    SoundOutputRecord SoundOutput;
    AudioLibraryTable AudioLibrary;  // what the sound unit calls; a test may put its own
    MixerRecord Mixer;
    AudioSinksRecord AudioSinks;
    WavWriterRecord AudioRecording;

    // Disk system.
    DiskStateRecord DiskState;
    std::string DiskFileDirectory;

    // Files of the run.
    ImagePathsRecord ImagePaths;
    RunInputsRecord RunInputs;
    BatteryFilesRecord BatteryFiles;
    SnapshotBuffersRecord SnapshotBuffers;
    std::vector<uint8_t> StateUndo;  // a state load's way back, kept from load to load

    // Cheat codes in force (not machine state).
    CheatRecord Cheats;

    // Debug trace, symbols and break.
    TraceLogRecord TraceLog;
    DebugWatchRecord DebugWatch;

    // The host the console shows, plays and reports to; null: none.
    const HostRecord* Host;
    bool HostSoundMuted;   // mixed sound is not handed to the host
    bool SkipDrawing;      // this frame's picture is not converted or presented
    bool SkipConversion;   // nor converted into the frame surface (kept line sources only)
    bool SkipSoundOutput;  // this frame's sound is mixed but not filtered or handed on
    bool Loaded;           // an image is loaded and powered on
};

// A console with every record at its power-off value and no image.
std::unique_ptr<Console> NewMachine();
// The same for a console whose records are all zero already.
void InitMachine(Console& c);

// Reads the image at ImagePaths.imagePath (or the disk system's files when
// MapperNumber is 20) as the cartridge and loads its battery RAM; false after
// the refusal has been shown.
bool LoadCartridge(Console& c);
