// Observing a cartridge board in tests: the program page, pattern page and
// name-table page each window shows after a sequence of register writes, the
// trace lines the writes leave, the IRQ counter the registers load, and the
// frame runners that clock the counters. Images are large by default (512 KB
// of program ROM, 256 KB of pattern ROM), so the top bits of every bank field
// select pages that exist.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cartridge/cartridge.h"
#include "cpu/bus.h"
#include "cpu/input.h"
#include "cpu/machine.h"
#include "mappers/mapper.h"
#include "sound/apu.h"
#include "tests/harness.h"
#include "tests/test_console.h"
#include "trace/trace.h"
#include "video/frame.h"
#include "video/ppu.h"

namespace board {

using Prg = std::array<int, 5>;  // $6000, $8000 ... $E000
using Chr = std::array<int, 8>;  // PPU $0000, $0400 ... $1C00
using Nt = std::array<int, 4>;   // PPU $2000, $2400, $2800, $2C00

// Program windows show a ROM page (0 on) or one of these.
constexpr int PrgRam = -1;                               // the program RAM of LowMemory
constexpr int Mmc5Ram(int block) { return -2 - block; }  // the MMC5's own two blocks
constexpr int Elsewhere = -99;                           // none of the above

// Pattern windows show a pattern page (ROM, or the pattern RAM of an image
// without ROM), or ChrRam(n): 1 KB page n of the video memory on an image
// with pattern ROM (the extra pattern RAM of mapper 77).
constexpr int ChrRam(int page) { return 0x2000 + page; }

// Name tables: 0-3 the video memory's name-table pages, RomNt(p) pattern page p.
constexpr int RomNt(int page) { return 0x1000 + page; }
// Pattern windows on name-table page p of the video memory (mapper 218).
constexpr int NtChr(int page) { return 0x3000 + page; }

constexpr Nt VerticalNt = {0, 1, 0, 1};
constexpr Nt HorizontalNt = {0, 0, 1, 1};
constexpr Nt LowerNt = {0, 0, 0, 0};
constexpr Nt UpperNt = {1, 1, 1, 1};
constexpr Nt FourScreenNt = {0, 1, 2, 3};

// Header byte 6 bits.
constexpr uint8_t VerticalFlag = 0x01;
constexpr uint8_t BatteryFlag = 0x02;
constexpr uint8_t FourScreenFlag = 0x08;

// The default image: 32 x 16 KB (64 program pages), 32 x 8 KB (256 pattern pages).
constexpr int LargePrg16k = 32;
constexpr int LargeChr8k = 32;

struct Write {
    uint32_t address;
    uint8_t value;
};

// Write lists joined in order.
inline std::vector<Write> Join(std::initializer_list<std::vector<Write>> parts) {
    std::vector<Write> all;
    for (const std::vector<Write>& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// FME-7 parameters (command, value), each through the command register
// at $8000 and the parameter register at $A000.
inline std::vector<Write> Fme7(std::initializer_list<std::pair<int, int>> parameters) {
    std::vector<Write> writes;
    for (const auto& [command, value] : parameters) {
        writes.push_back({0x8000, static_cast<uint8_t>(command)});
        writes.push_back({0xA000, static_cast<uint8_t>(value)});
    }
    return writes;
}

inline int ProgramPageOf(const uint8_t* block) {
    for (int p = 0; p < tc.CartridgeImage.prgPageCount; ++p)
        if (tc.CartridgeImage.prgPages[p] == block) return p;
    if (block == tc.LowMemory + 0x6000) return PrgRam;
    for (int b = 0; b < 2; ++b)
        if (block == tc.MapperState.mmc5.prgRam[b]) return Mmc5Ram(b);
    return Elsewhere;
}

inline Prg ProgramPages() {
    Prg pages;
    for (int w = 0; w < 5; ++w) pages[w] = ProgramPageOf(tc.PrgBankTable[w]);
    return pages;
}

// The pattern page a block is, by address; -1 when it is none.
inline int PatternPageOf(const uint8_t* block) {
    for (int p = 0; p < tc.CartridgeImage.chrPageCount; ++p)
        if (tc.CartridgeImage.chrPages[p] == block) return p;
    for (int p = 0; p < 8; ++p)
        if (block == tc.PpuState.videoMemory + 0x400 * p) return ChrRam(p);
    for (int p = 0; p < 4; ++p)
        if (block == tc.PpuState.videoMemory + 0x2000 + 0x400 * p) return NtChr(p);
    return -1;
}

inline Chr PatternPages() {
    Chr pages;
    for (int w = 0; w < 8; ++w) pages[w] = PatternPageOf(tc.ChrBankTable[w]);
    return pages;
}

// Pattern pages first..first + 7.
constexpr Chr ChrFrom(int first) {
    return {first, first + 1, first + 2, first + 3, first + 4, first + 5, first + 6, first + 7};
}
// Four pages from a at $0000 and four from b at $1000.
constexpr Chr ChrHalves(int a, int b) { return {a, a + 1, a + 2, a + 3, b, b + 1, b + 2, b + 3}; }

inline Nt NameTablePages() {
    Nt pages;
    for (int slot = 0; slot < 4; ++slot) {
        pages[slot] = -1;
        for (int p = 0; p < 4; ++p)
            if (tc.NameTableWindows[slot] == tc.PpuState.videoMemory + 0x2000 + 0x400 * p) pages[slot] = p;
        if (pages[slot] < 0 && PatternPageOf(tc.NameTableWindows[slot]) >= 0)
            pages[slot] = RomNt(PatternPageOf(tc.NameTableWindows[slot]));
    }
    return pages;
}

// An image of prg16k x 16 KB and chr8k x 8 KB on the mapper, every page
// marked with its number (test::MakeImage). Unsupported numbers print a line,
// which is swallowed.
// A submapper other than 0 makes the header NES 2.0.
inline void Load(int mapper, int prg16k = LargePrg16k, int chr8k = LargeChr8k, uint8_t flags6 = 0,
                 int submapper = 0) {
    testing::internal::CaptureStderr();
    test::ImageSpec shape{prg16k, chr8k, mapper, flags6};
    shape.nes20 = submapper != 0;
    shape.submapper = submapper;
    const bool loaded = test::LoadImageBytes(test::MakeImage(shape));
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(loaded) << "mapper " << mapper;
    if (submapper != 0) {
        tc.CartridgeImage.submapper = submapper;
        MapperPowerOn(tc);
    }
}

inline void Apply(const std::vector<Write>& writes) {
    for (const Write& w : writes) BusWrite(tc, w.value, w.address);
}

// A table row: writes on a fresh image and the pages every window should show
// after them. Defaults: the large image, its power-on layout for the boards
// with the default one, horizontal name tables.
struct WindowCase {
    const char* name;
    int mapper;
    std::vector<Write> writes;
    Prg prg = {PrgRam, 0, 1, 62, 63};
    Chr chr = ChrFrom(0);
    Nt nt = HorizontalNt;
    int prg16k = LargePrg16k;
    int chr8k = LargeChr8k;
    uint8_t flags6 = 0;
    int submapper = 0;
    friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }
};

inline void ExpectWindows(const WindowCase& c) {
    Load(c.mapper, c.prg16k, c.chr8k, c.flags6, c.submapper);
    Apply(c.writes);
    EXPECT_EQ(ProgramPages(), c.prg);
    EXPECT_EQ(PatternPages(), c.chr);
    EXPECT_EQ(NameTablePages(), c.nt);
}

// Names parameterised tests after their rows' `name`.
struct ByName {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};

// ---------------------------------------------------------------------------
// Trace lines.

// Tracing on and the buffer empty for a scope; off and empty again after it.
class Tracing {
public:
    Tracing() {
        InitTrace(tc);
        SetTraceActive(tc, true);
    }
    ~Tracing() { InitTrace(tc); }
    Tracing(const Tracing&) = delete;
    Tracing& operator=(const Tracing&) = delete;
};

inline std::string TraceText() { return std::string(tc.TraceLog.buffer.get(), tc.TraceLog.traceLength); }

// The entry line a board handler appends for a write: "\nVV to AAAA\n".
inline std::string EntryLine(uint8_t value, uint32_t address) {
    char line[24];
    std::snprintf(line, sizeof line, "\n%02X to %04X\n", value, address);
    return line;
}

// ---------------------------------------------------------------------------
// IRQ counters.

using Field = int32_t& (*)();

// The counter a board's registers load and the enable they set: the fields
// its frame runner reads.
struct CounterFields {
    Field count;
    Field enabled;
};

inline CounterFields CounterOf(int mapper) {
    switch (mapper) {
        case 5: return {[]() -> int32_t& { return tc.MapperState.mmc5.irqLine; }, []() -> int32_t& { return tc.MapperState.mmc5.irqEnabled; }};
        case 16: case 17: return {[]() -> int32_t& { return tc.MapperState.bandai.irqCounter; }, []() -> int32_t& { return tc.MapperState.bandai.irqEnabled; }};
        case 18: return {[]() -> int32_t& { return tc.MapperState.jaleco.irqCounter; }, []() -> int32_t& { return tc.MapperState.jaleco.irqEnabled; }};
        case 19: return {[]() -> int32_t& { return tc.MapperState.namco.irqCounter; }, []() -> int32_t& { return tc.MapperState.namco.irqEnabled; }};
        case 21: case 22: case 23: case 24: case 25: case 26: case 73: case 75: case 85:
            return {[]() -> int32_t& { return tc.MapperState.lineIrqCounter; }, []() -> int32_t& { return tc.MapperState.vrc.irqEnabled; }};
        case 64: return {[]() -> int32_t& { return tc.MapperState.rambo1.irqCounter; }, []() -> int32_t& { return tc.MapperState.rambo1.irqEnabled; }};
        case 67: case 68: case 69: return {[]() -> int32_t& { return tc.MapperState.sunsoft.irqCounter; }, []() -> int32_t& { return tc.MapperState.sunsoft.irqEnabled; }};
        default: return {[]() -> int32_t& { return tc.MapperState.lineIrqCounter; }, []() -> int32_t& { return tc.MapperState.lineIrqEnabled; }};  // MMC3, Irem, Taito
    }
}

// ---------------------------------------------------------------------------
// Frame runners, with the cycle carry each keeps and the boards it runs.

struct Runner {
    const char* name;
    FrameRunner run;
    int32_t* carry;
    std::vector<int> mappers;  // empty for the generic runner: every other number
    friend void PrintTo(const Runner& r, std::ostream* os) { *os << r.name; }
};

namespace runners {

inline const Runner Generic{"Generic", RunGenericFrame, &tc.LineCarry.generic, {}};
inline const Runner Mmc3{"Mmc3", RunMmc3Frame, &tc.LineCarry.mmc3, {4, 118, 119}};
inline const Runner Mmc5{"Mmc5", RunMmc5Frame, &tc.LineCarry.mmc5, {5}};
inline const Runner Mmc4{"Mmc4", RunMmc4Frame, &tc.LineCarry.mmc4, {10}};
inline const Runner Bandai{"Bandai", RunBandaiFrame, &tc.LineCarry.bandai, {16, 17}};
inline const Runner Jaleco{"Jaleco", RunJalecoFrame, &tc.LineCarry.jaleco, {18}};
inline const Runner Namco{"Namco", RunNamcoFrame, &tc.LineCarry.namco, {19}};
inline const Runner Vrc{"Vrc", RunVrcFrame, &tc.LineCarry.vrc, {21, 23, 24, 25, 73, 85}};
inline const Runner Mapper33{"Mapper33", RunMapper33Frame, &tc.LineCarry.mapper33, {33}};
inline const Runner Sunsoft{"Sunsoft", RunSunsoftFrame, &tc.LineCarry.sunsoft, {67, 69}};
inline const Runner Mapper48{"Mapper48", RunMapper48Frame, &tc.LineCarry.mapper48, {48}};
inline const Runner Rambo1{"Rambo1", RunRambo1Frame, &tc.LineCarry.rambo1, {64}};

inline const Runner* const All[] = {&Generic, &Mmc3, &Mmc5, &Mmc4, &Bandai, &Jaleco, &Namco, &Vrc, &Mapper33, &Sunsoft,
                                    &Mapper48, &Rambo1};

}  // namespace runners

// Every runner's carry at 0, no key held, the sound unit's frame interrupt off.
inline void QuietStart() {
    for (const Runner* r : runners::All) *r->carry = 0;
    std::memset(&tc.InputState, 0, sizeof tc.InputState);
    tc.ApuRegisters.frameIrqEnabled = 0;
}

}  // namespace board
