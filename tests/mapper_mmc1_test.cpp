// MMC1: the serial accumulators, the program modes, the reset write, pattern
// banks and the 256 KB block selection of large images.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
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

// Window pairs showing 16 KB banks a ($8000) and b ($C000).
Pages Banks(int a, int b) { return {2 * a, 2 * a + 1, 2 * b, 2 * b + 1}; }

std::vector<int> PatternPages() {
    std::vector<int> pages;
    for (int w = 0; w < 8; ++w) pages.push_back(test::ChrWindowPage(w));
    return pages;
}

std::vector<int> PagesFrom(int first, int count) {
    std::vector<int> pages;
    for (int i = 0; i < count; ++i) pages.push_back(first + i);
    return pages;
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Register numbers by address: 0 control, 1 and 2 pattern, 3 program.
constexpr uint32_t Control = 0x8000, Chr0 = 0xA000, Chr1 = 0xC000, Prg = 0xE000;

// Five writes, least significant bit first, as the game's serial loop does.
void Serial(uint32_t address, int value) {
    for (int bit = 0; bit < 5; ++bit) BusWrite(static_cast<uint8_t>((value >> bit) & 1), address);
}

void Load(int prg16k, int chr8k = 4, uint8_t flags6 = 0) {
    ASSERT_TRUE(test::LoadImageBytes(test::MakeImage({prg16k, chr8k, 1, flags6})));
}

// The arrangement the name-table windows form, or -1.
int Arrangement() {
    const uint8_t* lower = PpuState.videoMemory + 0x2000;
    const uint8_t* upper = PpuState.videoMemory + 0x2400;
    const uint8_t* const layouts[4][4] = {
        {lower, upper, lower, upper},  // Vertical
        {lower, lower, upper, upper},  // Horizontal
        {lower, lower, lower, lower},  // OneScreenLower
        {upper, upper, upper, upper},  // OneScreenUpper
    };
    for (int a = 0; a < 4; ++a)
        if (std::equal(NameTableWindows, NameTableWindows + 4, layouts[a])) return a;
    return -1;
}

TEST(Mmc1, ControlThenProgramBankInModeThree) {
    Load(8);  // 128 KB
    Serial(Control, 0x0C);
    Serial(Prg, 5);
    EXPECT_EQ(ProgramPages(), Banks(5, 7));
}

TEST(Mmc1, FirstProgramWriteAfterPowerOnUsesModeThree) {
    Load(8);
    Serial(Prg, 2);
    EXPECT_EQ(ProgramPages(), Banks(2, 7));
}

TEST(Mmc1, ControlSelectsNameTablesAtOnce) {
    Load(4);
    const int expected[4] = {OneScreenLower, OneScreenUpper, Vertical, Horizontal};
    for (int v = 0; v < 4; ++v) {
        Serial(Control, 0x0C | v);
        EXPECT_EQ(Arrangement(), expected[v]) << v;
    }
}

TEST(Mmc1, ControlAloneMovesNoProgramWindow) {
    Load(8);
    Serial(Prg, 3);
    Serial(Control, 0x00);
    EXPECT_EQ(ProgramPages(), Banks(3, 7));
    EXPECT_EQ(MapperState.mmc1.prgMode, 0);
}

struct ModeCase {
    const char* name;
    int prg16k;
    int control;
    std::vector<int> programValues;
    Pages expected;
    int mode;
};

TEST(Mmc1, ProgramModes) {
    const ModeCase cases[] = {
        {"mode 0, bit 0 ignored", 8, 0x00, {3}, Banks(2, 3), 0},
        {"mode 0, bank 6", 8, 0x00, {6}, Banks(6, 7), 0},
        {"mode 2 is stored as mode 0", 8, 0x04, {4}, Banks(4, 5), 0},
        {"mode 0, bank beyond the image", 8, 0x00, {2, 8}, Banks(2, 3), 0},
        {"mode 0, masked value beyond the image", 8, 0x00, {2, 0x1E}, Banks(2, 3), 0},
        {"mode 1", 8, 0x08, {2}, Banks(0, 2), 1},
        {"mode 1, bank beyond the image", 8, 0x08, {3, 9}, Banks(0, 3), 1},
        {"mode 3", 8, 0x0C, {6}, Banks(6, 7), 3},
        {"mode 3, bank beyond the image", 8, 0x0C, {1, 8}, Banks(1, 7), 3},
        {"mode 3 on a 16 KB image", 1, 0x0C, {0}, Banks(0, 0), 3},
        {"mode 3, bank 1 absent from a 16 KB image", 1, 0x0C, {1}, Banks(0, 0), 3},
        {"mode 1 on 512 KB: mask $0F after the write", 32, 0x08, {0x13}, Banks(0, 3), 1},
        {"mode 3 on 512 KB takes four bits", 32, 0x0C, {0x13}, Banks(3, 15), 3},
        {"mode 0 on 512 KB", 32, 0x00, {0x1A}, Banks(10, 11), 0},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.prg16k);
        Serial(Control, c.control);
        for (int v : c.programValues) Serial(Prg, v);
        EXPECT_EQ(ProgramPages(), c.expected);
        EXPECT_EQ(MapperState.mmc1.prgMode, c.mode);
    }
}

