// MMC3 registers: select/data, the exchange of the pattern halves, the two
// program layouts, mirroring and the IRQ latch, reload and enable.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "cartridge/cartridge.h"
#include "cpu/cpu.h"
#include "mappers/mapper.h"
#include "tests/harness.h"
#include "video/ppu.h"

namespace {

using Pages = std::array<int, 4>;

Pages ProgramPages() {
    return {test::PrgWindowPage(1), test::PrgWindowPage(2), test::PrgWindowPage(3), test::PrgWindowPage(4)};
}

std::vector<int> PatternPages() {
    std::vector<int> pages;
    for (int w = 0; w < 8; ++w) pages.push_back(test::ChrWindowPage(w));
    return pages;
}

// 128 KB of program (16 pages) and 128 KB of pattern ROM (128 pages).
void Load(uint8_t flags6 = 0, int prg16k = 8, int chr8k = 16) {
    ASSERT_TRUE(test::LoadImageBytes(test::MakeImage({prg16k, chr8k, 4, flags6})));
}

void Select(int v) { BusWrite(static_cast<uint8_t>(v), 0x8000); }
void Data(int v) { BusWrite(static_cast<uint8_t>(v), 0x8001); }
void SetRegister(int r, int v, int selectBits = 0) {
    Select(selectBits | r);
    Data(v);
}

bool NameTablesAre(std::array<int, 4> pages) {
    for (int slot = 0; slot < 4; ++slot)
        if (NameTableWindows[slot] != PpuState.videoMemory + 0x2000 + 0x400 * pages[slot]) return false;
    return true;
}

// Sets R0-R5 to distinct pages with the normal layout.
void FillPatternRegisters() {
    const int values[6] = {0x10, 0x25, 40, 41, 42, 43};  // R1 keeps $24
    for (int r = 0; r < 6; ++r) SetRegister(r, values[r]);
}

const std::vector<int> NormalLayout = {0x10, 0x11, 0x24, 0x25, 40, 41, 42, 43};
const std::vector<int> InvertedLayout = {40, 41, 42, 43, 0x10, 0x11, 0x24, 0x25};

TEST(Mmc3, PowerOnLayoutUntilTheFirstWrite) {
    Load();
    EXPECT_EQ(ProgramPages(), (Pages{0, 1, 14, 15}));
    EXPECT_EQ(PatternPages(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST(Mmc3, ProgramLayoutBitSix) {
    Load();
    SetRegister(6, 9, 0x40);
    EXPECT_EQ(ProgramPages(), (Pages{14, 1, 9, 15}));
    Select(0x06);  // back to the normal layout with the stored R6
    EXPECT_EQ(ProgramPages(), (Pages{9, 1, 14, 15}));
    Data(3);
    EXPECT_EQ(ProgramPages(), (Pages{3, 1, 14, 15}));
    Select(0x40);
    EXPECT_EQ(ProgramPages(), (Pages{14, 1, 3, 15}));
}

TEST(Mmc3, SevenSelectsA000AndRefreshesTheFixedPage) {
    Load();
    SetRegister(7, 5);
    EXPECT_EQ(ProgramPages(), (Pages{0, 5, 14, 15}));
    SetRegister(6, 2);
    SetRegister(7, 8, 0x40);
    EXPECT_EQ(ProgramPages(), (Pages{14, 8, 2, 15}));
    // $E000 never moves.
    for (int r = 0; r < 8; ++r) SetRegister(r, 0xFF, 0xC0);
    EXPECT_EQ(test::PrgWindowPage(4), 15);
}

TEST(Mmc3, ProgramPagesWrap) {
    Load();
    SetRegister(6, 0xFF);
    SetRegister(7, 0x11);
    EXPECT_EQ(ProgramPages(), (Pages{15, 1, 14, 15}));
}

TEST(Mmc3, PatternRegistersInBothLayouts) {
    Load();
    FillPatternRegisters();
    EXPECT_EQ(PatternPages(), NormalLayout);
    EXPECT_EQ(MapperState.mmc3.bank[1], 0x24);  // bit 0 dropped
    Load();
    for (int r = 0; r < 6; ++r) SetRegister(r, (std::vector<int>{0x10, 0x25, 40, 41, 42, 43})[r], 0x80);
    EXPECT_EQ(PatternPages(), InvertedLayout);
}

TEST(Mmc3, SelectAfterPowerOnWithInvertBit) {
    Load();
    Select(0x80);
    EXPECT_EQ(PatternPages(), (std::vector<int>{0, 0, 0, 0, 0, 1, 0, 1}));
}

TEST(Mmc3, InvertExchangesHalvesOnlyWhenTheBitChanges) {
    Load();
    FillPatternRegisters();
    Select(0x06);
    EXPECT_EQ(PatternPages(), NormalLayout);
    Select(0x86);
    EXPECT_EQ(PatternPages(), InvertedLayout);
    // The same bit again leaves the windows, even where a window was moved by hand.
    MapChrPage(0, 99);
    Select(0x86);
    EXPECT_EQ(test::ChrWindowPage(0), 99);
    Select(0x06);
    EXPECT_EQ(PatternPages(), NormalLayout);
}

TEST(Mmc3, PatternPagesWrap) {
    Load(0, 8, 1);  // 8 pattern pages
    SetRegister(0, 0x0B);
    SetRegister(5, 0xFF);
    EXPECT_EQ(test::ChrWindowPage(0), 2);
    EXPECT_EQ(test::ChrWindowPage(1), 3);
    EXPECT_EQ(test::ChrWindowPage(7), 7);
}

TEST(Mmc3, AddressDecodeIgnoresAllButBits13_14And0) {
    Load();
    BusWrite(0x46, 0x9FFE);  // select
    BusWrite(0x09, 0x9001);  // data
    EXPECT_EQ(ProgramPages(), (Pages{14, 1, 9, 15}));
    BusWrite(0x01, 0xA001);  // ignored
    EXPECT_TRUE(NameTablesAre({0, 0, 1, 1}));
    BusWrite(0x00, 0xBFFE);  // mirroring
    EXPECT_TRUE(NameTablesAre({0, 1, 0, 1}));
}

TEST(Mmc3, WritesBelow8000ChangeNoRegister) {
    Load();
    BusWrite(0x46, 0x6000);
    BusWrite(0x09, 0x7001);
    BusWrite(0x20, 0x4020);
    EXPECT_EQ(MapperState.mmc3.bankSelect, 0);
    EXPECT_EQ(MapperState.lineIrqCounter, 0);
    EXPECT_EQ(ProgramPages(), (Pages{0, 1, 14, 15}));
}

TEST(Mmc3, Mirroring) {
    struct Case {
        uint8_t flags6;
        uint8_t value;
        std::array<int, 4> pages;
    };
    const Case cases[] = {
        {0x00, 0, {0, 1, 0, 1}}, {0x00, 1, {0, 0, 1, 1}}, {0x01, 0xFE, {0, 1, 0, 1}},
        // The four-screen flag wires the bit to the one-screen pages.
        {0x08, 0, {0, 0, 0, 0}}, {0x08, 1, {1, 1, 1, 1}}, {0x09, 3, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        Load(c.flags6);
        BusWrite(c.value, 0xA000);
        EXPECT_TRUE(NameTablesAre(c.pages)) << "flags " << int(c.flags6) << " value " << int(c.value);
    }
}

TEST(Mmc3, LatchLoadsTheCounterAtOnce) {
    Load();
    BusWrite(0x20, 0xC000);
    EXPECT_EQ(MapperState.mmc3.irqLatch, 0x20);
    EXPECT_EQ(MapperState.lineIrqCounter, 0x20);
    EXPECT_EQ(MapperState.lineIrqEnabled, 0);
    BusWrite(0x00, 0xE001);
    EXPECT_EQ(MapperState.lineIrqCounter, 0x20);
    EXPECT_EQ(MapperState.lineIrqEnabled, 1);
}

TEST(Mmc3, EnableFallsBackOnTheReloadValue) {
    struct Case {
        int latch, reload;
        int counter, enabled;
    };
    const Case cases[] = {{0, 5, 5, 1}, {0, 0, 0, 0}, {7, 5, 7, 1}, {0xFF, 0, 0xFF, 1}};
    for (const Case& c : cases) {
        Load();
        BusWrite(static_cast<uint8_t>(c.latch), 0xC000);
        BusWrite(static_cast<uint8_t>(c.reload), 0xC001);
        EXPECT_EQ(MapperState.mmc3.irqReload, c.reload);
        MapperState.lineIrqCounter = 77;  // whatever the runner left
        BusWrite(0, 0xE001);
        EXPECT_EQ(MapperState.lineIrqCounter, c.counter) << c.latch << "/" << c.reload;
        EXPECT_EQ(MapperState.lineIrqEnabled, c.enabled) << c.latch << "/" << c.reload;
    }
}

TEST(Mmc3, ReloadWriteChangesNothingElse) {
    Load();
    BusWrite(0x10, 0xC000);
    BusWrite(0, 0xE001);
    MapperState.lineIrqCounter = 3;
    BusWrite(0x44, 0xC001);
    EXPECT_EQ(MapperState.lineIrqCounter, 3);
    EXPECT_EQ(MapperState.lineIrqEnabled, 1);
    EXPECT_EQ(MapperState.mmc3.irqLatch, 0x10);
}

TEST(Mmc3, DisableKeepsTheCounter) {
    Load();
    BusWrite(0x30, 0xC000);
    BusWrite(0, 0xE001);
    MapperState.lineIrqCounter = 12;
    BusWrite(0, 0xE000);
    EXPECT_EQ(MapperState.lineIrqEnabled, 0);
    EXPECT_EQ(MapperState.lineIrqCounter, 12);
    BusWrite(0, 0xFFFE);  // a mirror of $E000 disables too
    BusWrite(0, 0xE001);
    BusWrite(0, 0xFFFE);
    EXPECT_EQ(MapperState.lineIrqEnabled, 0);
}

}  // namespace
