#include "save/machine_state.h"

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "cartridge/cartridge.h"
#include "cpu/bus.h"
#include "cpu/machine.h"
#include "disk/disk.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper_state.h"
#include "sound/apu.h"
#include "sound/audio_library.h"
#include "sound/channel_state.h"
#include "sound/sound_output.h"
#include "cpu/input.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/line_buffer.h"
#include "video/ppu.h"
#include "video/render.h"
#include "console/machine.h"

// Numbers are stored in the machine's own byte order, which the display code
// already requires to be little endian.
static_assert(std::endian::native == std::endian::little);

namespace {

constexpr char Magic[8] = {'B', 'r', 'i', 's', 'c', 'a', 'M', 'S'};
constexpr size_t PrgPageSize = 0x2000;
constexpr size_t ChrPageSize = 0x400;
constexpr size_t VideoMemorySize = 0x4000;
constexpr size_t SpriteRamSize = 256;
constexpr uint32_t MaxStoredSample = PcmBufferSize;  // the longest sample the sound unit makes

// Where a window points: a memory region and a byte offset into it.
enum Region : uint8_t { NoRegion, LowMemoryRegion, PrgRegion, ChrRegion, Mmc5Ram0Region, Mmc5Ram1Region, RegionCount };

struct WindowPosition {
    uint8_t region;
    uint32_t offset;
};

// Samples the voices can play, by number: none, the six built waves, the
// delta-modulation (or PCM) sample of the moment.
enum SampleId : uint8_t { NoSample, Duty0Sample, Duty1Sample, Duty2Sample, Duty3Sample, TriangleSample, NoiseSample, DmcSample, SampleIdCount };

struct StoredPlayback {
    uint8_t sample;
    uint64_t position, step;
    int32_t gain, target, rampLeft;
};

// The whole machine, as stored: filled from the machine or from a state, then
// checked, then put in place.
// What a state must agree on with the loaded machine.
struct IdentityRecord {
    uint32_t version, imageTag;
    int32_t mapper, prg16kCount, chrRom8kCount;
    uint32_t prgBytes, chrBytes;
    uint8_t prgStored, patternRomStored, battery;

    bool operator==(const IdentityRecord&) const = default;
};

struct Staged {
    IdentityRecord id;

    CpuStateRecord cpu;
    PpuStateRecord ppu;  // pointers unused
    uint8_t lowMemory[LowMemorySize];
    uint8_t video[VideoMemorySize];
    uint8_t sprites[SpriteRamSize];
    std::vector<uint8_t> prgBlock;    // the program block, for boards that write into it
    std::vector<uint8_t> patternRom;  // the pattern ROM part of the pattern block, likewise
    WindowPosition prgWindows[5], chrWindows[8], nameTables[4], bgBanks[4];
    MapperStateRecord mapper;  // bgBanks unused
    LineCarryRecord carry;
    int32_t readIndex;
    uint8_t spriteZero;
    uint32_t diskPosition;
    int32_t diskIrqEnabled, diskLineCount, diskLineCarry;
    uint8_t sideLoaded;

    ApuRegistersRecord apu;
    ChannelStateRecord channels[4];
    SoundFrameStateRecord soundFrame;
    uint8_t dmcPresent;
    uint32_t dmcLength;
    uint16_t dmcRate, dmcFormat;
    int8_t dmcBytes[MaxStoredSample];