TEST(Mmc1, ProgramMaskNarrowsOnLargeImagesOnly) {
    Load(32);
    Serial(Control, 0x08);
    Serial(Prg, 1);
    EXPECT_EQ(MapperState.mmc1.prgMask, 0x0F);
    Load(16);
    Serial(Control, 0x08);
    Serial(Prg, 1);
    EXPECT_EQ(MapperState.mmc1.prgMask, 0x1F);
}

TEST(Mmc1, ResetWriteInModeOneMovesTheSwitchedBankDown) {
    Load(8);
    Serial(Control, 0x08);
    Serial(Prg, 2);
    ASSERT_EQ(ProgramPages(), Banks(0, 2));
    BusWrite(0x80, 0x8000);
    EXPECT_EQ(ProgramPages(), Banks(2, 7));
    EXPECT_EQ(MapperState.mmc1.prgMode, 3);
}

TEST(Mmc1, ResetWriteClearsEveryAccumulatorAndKeepsPatternMode) {
    Load(8);
    Serial(Control, 0x1C);  // 4 KB pattern banks
    Serial(Control, 0x00);  // back to mode 0 ...
    BusWrite(1, Chr0);
    BusWrite(1, Prg);
    BusWrite(1, Prg);
    BusWrite(0xFF, 0xC000);  // ... and a reset through another register's address
    EXPECT_EQ(MapperState.mmc1.prgMode, 3);
    EXPECT_EQ(MapperState.mmc1.chrMode, 0);  // the control write set 8 KB mode
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(MapperState.mmc1.shift[r], 0) << r;
        EXPECT_EQ(MapperState.mmc1.shiftCount[r], 0) << r;
    }
    // A fresh sequence then completes on its own five bits.
    Serial(Prg, 4);
    EXPECT_EQ(ProgramPages(), Banks(4, 7));
}

TEST(Mmc1, ResetInModeThreeLeavesTheSwitchedBank) {
    Load(8);
    Serial(Prg, 3);
    BusWrite(0x80, 0xE000);
    EXPECT_EQ(ProgramPages(), Banks(3, 7));
}

TEST(Mmc1, InterruptedSequenceKeepsItsEarlyBits) {
    Load(8);
    BusWrite(1, Control);
    BusWrite(1, Control);
    Serial(Prg, 5);  // completes normally: mode 3 at power-on
    EXPECT_EQ(ProgramPages(), Banks(5, 7));
    Serial(Control, 0);  // five zero bits complete with the two early ones: 3
    EXPECT_EQ(Arrangement(), Horizontal);
    EXPECT_EQ(MapperState.mmc1.prgMode, 0);
}

TEST(Mmc1, SequencesToDifferentRegistersInterleave) {
    Load(8);
    // Three bits of 6 to the program register, then a whole control write.
    BusWrite(0, Prg);
    BusWrite(1, Prg);
    BusWrite(1, Prg);
    Serial(Control, 0x0E);  // mode 3, vertical
    EXPECT_EQ(Arrangement(), Vertical);
    EXPECT_EQ(ProgramPages(), Banks(0, 7));
    Serial(Prg, 0);  // completes with 6
    EXPECT_EQ(ProgramPages(), Banks(6, 7));
}

TEST(Mmc1, AddressBitsThirteenAndFourteenPickTheRegister) {
    Load(8);
    Serial(0x9FFF, 0x0C);
    Serial(0xFFFF, 4);
    EXPECT_EQ(ProgramPages(), Banks(4, 7));
    Serial(0xF123, 2);
    EXPECT_EQ(ProgramPages(), Banks(2, 7));
}

TEST(Mmc1, WritesBelow8000AreNotSerial) {
    Load(8);
    for (int i = 0; i < 5; ++i) BusWrite(1, 0x6000);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(MapperState.mmc1.shiftCount[r], 0);
    EXPECT_EQ(LowMemory[0x6000], 1);
}

struct PatternCase {
    const char* name;
    int chr8k;
    int control;
    std::vector<std::pair<uint32_t, int>> writes;
    std::vector<int> expected;
};

TEST(Mmc1, PatternBanks) {
    const PatternCase cases[] = {
        {"8 KB mode, register 1 = 3", 4, 0x0C, {{Chr0, 3}}, PagesFrom(12, 8)},
        {"8 KB mode, register 1 = 2", 4, 0x0C, {{Chr0, 2}}, PagesFrom(8, 8)},
        {"8 KB mode ignores register 2", 4, 0x0C, {{Chr0, 2}, {Chr1, 5}}, PagesFrom(8, 8)},
        {"4 KB mode, both halves", 4, 0x1C, {{Chr0, 3}, {Chr1, 5}}, Concat(PagesFrom(12, 4), PagesFrom(20, 4))},
        {"4 KB mode wraps", 4, 0x1C, {{Chr0, 9}, {Chr1, 31}}, Concat(PagesFrom(4, 4), PagesFrom(28, 4))},
        {"8 KB mode wraps past the end", 4, 0x0C, {{Chr0, 7}}, Concat(PagesFrom(28, 4), PagesFrom(0, 4))},
        {"pattern RAM", 0, 0x1C, {{Chr0, 1}, {Chr1, 0}}, Concat(PagesFrom(4, 4), PagesFrom(0, 4))},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load(8, c.chr8k);
        Serial(Control, c.control);
        for (const auto& [address, v] : c.writes) Serial(address, v);
        if (c.chr8k == 0) {
            for (int w = 0; w < 8; ++w)
                EXPECT_EQ(ChrBankTable[w], PpuState.videoMemory + 0x400 * c.expected[w]) << w;
        } else {
            EXPECT_EQ(PatternPages(), c.expected);
        }
    }
}

