// MMC5 registers: the four program and pattern modes, the background page
// set, name tables, the program RAM blocks and their write key, the line
// compare with its immediate IRQ, the multiplier and the register reads.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cartridge/cartridge.h"
#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "mappers/mapper.h"
#include "sound/apu.h"
#include "tests/harness.h"
#include "trace/trace.h"
#include "video/frame.h"
#include "video/ppu.h"

namespace {

using Pages = std::array<int, 4>;
using Writes = std::vector<std::pair<uint32_t, int>>;

Pages ProgramPages() {
    return {test::PrgWindowPage(1), test::PrgWindowPage(2), test::PrgWindowPage(3), test::PrgWindowPage(4)};
}

std::vector<int> PatternPages() {
    std::vector<int> pages;
    for (int w = 0; w < 8; ++w) pages.push_back(test::ChrWindowPage(w));
    return pages;
}

// The pattern pages of the background set; each page starts with its number.
Pages BackgroundPages() {
    Pages pages;
    for (int i = 0; i < 4; ++i) pages[i] = MapperState.mmc5.bgBanks[i][0];
    return pages;
}

// 128 KB of program (16 pages) and 128 KB of pattern ROM (128 pages).
void Load(int prg16k = 8, int chr8k = 16) {
    ASSERT_TRUE(test::LoadImageBytes(test::MakeImage({prg16k, chr8k, 5, 0})));
}

void Apply(const Writes& writes) {
    for (const auto& [address, value] : writes) BusWrite(static_cast<uint8_t>(value), address);
}

std::string Describe(const Writes& writes) {
    std::string s;
    char buf[24];
    for (const auto& [address, value] : writes) {
        std::snprintf(buf, sizeof buf, "$%02X>$%04X ", value, address);
        s += buf;
    }
    return s;
}

TEST(Mmc5, PowerOnLayout) {
    Load();
    EXPECT_EQ(ProgramPages(), (Pages{0, 1, 14, 15}));
    EXPECT_EQ(PatternPages(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(BackgroundPages(), (Pages{0, 1, 2, 3}));
    EXPECT_EQ(PrgBankTable[0], MapperState.mmc5.prgRam[0]);
    EXPECT_EQ(MapperState.mmc5.prgMode & 3, 3);
    EXPECT_EQ(MapperState.mmc5.chrMode & 3, 3);
}

TEST(Mmc5, ProgramModes) {
    struct Case {
        int prg16k;
        Writes writes;
        Pages pages;
    };
    const Case cases[] = {
        // Mode 3: one 8 KB page per register; the whole byte, wrapped.
        {8, {{0x5114, 4}, {0x5115, 5}, {0x5116, 6}, {0x5117, 7}}, {4, 5, 6, 7}},
        {8, {{0x5117, 5}, {0x5117, 0xFF}}, {0, 1, 14, 15}},
        {8, {{0x5114, 0x83}}, {3, 1, 14, 15}},  // bit 7 is just a page bit
        // Mode 0: only $5117, 32 KB.
        {8, {{0x5100, 0}, {0x5117, 0x07}}, {4, 5, 6, 7}},
        {8, {{0x5100, 0}, {0x5114, 9}, {0x5115, 9}, {0x5116, 9}}, {0, 1, 14, 15}},
        {3, {{0x5100, 0}, {0x5117, 0x07}}, {4, 5, 0, 1}},  // three 16 KB banks wrap
        // Mode 1: two 16 KB banks; $5114 and $5116 do nothing.
        {8, {{0x5100, 1}, {0x5115, 0x07}, {0x5117, 0x09}}, {6, 7, 8, 9}},
        {8, {{0x5100, 1}, {0x5114, 3}, {0x5116, 3}}, {0, 1, 14, 15}},
        // Mode 2: 16 KB at $8000, 8 KB at $C000, 16 KB at $C000-$FFFF by $5117.
        {8, {{0x5100, 2}, {0x5115, 4}, {0x5116, 3}}, {4, 5, 3, 15}},
        {8, {{0x5100, 2}, {0x5117, 0x0B}, {0x5116, 5}}, {0, 1, 5, 11}},
        {8, {{0x5100, 2}, {0x5114, 7}}, {0, 1, 14, 15}},
        // Only bits 0-1 of $5100 select the mode.
        {8, {{0x5100, 0xFC}, {0x5117, 0x04}}, {4, 5, 6, 7}},
        // An ignored write is not replayed by a later mode switch.
        {8, {{0x5100, 0}, {0x5114, 9}, {0x5100, 3}}, {0, 1, 14, 15}},
    };
    for (const Case& c : cases) {
        Load(c.prg16k);
        Apply(c.writes);
        EXPECT_EQ(ProgramPages(), c.pages) << Describe(c.writes);
    }
}

TEST(Mmc5, PatternModes) {
    struct Case {
        int chr8k;
        Writes writes;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {16, {{0x5101, 0}, {0x5127, 2}, {0x5120, 5}, {0x5123, 5}}, {16, 17, 18, 19, 20, 21, 22, 23}},
        {16, {{0x5101, 1}, {0x5127, 2}, {0x5120, 9}}, {0, 1, 2, 3, 8, 9, 10, 11}},
        {16, {{0x5101, 1}, {0x5123, 3}, {0x5121, 9}, {0x5125, 9}}, {12, 13, 14, 15, 4, 5, 6, 7}},
        {16,
         {{0x5101, 2}, {0x5121, 3}, {0x5123, 4}, {0x5125, 5}, {0x5127, 6}, {0x5120, 30}, {0x5122, 30}},
         {6, 7, 8, 9, 10, 11, 12, 13}},
        {16,
         {{0x5120, 10}, {0x5121, 11}, {0x5122, 12}, {0x5123, 13}, {0x5124, 14}, {0x5125, 15}, {0x5126, 16},
          {0x5127, 17}},
         {10, 11, 12, 13, 14, 15, 16, 17}},
        {1, {{0x5127, 0xFF}, {0x5120, 9}}, {1, 1, 2, 3, 4, 5, 6, 7}},  // 8 pages: 255 -> 7, 9 -> 1
        {2, {{0x5101, 0}, {0x5127, 3}}, {8, 9, 10, 11, 12, 13, 14, 15}},
        // The background set leaves the windows alone.
        {16, {{0x5128, 40}, {0x5129, 41}, {0x512A, 42}, {0x512B, 43}}, {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        Load(8, c.chr8k);
        Apply(c.writes);
        EXPECT_EQ(PatternPages(), c.pages) << Describe(c.writes);
    }
}

TEST(Mmc5, BackgroundPages) {
    struct Case {
        Writes writes;
        Pages pages;
    };
    const Case cases[] = {
        {{{0x5101, 0}, {0x512B, 2}, {0x5128, 9}}, {8, 9, 10, 11}},
        {{{0x5101, 1}, {0x512B, 3}, {0x5129, 9}, {0x512A, 9}}, {12, 13, 14, 15}},
        {{{0x5101, 2}, {0x5129, 3}}, {6, 7, 2, 3}},
        {{{0x5101, 2}, {0x512B, 4}, {0x5128, 9}, {0x512A, 9}}, {0, 1, 8, 9}},
        {{{0x5128, 20}, {0x5129, 21}, {0x512A, 22}, {0x512B, 23}}, {20, 21, 22, 23}},
        {{{0x512B, 0x83}}, {0, 1, 2, 3}},  // 131 wraps to page 3 of 128
        {{{0x5101, 0}, {0x512B, 0x21}}, {4, 5, 6, 7}},  // pages 132-135 wrap
        // The window set leaves the background set alone.
        {{{0x5120, 40}, {0x5123, 41}, {0x5127, 42}}, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Load();
        Apply(c.writes);
        EXPECT_EQ(BackgroundPages(), c.pages) << Describe(c.writes);
    }
}

TEST(Mmc5, NameTables) {
    struct Case {
        int value;
        Pages pages;  // 0 lower, 1 upper, 2 third, 3 fourth page
    };
    const Case cases[] = {
        {0xE4, {0, 1, 2, 3}}, {0x00, {0, 0, 0, 0}}, {0xFF, {3, 3, 3, 3}},
        {0x1B, {3, 2, 1, 0}}, {0x44, {0, 1, 0, 1}}, {0x50, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        Load();
        BusWrite(static_cast<uint8_t>(c.value), 0x5105);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(NameTableWindows[slot], PpuState.videoMemory + 0x2000 + 0x400 * c.pages[slot])
                << "value " << c.value << " slot " << slot;
    }
}

TEST(Mmc5, RamBlockSelect) {
    const std::pair<int, int> cases[] = {{0, 0}, {4, 1}, {3, 0}, {0xFF, 1}, {0xFB, 0}};
    for (const auto& [value, block] : cases) {
        Load();
        BusWrite(4, 0x5113);
        BusWrite(static_cast<uint8_t>(value), 0x5113);
        EXPECT_EQ(MapperState.mmc5.ramSelect, block) << value;
        EXPECT_EQ(PrgBankTable[0], MapperState.mmc5.prgRam[block]) << value;
    }
}

TEST(Mmc5, RamWriteNeedsBothKeyBits) {
    struct Case {
        int protect1, protect2;
        bool stored;
    };
    const Case cases[] = {{2, 1, true}, {2, 0, false}, {0, 1, false}, {1, 2, false}, {3, 3, true}, {0xFE, 0xFF, true}};
    for (const Case& c : cases) {
        Load();
        BusWrite(static_cast<uint8_t>(c.protect1), 0x5102);
        BusWrite(static_cast<uint8_t>(c.protect2), 0x5103);
        BusWrite(0x77, 0x6123);
        EXPECT_EQ(MapperState.mmc5.prgRam[0][0x123], c.stored ? 0x77 : 0) << c.protect1 << "/" << c.protect2;
        EXPECT_EQ(CpuRead(0x6123), c.stored ? 0x77 : 0) << c.protect1 << "/" << c.protect2;
        EXPECT_EQ(LowMemory[0x6123], 0x77);  // the bus keeps its own copy either way
    }
}

TEST(Mmc5, RamWriteGoesToTheSelectedBlock) {
    Load();
    BusWrite(2, 0x5102);
    BusWrite(1, 0x5103);
    BusWrite(4, 0x5113);
    BusWrite(0x5A, 0x7FFF);
    BusWrite(0x11, 0x6000);
    EXPECT_EQ(MapperState.mmc5.prgRam[1][0x1FFF], 0x5A);
    EXPECT_EQ(MapperState.mmc5.prgRam[1][0], 0x11);
    EXPECT_EQ(MapperState.mmc5.prgRam[0][0x1FFF], 0);
    EXPECT_EQ(MapperState.mmc5.prgRam[0][0], 0);
    BusWrite(0, 0x5113);
    EXPECT_EQ(CpuRead(0x7FFF), 0);
}

// $5203 enables the compare for lines 1-239 and fires at once when the
// target is the line being run. With I set, an IRQ waits as pendingIrq.
TEST(Mmc5, LineCompareTarget) {
    struct Case {
        int value, scanline;
        int enabled, irqs;
    };
    const Case cases[] = {
        {0, 0, 0, 0},     {240, 240, 0, 0},  {255, 100, 0, 0}, {1, 0, 1, 0},    {239, 100, 1, 0},
        {100, 100, 1, 1}, {100, 99, 1, 0},   {100, 101, 1, 0}, {1, 1, 1, 1},    {239, 239, 1, 1},
    };
    for (const Case& c : cases) {
        Load();
        CpuState.p |= 0x04;  // I
        CpuState.pendingIrq = 0;
        PpuState.scanline = c.scanline;
        BusWrite(static_cast<uint8_t>(c.value), 0x5203);
        EXPECT_EQ(MapperState.mmc5.irqLine, c.value);
        EXPECT_EQ(MapperState.mmc5.irqEnabled, c.enabled) << c.value;
        EXPECT_EQ(CpuState.pendingIrq, static_cast<uint32_t>(c.irqs)) << c.value << " at line " << c.scanline;
    }
}

TEST(Mmc5, ImmediateIrqEntersTheHandler) {
    Load();
    CpuState.p &= ~0x04;
    PpuState.scanline = 100;
    BusWrite(100, 0x5203);
    EXPECT_EQ(CpuState.pc, static_cast<uint32_t>(CpuRead(0xFFFE) | CpuRead(0xFFFF) << 8));
    EXPECT_NE(CpuState.p & 0x04, 0);
}

TEST(Mmc5, EnableBitOf5204) {
    Load();
    PpuState.scanline = 50;
    CpuState.p |= 0x04;
    CpuState.pendingIrq = 0;
    BusWrite(50, 0x5203);
    ASSERT_EQ(CpuState.pendingIrq, 1u);
    BusWrite(0x7F, 0x5204);
    EXPECT_EQ(MapperState.mmc5.irqEnabled, 0);
    BusWrite(0x80, 0x5204);
    EXPECT_EQ(MapperState.mmc5.irqEnabled, 1);
    EXPECT_EQ(MapperState.mmc5.irqLine, 50);
    EXPECT_EQ(CpuState.pendingIrq, 1u);  // only $5203 fires at once
    BusWrite(0, 0x5203);
    BusWrite(0x80, 0x5204);  // the enable alone, even for target 0
    EXPECT_EQ(MapperState.mmc5.irqEnabled, 1);
}

TEST(Mmc5, StatusReadIsTheInFrameBit) {
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0x40}, {120, 0x40}, {239, 0x40}, {240, 0}, {261, 0}};
    for (const auto& [scanline, expected] : cases) {
        Load();
        BusWrite(0xFF, 0x5204);
        PpuState.scanline = scanline;
        EXPECT_EQ(BusRead(0x5204), expected) << "line " << scanline;
    }
}

TEST(Mmc5, Multiplier) {
    struct Case {
        int a, b, low, high;
    };
    const Case cases[] = {{200, 3, 0x58, 0x02}, {255, 255, 0x01, 0xFE}, {0, 77, 0, 0}, {16, 16, 0x00, 0x01}};
    for (const Case& c : cases) {
        Load();
        BusWrite(static_cast<uint8_t>(c.a), 0x5205);
        BusWrite(static_cast<uint8_t>(c.b), 0x5206);
        EXPECT_EQ(BusRead(0x5205), c.low) << c.a << " x " << c.b;
        EXPECT_EQ(BusRead(0x5206), c.high) << c.a << " x " << c.b;
        EXPECT_EQ(MapperState.mmc5.multiplicand, c.a);
        EXPECT_EQ(MapperState.mmc5.multiplier, c.b);
    }
}

TEST(Mmc5, OtherAddressesReadBackTheLastWrite) {
    Load();
    const std::pair<uint32_t, int> cases[] = {{0x5C00, 0xA5}, {0x5FFF, 0x3C}, {0x5100, 0x02}, {0x5000, 0x99}, {0x5207, 7}};
    for (const auto& [address, value] : cases) {
        BusWrite(static_cast<uint8_t>(value), address);
        EXPECT_EQ(BusRead(address), value) << std::hex << address;
    }
}

TEST(Mmc5, ExtendedRamModeIsKeptWhole) {
    Load();
    BusWrite(0x01, 0x5104);
    EXPECT_EQ(MapperState.mmc5.exRamMode & 1, 1);
    BusWrite(0x02, 0x5104);
    EXPECT_EQ(MapperState.mmc5.exRamMode & 3, 2);
}

TEST(Mmc5, UndecodedAddressesChangeNothing) {
    Load();
    for (uint32_t address : {0x8000u, 0x5117u + 0x1000u, 0x5110u, 0x512Cu, 0x4020u, 0xFFFFu})
        BusWrite(0x09, address);
    EXPECT_EQ(ProgramPages(), (Pages{0, 1, 14, 15}));
    EXPECT_EQ(PatternPages(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(BackgroundPages(), (Pages{0, 1, 2, 3}));
}

class Mmc5Trace : public testing::Test {
protected:
    ~Mmc5Trace() override {
        TraceLog.traceActive = false;
        TraceLog.traceLength = 0;
    }
    static std::string Trace() { return std::string(TraceLog.buffer, TraceLog.traceLength); }
};

TEST_F(Mmc5Trace, WritesAndReadsAreTraced) {
    Load();
    TraceLog.traceLength = 0;
    TraceLog.traceActive = true;
    CpuState.pc = 0x8123;
    BusWrite(0x42, 0x5114);
    const std::string afterWrite = Trace();
    EXPECT_NE(afterWrite.find(": 42 to 5114\n"), std::string::npos) << afterWrite;
    EXPECT_EQ(afterWrite.substr(afterWrite.size() - 12), "\n42 to 5114\n") << afterWrite;
    TraceLog.traceLength = 0;
    BusRead(0x5205);
    EXPECT_EQ(Trace(), "\nfrom 5205\n");
}

TEST_F(Mmc5Trace, NothingWhileTracingIsOff) {
    Load();
    TraceLog.traceLength = 0;
    TraceLog.traceActive = false;
    BusWrite(0x42, 0x5114);
    BusRead(0x5204);
    EXPECT_EQ(TraceLog.traceLength, 0u);
}

// mmc5_irq_line: the game arms the compare in every NMI from $00 ($5203) and
// $01 ($5204 when non-zero); two frames of the MMC5 runner, the NMI comes at
// the start of the second. The IRQ's line is read off the slide.
class Mmc5IrqLine : public testing::Test {
protected:
    ~Mmc5IrqLine() override { ApuRegisters.frameIrqEnabled = 0; }
};

TEST_F(Mmc5IrqLine, GameArmedCompare) {
    constexpr int SlideOffset = 6;  // lda #, sta abs, cli
    constexpr int LineCycles = 114;
    constexpr int LinesBeforePicture = 262 + 22;  // the first frame, the second's vertical blank
    struct Case {
        int target, enable;
        int irqs, line;
    };
    const Case cases[] = {
        {100, 0, 1, 100}, {1, 0, 1, 1}, {239, 0, 1, 239}, {37, 0x80, 1, 37},
        {0, 0, 0, 0},     {240, 0, 0, 0}, {100, 0x7F, 0, 0},
    };
    for (const Case& c : cases) {
        test::LoadCart("mmc5_irq_line");
        ApuRegisters.frameIrqEnabled = 0;
        LineCarry.mmc5 = 0;
        LowMemory[0] = static_cast<uint8_t>(c.target);
        LowMemory[1] = static_cast<uint8_t>(c.enable);
        const int slide = (CpuRead(0xFFFC) | CpuRead(0xFFFD) << 8) + SlideOffset;
        const FrameRunner run = FrameRunnerFor(5);
        run();
        run();
        ASSERT_EQ(test::Result(0), c.irqs) << "target " << c.target << " enable " << c.enable;
        if (c.irqs == 0) continue;
        const int ret = test::Result(1) | test::Result(2) << 8;
        const int nmiCycles = c.enable ? 29 : 26;
        const int cycles = 2 * (ret - slide) + 8 + nmiCycles;
        // Within half a line of the start of the target line.
        EXPECT_EQ((cycles + LineCycles / 2) / LineCycles - LinesBeforePicture, c.line)
            << "target " << c.target << " cycles " << cycles;
    }
}

}  // namespace