    uint8_t outputOpen;
    int32_t reservedVoices;
    uint8_t voiceAllocated[MaxLibraryVoices], voicePlaying[MaxLibraryVoices];
    int32_t voiceLevel[MaxLibraryVoices];
    StoredPlayback voices[MaxLibraryVoices];
    StoredPlayback tails[MaxMixerTails];
    int32_t tailCount;
    double highPassIn, highPassOut;
    int64_t frameRemainder;
};


// One description of the layout serves writing, reading and counting.
struct Writer {
    uint8_t* at;
    size_t used = 0;
    void Raw(const void* p, size_t n) {
        if (at && n) std::memcpy(at + used, p, n);
        used += n;
    }
    template <class T>
    void Value(T& v) {
        static_assert(std::is_arithmetic_v<T>);
        Raw(&v, sizeof v);
    }
    void Flag(bool& b) {
        uint8_t v = b ? 1 : 0;
        Raw(&v, 1);
    }
};

struct Reader {
    const uint8_t* at;
    size_t size;
    size_t used = 0;
    bool ok = true;
    void Raw(void* p, size_t n) {
        if (!ok || n > size - used) {
            ok = false;
            return;
        }
        if (n) std::memcpy(p, at + used, n);
        used += n;
    }
    template <class T>
    void Value(T& v) {
        static_assert(std::is_arithmetic_v<T>);
        Raw(&v, sizeof v);
    }
    // Any byte but 0 and 1 is refused: no stored flag is anything else.
    void Flag(bool& b) {
        uint8_t v = 0;
        Raw(&v, 1);
        if (v > 1) ok = false;
        b = v == 1;
    }
};

template <class Io>
void Playback(Io& io, StoredPlayback& p) {
    io.Value(p.sample);
    io.Value(p.position);
    io.Value(p.step);
    io.Value(p.gain);
    io.Value(p.target);
    io.Value(p.rampLeft);
}

template <class Io>
void Window(Io& io, WindowPosition& w) {
    io.Value(w.region);
    io.Value(w.offset);
}

// The identity first, so that a state of another image or version stops
// there; the block sizes it names decide the rest of the layout.
template <class Io>
void Identity(Io& io, IdentityRecord& s) {
    io.Value(s.version);
    io.Value(s.imageTag);
    io.Value(s.mapper);
    io.Value(s.prg16kCount);
    io.Value(s.chrRom8kCount);
    io.Value(s.prgBytes);
    io.Value(s.chrBytes);
    io.Value(s.prgStored);
    io.Value(s.patternRomStored);
    io.Value(s.battery);
}

template <class Io>
void Body(Io& io, Staged& s) {
    CpuStateRecord& c = s.cpu;
    io.Value(c.budget), io.Value(c.pc), io.Value(c.p), io.Value(c.a), io.Value(c.x), io.Value(c.y);
    io.Value(c.s), io.Value(c.cycles), io.Value(c.operand), io.Value(c.pendingIrq), io.Value(c.splitPoint);

    PpuStateRecord& p = s.ppu;
    io.Value(p.control1), io.Value(p.control2), io.Value(p.status), io.Value(p.spriteAddress);
    io.Value(p.hScroll), io.Value(p.vScroll), io.Value(p.scrollToggle), io.Value(p.addressToggle);
    io.Value(p.ppuAddress), io.Value(p.readBuffer), io.Value(p.splitLine), io.Value(p.scanline);
    io.Value(p.renderLine);

    io.Raw(s.lowMemory, sizeof s.lowMemory);
    io.Raw(s.video, sizeof s.video);
    io.Raw(s.sprites, sizeof s.sprites);
    io.Raw(s.prgBlock.data(), s.prgBlock.size());
    io.Raw(s.patternRom.data(), s.patternRom.size());
    for (WindowPosition& w : s.prgWindows) Window(io, w);
    for (WindowPosition& w : s.chrWindows) Window(io, w);
    for (WindowPosition& w : s.nameTables) Window(io, w);
    for (WindowPosition& w : s.bgBanks) Window(io, w);

    // Every board register is a plain number (the pattern pages of the MMC5
    // travel as window positions above).
    io.Raw(&s.mapper, sizeof s.mapper);
    io.Raw(&s.carry, sizeof s.carry);
    io.Value(s.readIndex);
    io.Value(s.spriteZero);
    io.Value(s.diskPosition), io.Value(s.diskIrqEnabled), io.Value(s.diskLineCount), io.Value(s.diskLineCarry);
    io.Value(s.sideLoaded);

    ApuRegistersRecord& a = s.apu;
    io.Value(a.SQR1CNTL1), io.Value(a.SQR1CNTL2), io.Value(a.SQR1FRQ1), io.Value(a.SQR1FRQ2);
    io.Value(a.SQR2CNTL1), io.Value(a.SQR2CNTL2), io.Value(a.SQR2FRQ1), io.Value(a.SQR2FRQ2);
    io.Value(a.TRICNTL1), io.Value(a.TRIFRQ1), io.Value(a.TRIFRQ2);
    io.Value(a.RNDCNTL1), io.Value(a.RNDFRQ1), io.Value(a.RNDFRQ2);
    io.Value(a.DMCCNTL), io.Value(a.DMCADDR), io.Value(a.DMCLEN);
    io.Value(a.channelEnable), io.Value(a.channelStatus);
    for (bool& w : a.written) io.Flag(w);
    io.Raw(a.pcmBuffer, sizeof a.pcmBuffer);
    io.Value(a.pcmCount), io.Value(a.pcmWritesThisFrame), io.Value(a.frameIrqEnabled), io.Value(a.frameIrqFlag);
    for (ChannelStateRecord& ch : s.channels) {
        io.Value(ch.level), io.Value(ch.lengthCounter);
        io.Flag(ch.active);
        io.Value(ch.lastDuty);
    }
    io.Flag(s.soundFrame.dmcPlaying);
    io.Value(s.soundFrame.frameCount);
    io.Value(s.dmcPresent), io.Value(s.dmcLength), io.Value(s.dmcRate), io.Value(s.dmcFormat);
    io.Raw(s.dmcBytes, sizeof s.dmcBytes);

    io.Value(s.outputOpen), io.Value(s.reservedVoices);
    for (int i = 0; i < MaxLibraryVoices; ++i) {
        io.Value(s.voiceAllocated[i]), io.Value(s.voicePlaying[i]), io.Value(s.voiceLevel[i]);
        Playback(io, s.voices[i]);
    }
    for (StoredPlayback& t : s.tails) Playback(io, t);
    io.Value(s.tailCount);
    io.Value(s.highPassIn), io.Value(s.highPassOut), io.Value(s.frameRemainder);
}

// ---- The loaded machine's memory blocks.

bool MachineLoaded(Console& c) {
    return c.CartridgeImage.prgRom && c.CartridgeImage.chrBlock && c.PpuState.videoMemory && c.PpuState.spriteRam &&
           c.CurrentBoard;
}

// The program block: the 8 KB pages of the page table that lie in order from
// its start (for the disk system this includes its RAM page).
size_t PrgBlockBytes(Console& c) {
    int pages = 0;
    while (pages < 256 && c.CartridgeImage.prgPages[pages] &&
           c.CartridgeImage.prgPages[pages] == c.CartridgeImage.prgRom + PrgPageSize * pages)
        ++pages;
    return PrgPageSize * pages;
}

// The pattern block: pattern ROM, if any, then the video memory.
size_t ChrBlockBytes(Console& c) { return static_cast<size_t>(c.PpuState.videoMemory - c.CartridgeImage.chrBlock) + VideoMemorySize; }
size_t PatternRomBytes(Console& c) { return ChrBlockBytes(c) - VideoMemorySize; }

// Only a board with its own write path (the disk system) stores into its
// program block.
bool PrgBlockWritten(Console& c) { return c.CurrentBoard->cartridgeWrite != nullptr; }

// Pattern ROM changes where name tables can show it (the picture unit then
// writes name-table bytes into it) or where pattern RAM sits beside it.
bool PatternRomWritten(Console& c) {
    return PatternRomBytes(c) > 0 &&
           (c.CurrentBoard == &Namco106Board || c.CurrentBoard == &Sunsoft4Board || c.CurrentBoard->patternRamWithRom);
}

struct RegionSpan {
    uint8_t* start;
    size_t size;
};

RegionSpan RegionOf(Console& c, int region) {
    switch (region) {
        case LowMemoryRegion: return {c.LowMemory, LowMemorySize};
        case PrgRegion: return {c.CartridgeImage.prgRom, PrgBlockBytes(c)};
        case ChrRegion: return {c.CartridgeImage.chrBlock, ChrBlockBytes(c)};
        case Mmc5Ram0Region: return {c.MapperState.mmc5.prgRam[0], Mmc5PrgRamSize};
        case Mmc5Ram1Region: return {c.MapperState.mmc5.prgRam[1], Mmc5PrgRamSize};
        default: return {nullptr, 0};
    }
}

WindowPosition PositionOf(Console& c, const uint8_t* window) {
    if (!window) return {NoRegion, 0};
    const uintptr_t at = reinterpret_cast<uintptr_t>(window);
    for (int r = LowMemoryRegion; r < RegionCount; ++r) {
        const RegionSpan span = RegionOf(c, r);
        const uintptr_t start = reinterpret_cast<uintptr_t>(span.start);
        if (at >= start && at - start < span.size) return {static_cast<uint8_t>(r), static_cast<uint32_t>(at - start)};
    }
    return {RegionCount, 0};  // outside every block: no state can hold it
}

// A whole window of `windowSize` bytes inside its region; null only where
// the machine has null now.
bool PositionFits(Console& c, const WindowPosition& w, size_t windowSize, const uint8_t* current) {
    if (w.region == NoRegion) return current == nullptr && w.offset == 0;
    if (current == nullptr || w.region >= RegionCount) return false;
    const RegionSpan span = RegionOf(c, w.region);
    return span.size >= windowSize && w.offset <= span.size - windowSize;
}

uint8_t* PointerAt(Console& c, const WindowPosition& w) {
    if (w.region == NoRegion) return nullptr;
    return RegionOf(c, w.region).start + w.offset;
}

// ---- Samples.

SampleDescriptor* DescriptorOf(Console& c, int id) {
    switch (id) {
        case Duty0Sample: case Duty1Sample: case Duty2Sample: case Duty3Sample:
            return c.SoundOutput.dutyWaves[id - Duty0Sample];
        case TriangleSample: return c.SoundOutput.triangleWave;
        case NoiseSample: return c.SoundOutput.noiseWave;
        case DmcSample: return c.SoundOutput.dmcWave;
        default: return nullptr;
    }
}

// False for a sample the state has no number for (a freed one still fading).
bool IdOf(Console& c, const MixerPlaybackState& p, uint8_t& id) {
    id = NoSample;
    if (p.retired) return false;
    if (!p.sample) return true;
    for (int i = Duty0Sample; i < SampleIdCount; ++i)
        if (DescriptorOf(c, i) == p.sample) {
            id = static_cast<uint8_t>(i);
            return true;
        }
    return false;
}

bool StorePlayback(Console& c, const MixerPlaybackState& in, StoredPlayback& out) {
    out = {0, in.position, in.step, in.gain, in.target, in.rampLeft};
    return IdOf(c, in, out.sample);
}

MixerPlaybackState PlaybackFor(Console& c, const StoredPlayback& in, SampleDescriptor* dmc) {
    const SampleDescriptor* sample = in.sample == DmcSample ? dmc : DescriptorOf(c, in.sample);
    return {sample, false, in.position, in.step, in.gain, in.target, in.rampLeft};
}

// ---- Taking and checking.

IdentityRecord IdentityNow(Console& c, uint32_t imageTag) {
    IdentityRecord s{};
    s.version = MachineStateVersion;
    s.imageTag = imageTag;
    s.mapper = c.MapperNumber;
    s.prg16kCount = c.CartridgeImage.prg16kCount;
    s.chrRom8kCount = c.CartridgeImage.chrRom8kCount;
    s.prgBytes = static_cast<uint32_t>(PrgBlockBytes(c));
    s.chrBytes = static_cast<uint32_t>(ChrBlockBytes(c));
    s.prgStored = PrgBlockWritten(c) ? 1 : 0;
    s.patternRomStored = PatternRomWritten(c) ? 1 : 0;
    s.battery = c.CartridgeImage.battery;
    return s;
}

// The identity, and room for the blocks it says are stored.
void FillIdentity(Console& c, Staged& s, uint32_t imageTag) {
    s.id = IdentityNow(c, imageTag);
    s.prgBlock.resize(s.id.prgStored ? s.id.prgBytes : 0);
    s.patternRom.resize(s.id.patternRomStored ? PatternRomBytes(c) : 0);
}

bool Capture(Console& c, Staged& s, uint32_t imageTag) {
    FillIdentity(c, s, imageTag);
    s.cpu = c.CpuState;
    s.ppu = c.PpuState;
    s.ppu.spriteRam = s.ppu.videoMemory = nullptr;
    std::memcpy(s.lowMemory, c.LowMemory, sizeof s.lowMemory);
    std::memcpy(s.video, c.PpuState.videoMemory, sizeof s.video);
    std::memcpy(s.sprites, c.PpuState.spriteRam, sizeof s.sprites);
    if (!s.prgBlock.empty()) std::memcpy(s.prgBlock.data(), c.CartridgeImage.prgRom, s.prgBlock.size());
    if (!s.patternRom.empty()) std::memcpy(s.patternRom.data(), c.CartridgeImage.chrBlock, s.patternRom.size());
    for (int i = 0; i < 5; ++i) s.prgWindows[i] = PositionOf(c, c.PrgBankTable[i]);
    for (int i = 0; i < 8; ++i) s.chrWindows[i] = PositionOf(c, c.ChrBankTable[i]);
    for (int i = 0; i < 4; ++i) {
        s.nameTables[i] = PositionOf(c, c.NameTableWindows[i]);
        s.bgBanks[i] = PositionOf(c, c.MapperState.mmc5.bgBanks[i]);
    }
    s.mapper = c.MapperState;
    for (uint8_t*& page : s.mapper.mmc5.bgBanks) page = nullptr;
    s.carry = c.LineCarry;
    s.readIndex = c.ControllerPort.readIndex;
    s.spriteZero = c.spriteZeroOnLine ? 1 : 0;
    s.diskPosition = c.DiskState.diskPosition;
    s.diskIrqEnabled = c.DiskState.diskIrqEnabled;
    s.diskLineCount = c.DiskState.diskLineCount;
    s.diskLineCarry = c.DiskState.diskLineCarry;
    s.sideLoaded = c.DiskState.sideLoaded ? 1 : 0;

    s.apu = c.ApuRegisters;
    for (int i = 0; i < 4; ++i) s.channels[i] = c.ChannelState[i];
    s.soundFrame = c.SoundFrameState;
    const SampleDescriptor* dmc = c.SoundOutput.dmcWave;
    std::memset(s.dmcBytes, 0, sizeof s.dmcBytes);
    s.dmcPresent = dmc && dmc->data ? 1 : 0;
    s.dmcLength = s.dmcRate = s.dmcFormat = 0;
    if (s.dmcPresent) {
        if (dmc->length > MaxStoredSample) return false;
        s.dmcLength = dmc->length;
        s.dmcRate = dmc->sampleRate;
        s.dmcFormat = dmc->format;
        std::memcpy(s.dmcBytes, dmc->data, dmc->length);
    }

    MixerState mixer;
    ExportMixerState(c, mixer);
    s.outputOpen = mixer.outputOpen ? 1 : 0;
    s.reservedVoices = mixer.reservedVoices;
    for (int i = 0; i < MaxLibraryVoices; ++i) {
        s.voiceAllocated[i] = mixer.voices[i].allocated ? 1 : 0;
        s.voicePlaying[i] = mixer.voices[i].playing ? 1 : 0;
        s.voiceLevel[i] = mixer.voices[i].level;
        if (!StorePlayback(c, mixer.voices[i].now, s.voices[i])) return false;
    }
    for (StoredPlayback& t : s.tails) t = StoredPlayback{};
    s.tailCount = mixer.tailCount;
    // Tails fade out within one mixed frame, so between frames none plays a
    // freed sample; should one ever do, no state is made rather than an
    // inexact one.
    for (int i = 0; i < mixer.tailCount; ++i)
        if (!StorePlayback(c, mixer.tails[i], s.tails[i])) return false;
    s.highPassIn = mixer.highPassIn;
    s.highPassOut = mixer.highPassOut;
    s.frameRemainder = mixer.frameRemainder;
    return true;
}

bool Within(int64_t v, int64_t low, int64_t high) { return v >= low && v <= high; }

// Register values come from byte writes and counters from them; far larger
// ones are no state the machine reaches, and arithmetic on them could
// overflow.
constexpr int64_t RegisterBound = 1 << 24;

// Board registers that are all 32-bit numbers.
template <class Group>
bool NumbersInBound(const Group& group) {
    static_assert(sizeof(Group) % sizeof(int32_t) == 0);
    int32_t words[sizeof(Group) / sizeof(int32_t)];
    std::memcpy(words, &group, sizeof group);
    for (int32_t w : words)
        if (!Within(w, -RegisterBound, RegisterBound)) return false;
    return true;
}

bool RegistersInBound(const MapperStateRecord& m) {
    for (int32_t v : {m.lineIrqCounter, m.lineIrqEnabled, m.mmc1.bank32k, m.mmc1.bankMode1, m.mmc1.bankMode3,
                      m.mmc5.prgMode, m.mmc5.chrMode, m.mmc5.ramProtect1, m.mmc5.ramProtect2, m.mmc5.exRamMode,
                      m.mmc5.irqLine, m.mmc5.irqEnabled, m.mmc5.multiplicand, m.mmc5.multiplier,
                      m.namco.autoIncrement, m.namco.irqCounter, m.namco.irqEnabled, m.namco.irqLine})
        if (!Within(v, -RegisterBound, RegisterBound)) return false;
    return NumbersInBound(m.mmc3) && NumbersInBound(m.latches) && NumbersInBound(m.vrc) && NumbersInBound(m.bandai) &&
           NumbersInBound(m.jaleco) && NumbersInBound(m.sunsoft) && NumbersInBound(m.irem) && NumbersInBound(m.taito);
}

// Values the machine itself never leaves, where code indexes, shifts or
// divides by them.
bool Reachable(Console& c, const Staged& s) {
    const CpuStateRecord& cpu = s.cpu;
    if (cpu.pc > 0xFFFF || cpu.p > 0xFF || cpu.a > 0xFF || cpu.x > 0xFF || cpu.y > 0xFF || !Within(cpu.s, 0x100, 0x1FF))
        return false;
    constexpr int64_t CycleBound = 1 << 20;
    if (!Within(cpu.budget, -CycleBound, CycleBound) || !Within(cpu.cycles, -CycleBound, CycleBound) ||
        !Within(cpu.splitPoint, 0, 1024))
        return false;
    const PpuStateRecord& p = s.ppu;
    if (!Within(p.scanline, 0, 262) || !Within(p.renderLine, 0, 262) || !Within(p.splitLine, -1, 262)) return false;

    for (int i = 0; i < 5; ++i)
        if (!PositionFits(c, s.prgWindows[i], PrgPageSize, c.PrgBankTable[i])) return false;
    for (int i = 0; i < 8; ++i)
        if (!PositionFits(c, s.chrWindows[i], ChrPageSize, c.ChrBankTable[i])) return false;
    for (int i = 0; i < 4; ++i)
        if (!PositionFits(c, s.nameTables[i], ChrPageSize, c.NameTableWindows[i]) ||
            !PositionFits(c, s.bgBanks[i], ChrPageSize, c.MapperState.mmc5.bgBanks[i]))
            return false;

    const MapperStateRecord& m = s.mapper;
    if (!RegistersInBound(m)) return false;
    if (!Within(cpu.pendingIrq, 0, RegisterBound)) return false;
    for (int r = 0; r < 4; ++r)
        if (m.mmc1.shiftCount[r] > 4 || m.mmc1.shift[r] > 0x1F) return false;
    // Fixed by the image at power-on.
    if (m.mmc1.bankCount != c.MapperState.mmc1.bankCount) return false;
    if (!Within(m.mmc5.ramSelect, 0, 1) || !Within(m.sunsoft.fme7Command, 0, 15)) return false;
    if (!Within(m.sunsoft.ntPage0, 0, c.CartridgeImage.chrPageCount - 1) ||
        !Within(m.sunsoft.ntPage1, 0, c.CartridgeImage.chrPageCount - 1))
        return false;
    constexpr int64_t CarryBound = 1024;
    for (int32_t carry : {s.carry.generic, s.carry.mmc3, s.carry.mmc5, s.carry.mmc4, s.carry.bandai, s.carry.jaleco,
                          s.carry.namco, s.carry.vrc, s.carry.mapper33, s.carry.sunsoft, s.diskLineCarry})
        if (!Within(carry, -CarryBound, CarryBound)) return false;
    if (s.spriteZero > 1 || s.sideLoaded != (c.DiskState.sideLoaded ? 1 : 0)) return false;

    if (!Within(s.apu.pcmCount, 0, PcmBufferSize) || !Within(s.apu.pcmWritesThisFrame, 0, RegisterBound))
        return false;
    for (const ChannelStateRecord& ch : s.channels)
        if (!Within(ch.level, 0, FullLevel) || !Within(ch.lengthCounter, -RegisterBound, RegisterBound)) return false;
    // Frame and line counts run for years before they come near these.
    constexpr int64_t CountBound = int64_t{1} << 30;
    if (!Within(s.soundFrame.frameCount, 0, CountBound) || !Within(s.diskLineCount, 0, CountBound) ||
        !Within(s.diskIrqEnabled, -RegisterBound, RegisterBound) || !Within(s.readIndex, 0, 7))
        return false;
    if (s.dmcPresent > 1) return false;
    if (s.dmcPresent &&
        (!Within(s.dmcLength, 1, MaxStoredSample) || (s.dmcFormat != SampleOneShot && s.dmcFormat != SampleLooping)))
        return false;
    if (s.outputOpen > 1) return false;
    for (int i = 0; i < MaxLibraryVoices; ++i) {
        if (s.voiceAllocated[i] > 1 || s.voicePlaying[i] > 1 || s.voices[i].sample >= SampleIdCount) return false;
        if (s.voices[i].sample == DmcSample && !s.dmcPresent) return false;
    }
    if (!Within(s.tailCount, 0, MaxMixerTails)) return false;
    for (const StoredPlayback& t : s.tails)
        if (t.sample >= SampleIdCount || (t.sample == DmcSample && !s.dmcPresent)) return false;
    return true;
}

void Apply(Console& c, const Staged& s, SampleDescriptor* dmc) {
    c.CpuState = s.cpu;
    PpuStateRecord ppu = s.ppu;
    ppu.spriteRam = c.PpuState.spriteRam;
    ppu.videoMemory = c.PpuState.videoMemory;
    c.PpuState = ppu;
    std::memcpy(c.LowMemory, s.lowMemory, sizeof s.lowMemory);
    std::memcpy(c.PpuState.videoMemory, s.video, sizeof s.video);
    std::memcpy(c.PpuState.spriteRam, s.sprites, sizeof s.sprites);
    if (!s.prgBlock.empty()) std::memcpy(c.CartridgeImage.prgRom, s.prgBlock.data(), s.prgBlock.size());
    if (!s.patternRom.empty()) std::memcpy(c.CartridgeImage.chrBlock, s.patternRom.data(), s.patternRom.size());
    c.MapperState = s.mapper;
    for (int i = 0; i < 5; ++i) c.PrgBankTable[i] = PointerAt(c, s.prgWindows[i]);
    for (int i = 0; i < 8; ++i) c.ChrBankTable[i] = PointerAt(c, s.chrWindows[i]);
    for (int i = 0; i < 4; ++i) {
        c.NameTableWindows[i] = PointerAt(c, s.nameTables[i]);
        c.MapperState.mmc5.bgBanks[i] = PointerAt(c, s.bgBanks[i]);
    }
    c.LineCarry = s.carry;
    c.ControllerPort.readIndex = s.readIndex;
    c.spriteZeroOnLine = s.spriteZero != 0;
    c.DiskState.diskPosition = s.diskPosition;
    c.DiskState.diskIrqEnabled = s.diskIrqEnabled;
    c.DiskState.diskLineCount = s.diskLineCount;
    c.DiskState.diskLineCarry = s.diskLineCarry;

    c.ApuRegisters = s.apu;
    for (int i = 0; i < 4; ++i) c.ChannelState[i] = s.channels[i];
    c.SoundFrameState = s.soundFrame;
    // The old sample goes only now that no voice plays it any more.
    SampleDescriptor* old = c.SoundOutput.dmcWave;
    c.SoundOutput.dmcWave = dmc;
    DestroySample(c, old);
}

// The sound state as the mixer takes it, the stored samples resolved.
MixerState MixerFor(Console& c, const Staged& s, SampleDescriptor* dmc) {
    MixerState mixer{};
    mixer.outputOpen = s.outputOpen != 0;
    mixer.reservedVoices = s.reservedVoices;
    for (int i = 0; i < MaxLibraryVoices; ++i)
        mixer.voices[i] = {s.voiceAllocated[i] != 0, s.voicePlaying[i] != 0, s.voiceLevel[i], PlaybackFor(c, s.voices[i], dmc)};
    for (int i = 0; i < MaxMixerTails; ++i) mixer.tails[i] = PlaybackFor(c, s.tails[i], dmc);
    mixer.tailCount = s.tailCount;
    mixer.highPassIn = s.highPassIn;
    mixer.highPassOut = s.highPassOut;
    mixer.frameRemainder = s.frameRemainder;
    return mixer;
}

size_t BodySize(Staged& s) {
    Writer counter{nullptr};
    counter.Raw(Magic, sizeof Magic);
    Identity(counter, s.id);
    Body(counter, s);
    return counter.used + sizeof(uint32_t);
}

bool Refuse(const char** why, const char* reason) {
    if (why) *why = reason;
    return false;
}

}  // namespace