struct BlockCase {
    const char* name;
    int prg16k;
    int control;
    std::vector<std::pair<uint32_t, int>> writes;
    Pages expected;
    int block;
};

TEST(Mmc1, LargeImagesSelectTheBlockWithPatternRegisters) {
    const BlockCase cases[] = {
        {"512 KB, mode 3, register 1 bit 4", 32, 0x0C, {{Prg, 3}, {Chr0, 0x10}}, Banks(19, 31), 1},
        {"512 KB, mode 3, back to the first block", 32, 0x0C, {{Prg, 3}, {Chr0, 0x10}, {Chr0, 0}},
         Banks(3, 15), 0},
        {"512 KB, mode 3, then a program write", 32, 0x0C, {{Chr0, 0x10}, {Prg, 4}}, Banks(20, 31), 1},
        {"512 KB, mode 0, value 6 then block 1", 32, 0x00, {{Prg, 6}, {Chr0, 0x10}}, Banks(22, 23), 1},
        {"512 KB, mode 1, block 1", 32, 0x08, {{Prg, 2}, {Chr0, 0x10}}, Banks(16, 18), 1},
        {"512 KB, register 2 bit 4 is no block bit", 32, 0x1C, {{Prg, 3}, {Chr1, 0x10}}, Banks(3, 15), 0},
        {"1 MB, 8 KB mode: register 1 bit 4 is block 3", 64, 0x0C, {{Prg, 2}, {Chr0, 0x10}}, Banks(50, 63), 3},
        {"1 MB, 4 KB mode: register 2 bit 4 is block 2", 64, 0x1C, {{Prg, 2}, {Chr1, 0x10}}, Banks(34, 47), 2},
        {"1 MB, 4 KB mode: both bits are block 3", 64, 0x1C, {{Chr1, 0x10}, {Chr0, 0x10}, {Prg, 1}},
         Banks(49, 63), 3},
        // The control write changes the mode without moving a window; only a
        // re-application would show bank 0 now.
        {"1 MB, 8 KB mode: register 2 records but moves nothing", 64, 0x0C, {{Prg, 2}, {Control, 0x00}, {Chr1, 0x10}},
         Banks(2, 15), 0},
        {"768 KB, block 3 does not exist", 48, 0x0C, {{Prg, 2}, {Chr0, 0x10}}, Banks(2, 15), 3},
        {"768 KB, block 2 in mode 0", 48, 0x10, {{Prg, 4}, {Chr1, 0x10}}, Banks(36, 37), 2},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.prg16k, 1);
        Serial(Control, c.control);
        for (const auto& [address, v] : c.writes) Serial(address, v);
        EXPECT_EQ(ProgramPages(), c.expected);
        EXPECT_EQ(MapperState.mmc1.block, c.block);
    }
}

TEST(Mmc1, LargeImagePatternWritesLeavePatternWindows) {
    Load(32, 4);
    Serial(Control, 0x1C);
    Serial(Chr0, 0x13);
    Serial(Chr1, 0x05);  // 512 KB: register 2 is still a pattern bank
    EXPECT_EQ(PatternPages(), Concat(PagesFrom(0, 4), PagesFrom(20, 4)));
    Load(64, 4);
    Serial(Control, 0x1C);
    Serial(Chr0, 0x13);
    Serial(Chr1, 0x05);
    EXPECT_EQ(PatternPages(), PagesFrom(0, 8));
}

TEST(Mmc1, ResetWriteOnLargeImageFixesTheBlocksLastBank) {
    Load(32);
    Serial(Control, 0x08);
    Serial(Prg, 4);
    Serial(Chr0, 0x10);
    ASSERT_EQ(ProgramPages(), Banks(16, 20));
    BusWrite(0x80, 0x8000);
    EXPECT_EQ(ProgramPages(), Banks(20, 31));
}

TEST(Mmc1, ConsoleResetRestoresDefaultProgramWindowsOnly) {
    Load(32);
    Serial(Control, 0x0C);
    Serial(Chr0, 0x10);
    Serial(Prg, 5);
    ASSERT_EQ(ProgramPages(), Banks(21, 31));
    MapperConsoleReset();
    EXPECT_EQ(ProgramPages(), Banks(0, 31));
    EXPECT_EQ(MapperState.mmc1.block, 1);
    EXPECT_EQ(MapperState.mmc1.prgMode, 3);
    EXPECT_EQ(MapperState.mmc1.bankMode3, 5);
}

}  // namespace
