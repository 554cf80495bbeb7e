// Observing a board's windows in tests: which program page, pattern page and
// name-table page each window shows after a sequence of register writes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <cstdint>
#include <vector>

#include "cartridge/cartridge.h"
#include "cpu/bus.h"
#include "cpu/machine.h"
#include "mappers/mapper.h"
#include "tests/harness.h"
#include "video/ppu.h"

namespace board {

using Prg = std::array<int, 5>;  // $6000 ... $E000; -1: not program ROM
using Chr = std::array<int, 8>;
using Nt = std::array<int, 4>;   // 0-3: video-memory pages; RomNt(p): pattern page p

constexpr int RomNt(int page) { return 0x1000 + page; }

constexpr Nt VerticalNt = {0, 1, 0, 1};
constexpr Nt HorizontalNt = {0, 0, 1, 1};
constexpr Nt LowerNt = {0, 0, 0, 0};
constexpr Nt UpperNt = {1, 1, 1, 1};

struct Write {
    uint32_t address;
    uint8_t value;
};

inline Prg ProgramPages() {
    Prg pages;
    for (int w = 0; w < 5; ++w) pages[w] = PrgPageOf(w);
    return pages;
}

// The pattern page a block is, by address; -1 when it is none.
inline int PatternPageOf(const uint8_t* block) {
    for (int p = 0; p < CartridgeImage.chrPageCount; ++p)
        if (CartridgeImage.chrPages[p] == block) return p;
    return -1;
}

inline Chr PatternPages() {
    Chr pages;
    for (int w = 0; w < 8; ++w) pages[w] = PatternPageOf(ChrBankTable[w]);
    return pages;
}

inline Nt NameTablePages() {
    Nt pages;
    for (int slot = 0; slot < 4; ++slot) {
        pages[slot] = -1;
        for (int p = 0; p < 4; ++p)
            if (NameTableWindows[slot] == PpuState.videoMemory + 0x2000 + 0x400 * p) pages[slot] = p;
        if (pages[slot] < 0 && PatternPageOf(NameTableWindows[slot]) >= 0)
            pages[slot] = RomNt(PatternPageOf(NameTableWindows[slot]));
    }
    return pages;
}

// An image of prg16k x 16 KB and chr8k x 8 KB on the mapper, every page
// marked with its number (test::MakeImage).
inline void Load(int mapper, int prg16k = 32, int chr8k = 32, uint8_t flags6 = 0) {
    ASSERT_TRUE(test::LoadImageBytes(test::MakeImage({prg16k, chr8k, mapper, flags6})));
}

inline void Apply(const std::vector<Write>& writes) {
    for (const Write& w : writes) BusWrite(w.value, w.address);
}

// A table row: writes on a fresh image and the pages every window should show
// after them. Defaults: 64 program pages, 256 pattern pages, the power-on
// layout, horizontal name tables.
struct WindowCase {
    const char* name;
    int mapper;
    std::vector<Write> writes;
    Prg prg = {-1, 0, 1, 62, 63};
    Chr chr = {0, 1, 2, 3, 4, 5, 6, 7};
    Nt nt = HorizontalNt;
    int prg16k = 32;
    int chr8k = 32;
    uint8_t flags6 = 0;
    friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }
};

inline void ExpectWindows(const WindowCase& c) {
    Load(c.mapper, c.prg16k, c.chr8k, c.flags6);
    Apply(c.writes);
    EXPECT_EQ(ProgramPages(), c.prg);
    EXPECT_EQ(PatternPages(), c.chr);
    EXPECT_EQ(NameTablePages(), c.nt);
}

}  // namespace board
