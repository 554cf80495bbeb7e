// MMC2 and MMC4 registers: the program bank, the $FD/$FE pattern banks of
// each half and how they meet the latches, mirroring, and what the boards do
// not decode.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cpu/bus.h"
#include "mappers/mapper.h"
#include "tests/harness.h"
#include "trace/trace.h"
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

// Pattern pages of 4 KB banks a ($0000) and b ($1000).
std::vector<int> Halves(int a, int b) {
    std::vector<int> pages;
    for (int i = 0; i < 4; ++i) pages.push_back(4 * a + i);
    for (int i = 0; i < 4; ++i) pages.push_back(4 * b + i);
    return pages;
}

// 128 KB of program (16 pages), 128 KB of pattern ROM (32 banks of 4 KB).
void Load(int mapper) { ASSERT_TRUE(test::LoadImageBytes(test::MakeImage({8, 16, mapper, 0}))); }

// A step of a case: a register write, a background tile drawn, or the
// background pattern half ($2000 bit 4) the tiles come from.
struct Step {
    enum Kind { Write, Tile, BgHalf } kind;
    uint32_t address;  // Write
    int value;         // Write: value; Tile: tile number; BgHalf: 0 or 1
};
Step W(uint32_t address, int value) { return {Step::Write, address, value}; }
Step T(int tile) { return {Step::Tile, 0, tile}; }
Step Bg(int half) { return {Step::BgHalf, 0, half}; }

void Play(int mapper, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::Write: BusWrite(static_cast<uint8_t>(s.value), s.address); break;
            case Step::Tile: mapper == 9 ? Mmc2LatchHook(static_cast<uint8_t>(s.value))
                                         : Mmc4LatchHook(static_cast<uint8_t>(s.value)); break;
            case Step::BgHalf: PpuState.control1 = static_cast<uint8_t>(s.value ? 0x10 : 0); break;
        }
    }
}

struct PatternCase {
    const char* name;
    int mapper;
    std::vector<Step> steps;
    std::vector<int> pages;
};

class Mmc2Mmc4Pattern : public testing::TestWithParam<PatternCase> {
protected:
    ~Mmc2Mmc4Pattern() override { PpuState.control1 = 0; }
};

TEST_P(Mmc2Mmc4Pattern, Windows) {
    const PatternCase& c = GetParam();
    Load(c.mapper);
    PpuState.control1 = 0;
    Play(c.mapper, c.steps);
    EXPECT_EQ(PatternPages(), c.pages);
}

const PatternCase PatternCases[] = {
    // MMC2: one latch, 0 at power-on.
    {"Mmc2_FdBankOf1000MovesAtOnce", 9, {W(0xD000, 3)}, Halves(0, 3)},
    {"Mmc2_FeBankOf1000WaitsForTileFe", 9, {W(0xE000, 4)}, Halves(0, 1)},
    {"Mmc2_TileFeShowsIt", 9, {W(0xD000, 3), W(0xE000, 4), T(0xFE)}, Halves(0, 4)},
    {"Mmc2_TileFdBack", 9, {W(0xD000, 3), W(0xE000, 4), T(0xFE), T(0xFD)}, Halves(0, 3)},
    {"Mmc2_OtherTilesNothing", 9, {W(0xE000, 4), T(0xFC), T(0xFF), T(0x00)}, Halves(0, 1)},
    {"Mmc2_FdBankOf0000MovesAtOnce", 9, {W(0xB000, 5), W(0xC000, 6)}, Halves(5, 1)},
    {"Mmc2_AfterFeThe0000FdBankWaits", 9, {W(0xD000, 3), T(0xFE), W(0xB000, 2)}, Halves(0, 0)},
    {"Mmc2_AfterFeThe0000FeBankMoves", 9, {T(0xFE), W(0xB000, 2), W(0xC000, 5)}, Halves(5, 0)},
    // The tiles never move the $0000 half, whatever half the background uses.
    {"Mmc2_TilesLeave0000", 9, {Bg(0), W(0xB000, 2), W(0xC000, 5), T(0xFE), T(0xFD)}, Halves(2, 0)},
    {"Mmc2_BanksWrap", 9, {W(0xB000, 33), W(0xDFFF, 0xFF)}, Halves(1, 31)},
    // MMC4: one latch per half, moved in the half the background uses.
    {"Mmc4_FdBanksMoveAtOnce", 10, {W(0xB000, 5), W(0xD000, 6), W(0xC000, 7), W(0xE000, 8)}, Halves(5, 6)},
    {"Mmc4_TileFeIn0000", 10, {Bg(0), W(0xC000, 7), W(0xE000, 8), T(0xFE)}, Halves(7, 1)},
    {"Mmc4_TileFeIn1000", 10, {Bg(1), W(0xC000, 7), W(0xE000, 8), T(0xFE)}, Halves(0, 8)},
    {"Mmc4_TileFdIn1000Leaves0000", 10,
     {W(0xB000, 2), W(0xD000, 3), Bg(0), W(0xC000, 7), T(0xFE), Bg(1), T(0xFD)}, Halves(7, 3)},
    {"Mmc4_TileFdIn0000", 10, {W(0xB000, 2), W(0xC000, 7), Bg(0), T(0xFE), T(0xFD)}, Halves(2, 1)},
    // Each half's writes consult only its own latch.
    {"Mmc4_LatchesApart", 10, {Bg(1), T(0xFE), W(0xB000, 2), W(0xC000, 9), W(0xD000, 3), W(0xE000, 4)},
     Halves(2, 4)},
    {"Mmc4_BanksWrap", 10, {W(0xB000, 32 + 7), W(0xD000, 0xFE)}, Halves(7, 30)},
};