uint32_t MachineStateCrc(const uint8_t* data, size_t size, uint32_t crc) {
    static const auto Table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = Table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

size_t MachineStateSize(Console& c) {
    if (!MachineLoaded(c)) return 0;
    const auto stage = std::make_unique<Staged>();
    Staged& Stage = *stage;
    FillIdentity(c, Stage, 0);
    return BodySize(Stage);
}

bool SaveMachineState(Console& c, uint8_t* out, size_t size, uint32_t imageTag) {
    if (!MachineLoaded(c) || out == nullptr) return false;
    const auto stage = std::make_unique<Staged>();
    Staged& Stage = *stage;
    if (!Capture(c, Stage, imageTag)) return false;
    const size_t needed = BodySize(Stage);
    if (size < needed) return false;
    Writer writer{out};
    writer.Raw(Magic, sizeof Magic);
    Identity(writer, Stage.id);
    Body(writer, Stage);
    const uint32_t crc = MachineStateCrc(out, writer.used);
    writer.Value(crc);
    // A larger buffer's rest is zeroed, so the state's bytes are all defined.
    std::memset(out + writer.used, 0, size - writer.used);
    return true;
}

bool LoadMachineState(Console& c, const uint8_t* data, size_t size, uint32_t imageTag, const char** why) {
    if (!MachineLoaded(c)) return Refuse(why, "no game is loaded");
    if (data == nullptr || size < sizeof Magic || std::memcmp(data, Magic, sizeof Magic) != 0)
        return Refuse(why, "not a state of this emulator");
    Reader reader{data, size};
    char magic[sizeof Magic];
    reader.Raw(magic, sizeof magic);
    const auto stage = std::make_unique<Staged>();
    Staged& s = *stage;
    IdentityRecord id{};
    Identity(reader, id);
    if (!reader.ok) return Refuse(why, "the state is cut short");
    if (id.version != MachineStateVersion) return Refuse(why, "a state of another version");
    if (!(id == IdentityNow(c, imageTag))) return Refuse(why, "a state of another game");
    FillIdentity(c, s, imageTag);
    Body(reader, s);
    uint32_t crc = 0;
    const size_t covered = reader.used;
    reader.Value(crc);
    if (!reader.ok) return Refuse(why, "the state is cut short");
    // A frontend may hand back a buffer longer than the state; the rest is zero.
    for (size_t i = reader.used; i < size; ++i)
        if (data[i] != 0) return Refuse(why, "the state is damaged");
    if (MachineStateCrc(data, covered) != crc) return Refuse(why, "the state is damaged");
    if (!Reachable(c, s)) return Refuse(why, "the state holds values the machine cannot reach");

    // Everything that can fail comes before anything changes: the sample
    // first, then the mixer, which checks its part itself.
    SampleDescriptor* dmc = nullptr;
    if (s.dmcPresent) {
        dmc = CreateSample(c, s.dmcBytes, s.dmcLength, s.dmcRate, s.dmcFormat);
        if (dmc == nullptr) return Refuse(why, "no memory for the state's sound");
    }
    if (!ImportMixerState(c, MixerFor(c, s, dmc))) {
        DestroySample(c, dmc);
        return Refuse(why, "the state holds values the machine cannot reach");
    }
    Apply(c, s, dmc);
    return true;
}

void ClearMachine(Console& c) {
    c.CpuState = {};
    c.PpuState = {};
    std::memset(c.LowMemory, 0, sizeof c.LowMemory);
    for (uint8_t*& w : c.PrgBankTable) w = nullptr;
    for (uint8_t*& w : c.ChrBankTable) w = nullptr;
    for (uint8_t*& w : c.NameTableWindows) w = nullptr;
    std::memset(&c.CartridgeImage, 0, sizeof c.CartridgeImage);
    c.MapperNumber = 0;
    SelectBoard(c, 0);
    std::memset(&c.MapperState, 0, sizeof c.MapperState);
    c.LineCarry = {};
    c.ControllerPort = {};
    c.InputState = {};
    c.spriteZeroOnLine = false;
    std::memset(c.LineBuffer, 0, sizeof c.LineBuffer);
    std::memset(c.FrameSurface, 0, sizeof c.FrameSurface);
    std::memset(&c.DiskState, 0, sizeof c.DiskState);
    std::memset(&c.ApuRegisters, 0, sizeof c.ApuRegisters);
    for (ChannelStateRecord& ch : c.ChannelState) ch = {};
    c.SoundFrameState = {};
    c.SoundOutput = {};
}
