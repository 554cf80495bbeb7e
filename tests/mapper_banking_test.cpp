// The banking operations every board is written in, the power-on layout of
// each mapper and the dispatcher's trace line.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cpu/cpu.h"
#include "mappers/mapper.h"
#include "tests/harness.h"
#include "trace/trace.h"
#include "video/ppu.h"

namespace {

void Load(int mapper, int prg16k, int chr8k, uint8_t flags6 = 0) {
    testing::internal::CaptureStderr();  // unsupported numbers print a line
    ASSERT_TRUE(test::LoadImageBytes(test::MakeImage({prg16k, chr8k, mapper, flags6})));
    testing::internal::GetCapturedStderr();
}

// The arrangement the four name-table windows form, or -1 for none of them.
int CurrentArrangement() {
    static constexpr NameTablePage Layout[5][4] = {
        {LowerPage, UpperPage, LowerPage, UpperPage},
        {LowerPage, LowerPage, UpperPage, UpperPage},
        {LowerPage, LowerPage, LowerPage, LowerPage},
        {UpperPage, UpperPage, UpperPage, UpperPage},
        {LowerPage, UpperPage, ThirdPage, FourthPage},
    };
    for (int a = 0; a < 5; ++a) {
        bool match = true;
        for (int slot = 0; slot < 4; ++slot)
            match = match && NameTableWindows[slot] == PpuState.videoMemory + 0x2000 + 0x400 * Layout[a][slot];
        if (match) return a;
    }
    return -1;
}

std::array<int, 4> ProgramPages() {
    return {test::PrgWindowPage(1), test::PrgWindowPage(2), test::PrgWindowPage(3), test::PrgWindowPage(4)};
}

std::string Trace() { return std::string(TraceLog.buffer, TraceLog.traceLength); }

class Banking : public testing::Test {
protected:
    ~Banking() override {
        TraceLog.traceActive = false;
        TraceLog.traceLength = 0;
    }
};

TEST_F(Banking, ThirtyTwoKilobyteBankWrapsPageByPage) {
    Load(0, 3, 1);  // 48 KB: six pages
    MapPrg(1, 4, 1);
    EXPECT_EQ(ProgramPages(), (std::array<int, 4>{4, 5, 0, 1}));
}

TEST_F(Banking, ProgramBankNumbersWrapModuloPageCount) {
    Load(0, 8, 1);  // 16 pages
    struct Case {
        int window, pageCount, bank;
        std::array<int, 4> expected;
    };
    const Case cases[] = {
        {1, 1, 255, {15, 1, 14, 15}},
        {3, 2, 9, {0, 1, 2, 3}},
        {1, 2, 8, {0, 1, 14, 15}},
        {1, 4, 5, {4, 5, 6, 7}},
        {2, 1, 16, {0, 0, 14, 15}},
    };
    for (const Case& c : cases) {
        MapPrg(1, 2, 0);
        MapPrg(3, 2, 7);
        MapPrg(c.window, c.pageCount, c.bank);
        EXPECT_EQ(ProgramPages(), c.expected) << "MapPrg(" << c.window << ", " << c.pageCount << ", " << c.bank << ")";
    }
    MapPrgPage(4, 33);
    EXPECT_EQ(test::PrgWindowPage(4), 1);
    MapPrgPage(0, 2);
    EXPECT_EQ(PrgBankTable[0], CartridgeImage.prgPages[2]);
}

TEST_F(Banking, PatternBankNumbersWrapModuloPageCount) {
    Load(0, 2, 2);  // 16 pattern pages
    MapChr(0, 8, 3);
    for (int w = 0; w < 8; ++w) EXPECT_EQ(test::ChrWindowPage(w), 8 + w) << w;
    MapChr(4, 4, 3);
    for (int w = 4; w < 8; ++w) EXPECT_EQ(test::ChrWindowPage(w), 12 + w - 4) << w;
    MapChr(2, 2, 7);
    EXPECT_EQ(test::ChrWindowPage(2), 14);
    EXPECT_EQ(test::ChrWindowPage(3), 15);
    MapChrPage(5, 255);
    EXPECT_EQ(test::ChrWindowPage(5), 15);
}

TEST_F(Banking, PatternRamWrapsOntoItsEightPages) {
    Load(0, 2, 0);
    MapChr(0, 8, 1);
    for (int w = 0; w < 8; ++w) EXPECT_EQ(ChrBankTable[w], PpuState.videoMemory + 0x400 * w);
}

TEST_F(Banking, SetMirroringArrangements) {
    Load(0, 2, 1);
    for (int a : {Vertical, Horizontal, OneScreenLower, OneScreenUpper, FourScreen}) {
        SetMirroring(static_cast<Arrangement>(a));
        EXPECT_EQ(CurrentArrangement(), a);
    }
    SetMirroring(Vertical);
    EXPECT_EQ(NameTableWindows[0], PpuState.videoMemory + 0x2000);
    EXPECT_EQ(NameTableWindows[1], PpuState.videoMemory + 0x2400);
    SetNameTable(1, CartridgeImage.chrPages[3]);
    EXPECT_EQ(NameTableWindows[1], CartridgeImage.chrPages[3]);
    EXPECT_EQ(NameTableWindows[0], PpuState.videoMemory + 0x2000);
}

TEST_F(Banking, PrgPageOfReportsTheShownPage) {
    Load(0, 4, 1);
    MapPrgPage(2, 5);
    EXPECT_EQ(PrgPageOf(2), 5);
    EXPECT_EQ(PrgPageOf(0), -1);  // program RAM
}

// One row of the power-on layout.
struct PowerOnCase {
    int mapper, prg16k, chr8k;
    uint8_t flags6;
    std::array<int, 4> prg;
    int arrangement;
    friend void PrintTo(const PowerOnCase& c, std::ostream* os) {
        *os << "mapper " << c.mapper << ", " << c.prg16k << " x 16 KB, flags " << int(c.flags6);
    }
};

const PowerOnCase PowerOnCases[] = {
    // The default layout.
    {0, 4, 1, 0x00, {0, 1, 6, 7}, Horizontal},
    {0, 1, 1, 0x01, {0, 1, 0, 1}, Vertical},
    {0, 2, 1, 0x08, {0, 1, 2, 3}, OneScreenLower},
    {0, 2, 1, 0x09, {0, 1, 2, 3}, OneScreenLower},
    {2, 8, 0, 0x01, {0, 1, 14, 15}, Vertical},
    {3, 2, 4, 0x00, {0, 1, 2, 3}, Horizontal},
    {4, 8, 1, 0x00, {0, 1, 14, 15}, Horizontal},
    {4, 8, 1, 0x08, {0, 1, 14, 15}, OneScreenLower},
    {11, 4, 2, 0x01, {0, 1, 6, 7}, Vertical},
    {70, 4, 2, 0x08, {0, 1, 6, 7}, OneScreenLower},
    {79, 4, 1, 0x00, {0, 1, 6, 7}, Horizontal},
    {200, 4, 1, 0x01, {0, 1, 6, 7}, Vertical},
    // MMC1: the last 16 KB of the first 256 KB from 16 banks on.
    {1, 8, 1, 0x00, {0, 1, 14, 15}, Horizontal},
    {1, 16, 1, 0x00, {0, 1, 30, 31}, Horizontal},
    {1, 32, 0, 0x01, {0, 1, 30, 31}, Vertical},
    {1, 1, 1, 0x00, {0, 1, 0, 1}, Horizontal},
    {5, 8, 1, 0x00, {0, 1, 14, 15}, Horizontal},
    // 32 KB bank 0.
    {6, 8, 1, 0x00, {0, 1, 2, 3}, Horizontal},
    {8, 8, 1, 0x00, {0, 1, 2, 3}, Horizontal},
    {15, 8, 0, 0x01, {0, 1, 2, 3}, Vertical},
    {34, 8, 1, 0x00, {0, 1, 2, 3}, Horizontal},
    {66, 8, 1, 0x00, {0, 1, 2, 3}, Horizontal},
    {86, 8, 1, 0x00, {0, 1, 2, 3}, Horizontal},
    {6, 1, 1, 0x00, {0, 1, 0, 1}, Horizontal},
    {7, 8, 0, 0x01, {0, 1, 2, 3}, OneScreenLower},
    {77, 4, 1, 0x00, {0, 1, 2, 3}, FourScreen},
    // MMC2 and MMC4.
    {9, 8, 2, 0x00, {0, 13, 14, 15}, Horizontal},
    {10, 8, 2, 0x01, {13, 13, 14, 15}, Vertical},
    {19, 8, 2, 0x00, {0, 1, 14, 15}, Horizontal},
    // VRC3: pages 16 and 17; on a smaller image they wrap.
    {73, 16, 0, 0x00, {16, 17, 30, 31}, Horizontal},
    {73, 4, 0, 0x00, {0, 1, 6, 7}, Horizontal},
};

class PowerOn : public testing::TestWithParam<PowerOnCase> {};

TEST_P(PowerOn, Layout) {
    const PowerOnCase& c = GetParam();
    // Leftovers of a previous board must not survive the load.
    std::memset(&MapperState, 0x5A, sizeof MapperState);
    Load(c.mapper, c.prg16k, c.chr8k, c.flags6);
    EXPECT_EQ(ProgramPages(), c.prg);
    EXPECT_EQ(CurrentArrangement(), c.arrangement);

    if (c.mapper == 5)
        EXPECT_EQ(PrgBankTable[0], MapperState.mmc5.prgRam[0]);
    else
        EXPECT_EQ(PrgBankTable[0], LowMemory + 0x6000);

    const int romPatternWindows = c.mapper == 77 ? 2 : 8;
    for (int w = 0; w < romPatternWindows; ++w) EXPECT_EQ(ChrBankTable[w], CartridgeImage.chrPages[w]) << w;
    for (int w = romPatternWindows; w < 8; ++w) EXPECT_EQ(ChrBankTable[w], PpuState.videoMemory + 0x400 * w) << w;

    EXPECT_EQ(MapperState.lineIrqEnabled, 0);
    EXPECT_EQ(MapperState.lineIrqCounter, 0);
    EXPECT_EQ(MapperState.vrc.irqEnabled, 0);
    EXPECT_EQ(MapperState.jaleco.irqEnabled, 0);
    EXPECT_EQ(MapperState.vrc.prgSwap, 0);
    EXPECT_EQ(MapperState.mmc3.chrInvert, 0);
    EXPECT_EQ(MapperState.vrc.vblankIrqLines, 20);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(MapperState.vrc.chr[i], 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, PowerOn, testing::ValuesIn(PowerOnCases),
                         [](const testing::TestParamInfo<PowerOnCase>& info) {
                             return "Mapper" + std::to_string(info.param.mapper) + "_" + std::to_string(info.index);
                         });

TEST_F(Banking, BoardSetUpsAtPowerOn) {
    Load(1, 8, 1);
    EXPECT_EQ(MapperState.mmc1.prgMode, 3);
    EXPECT_EQ(MapperState.mmc1.prgMask, 0x1F);
    EXPECT_EQ(MapperState.mmc1.bankCount, 8);
    EXPECT_EQ(MapperState.mmc1.block, 0);

    Load(5, 8, 1);
    EXPECT_EQ(MapperState.mmc5.prgMode, 3);
    EXPECT_EQ(MapperState.mmc5.chrMode, 3);
    EXPECT_EQ(MapperState.mmc5.exRamMode, 0);
    EXPECT_EQ(MapperState.mmc5.ramSelect, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(MapperState.mmc5.bgBanks[i], CartridgeImage.chrPages[i]);

    Load(19, 8, 1);
    EXPECT_EQ(MapperState.namco.autoIncrement, 0x80);
    EXPECT_EQ(MapperState.namco.ramAddress, 0);
    EXPECT_EQ(MapperState.namco.irqEnabled, 0);
}

TEST_F(Banking, ConsoleResetMovesOnlyMmc1Windows) {
    Load(2, 8, 1);
    BusWrite(3, 0x8000);
    MapperConsoleReset();
    EXPECT_EQ(ProgramPages(), (std::array<int, 4>{6, 7, 14, 15}));
}

TEST_F(Banking, MapperZeroWriteChangesNothingAndTracesOneLine) {
    Load(0, 2, 1, 0x01);
    TraceLog.traceActive = true;
    TraceLog.traceLength = 0;
    CpuState.pc = 0x8003;
    BusWrite(0x5A, 0x8000);
    EXPECT_EQ(ProgramPages(), (std::array<int, 4>{0, 1, 2, 3}));
    EXPECT_EQ(CurrentArrangement(), Vertical);
    const std::string trace = Trace();
    ASSERT_EQ(trace.size(), 21u) << trace;
    for (int i : {1, 2}) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(trace[i]))) << trace;
    EXPECT_EQ(trace.substr(3), " 8003: 5A to 8000\n");
}

TEST_F(Banking, BankTagIsZeroInTheProgramRamWindowAndStablePerBlock) {
    Load(0, 2, 1);
    TraceLog.traceActive = true;
    TraceLog.traceLength = 0;
    CpuState.pc = 0x6010;
    BusWrite(0x01, 0x8000);
    EXPECT_EQ(Trace(), "\n00 6010: 01 to 8000\n");

    TraceLog.traceLength = 0;
    CpuState.pc = 0x8010;
    BusWrite(0x01, 0x8000);
    const std::string first = Trace().substr(1, 2);
    TraceLog.traceLength = 0;
    CpuState.pc = 0x9FF0;
    BusWrite(0x01, 0x8000);
    EXPECT_EQ(Trace().substr(1, 2), first);
}

TEST_F(Banking, BankTagsCountPagesFromTheProgramRamWindow) {
    // Program pages 0-3 of a 32 KB image sit 1-4 above the $6000 RAM, which
    // is the last 8 KB of LowMemory; console RAM is 3 below it.
    Load(0, 2, 1);
    TraceLog.traceActive = true;
    const struct {
        uint32_t pc;
        const char* tag;
    } cases[] = {{0x0205, "FD"}, {0x6010, "00"}, {0x8000, "01"}, {0xA000, "02"}, {0xC000, "03"}, {0xFFF0, "04"}};
    for (const auto& c : cases) {
        TraceLog.traceLength = 0;
        CpuState.pc = c.pc;
        BusWrite(0x01, 0x8000);
        EXPECT_EQ(Trace().substr(1, 2), c.tag) << std::hex << c.pc;
    }
    // With the MMC5's second RAM block at $6000 the first is one below it.
    Load(5, 2, 1);
    PrgBankTable[0] = MapperState.mmc5.prgRam[1];
    PrgBankTable[1] = MapperState.mmc5.prgRam[0];
    TraceLog.traceLength = 0;
    CpuState.pc = 0x8000;
    BusWrite(0x00, 0x4020);
    EXPECT_EQ(Trace().substr(1, 2), "FF");
    TraceLog.traceActive = false;
}

TEST_F(Banking, NoTraceWhileTracingIsOff) {
    for (int mapper : {0, 1, 2, 4, 15, 77, 78, 90, 91}) {
        Load(mapper, 4, 1);
        TraceLog.traceActive = false;
        TraceLog.traceLength = 0;
        for (uint32_t address : {0x4020u, 0x6000u, 0x7006u, 0x8000u, 0x8001u, 0xFFFFu}) BusWrite(0x81, address);
        EXPECT_EQ(TraceLog.traceLength, 0u) << "mapper " << mapper;
    }
}

}  // namespace