INSTANTIATE_TEST_SUITE_P(Boards, Mmc2Mmc4Pattern, testing::ValuesIn(PatternCases),
                         [](const testing::TestParamInfo<PatternCase>& info) { return std::string(info.param.name); });

TEST(Mmc2Mmc4, RegistersStoreTheirBanks) {
    Load(9);
    Play(9, {W(0xB000, 1), W(0xC000, 2), W(0xD000, 3), W(0xE000, 4)});
    EXPECT_EQ(MapperState.latches.chrFd0, 1);
    EXPECT_EQ(MapperState.latches.chrFe0, 2);
    EXPECT_EQ(MapperState.latches.chrFd1, 3);
    EXPECT_EQ(MapperState.latches.chrFe1, 4);
    Load(10);
    Play(10, {W(0xBFFF, 5), W(0xCFFF, 6), W(0xDFFF, 7), W(0xEFFF, 8)});
    EXPECT_EQ(MapperState.latches.chrFd0, 5);
    EXPECT_EQ(MapperState.latches.chrFe0, 6);
    EXPECT_EQ(MapperState.latches.chrFd1, 7);
    EXPECT_EQ(MapperState.latches.chrFe1, 8);
}

TEST(Mmc2Mmc4, ProgramBank) {
    struct Case {
        int mapper;
        uint32_t address;
        int value;
        Pages pages;
    };
    const Case cases[] = {
        {9, 0xA000, 5, {5, 13, 14, 15}},   {9, 0xAFFF, 0x13, {3, 13, 14, 15}},  // 8 KB, wrapped
        {10, 0xA000, 3, {6, 7, 14, 15}},  {10, 0xA123, 9, {2, 3, 14, 15}},    // 16 KB, wrapped
        {10, 0xA000, 0, {0, 1, 14, 15}},
    };
    for (const Case& c : cases) {
        Load(c.mapper);
        BusWrite(static_cast<uint8_t>(c.value), c.address);
        EXPECT_EQ(ProgramPages(), c.pages) << c.mapper << " $" << std::hex << c.value;
    }
}

TEST(Mmc2Mmc4, PowerOnProgramLayout) {
    Load(9);
    EXPECT_EQ(ProgramPages(), (Pages{0, 13, 14, 15}));
    Load(10);
    EXPECT_EQ(ProgramPages(), (Pages{13, 13, 14, 15}));
}

TEST(Mmc2Mmc4, Mirroring) {
    for (int mapper : {9, 10}) {
        Load(mapper);
        const uint8_t* lower = PpuState.videoMemory + 0x2000;
        const uint8_t* upper = PpuState.videoMemory + 0x2400;
        BusWrite(0x01, 0xF000);
        EXPECT_EQ(NameTableWindows[1], lower) << mapper;
        EXPECT_EQ(NameTableWindows[2], upper) << mapper;
        BusWrite(0xFE, 0xFFFF);
        EXPECT_EQ(NameTableWindows[1], upper) << mapper;
        EXPECT_EQ(NameTableWindows[2], lower) << mapper;
    }
}

TEST(Mmc2Mmc4, AddressesBelowA000ChangeNothing) {
    for (int mapper : {9, 10}) {
        Load(mapper);
        const Pages program = ProgramPages();
        const std::array<uint8_t*, 4> tables = {NameTableWindows[0], NameTableWindows[1], NameTableWindows[2],
                                                NameTableWindows[3]};
        for (uint32_t address : {0x9000u, 0x8000u, 0x9FFFu, 0x6000u, 0x4020u, 0x5000u}) BusWrite(0x07, address);
        EXPECT_EQ(ProgramPages(), program) << mapper;
        EXPECT_EQ(PatternPages(), Halves(0, 1)) << mapper;
        for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(NameTableWindows[slot], tables[slot]) << mapper;
        EXPECT_EQ(MapperState.latches.chrFd0 | MapperState.latches.chrFd0, 0);
    }
}

// Only the dispatcher traces these boards' writes.
TEST(Mmc2Mmc4, NoBoardTraceLine) {
    for (int mapper : {9, 10}) {
        Load(mapper);
        TraceLog.traceLength = 0;
        TraceLog.traceActive = true;
        BusWrite(0x05, 0xA000);
        const std::string trace(TraceLog.buffer, TraceLog.traceLength);
        TraceLog.traceActive = false;
        TraceLog.traceLength = 0;
        EXPECT_EQ(trace.find(" to "), trace.rfind(" to ")) << trace;
        EXPECT_NE(trace.find(": 05 to A000\n"), std::string::npos) << trace;
    }
}

}  // namespace
