// MMC2 and MMC4 registers: the program bank, the $FD/$FE pattern banks of
// each half and how they meet the latches, mirroring, and what the boards do
// not decode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/bus.h"
#include "mappers/mapper.h"
#include "tests/board_fixture.h"
#include "tests/test_console.h"
#include "video/ppu.h"

namespace {

using namespace board;

constexpr int Mmc2 = 9, Mmc4 = 10;

// 4 KB banks a ($0000) and b ($1000).
constexpr Chr Halves(int a, int b) { return ChrHalves(4 * a, 4 * b); }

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
            case Step::Write: BusWrite(tc, static_cast<uint8_t>(s.value), s.address); break;
            case Step::Tile: mapper == Mmc2 ? Mmc2LatchHook(tc, static_cast<uint8_t>(s.value))
                                            : Mmc4LatchHook(tc, static_cast<uint8_t>(s.value)); break;
            case Step::BgHalf: tc.PpuState.control1 = static_cast<uint8_t>(s.value ? 0x10 : 0); break;
        }
    }
}

struct PatternCase {
    const char* name;
    int mapper;
    std::vector<Step> steps;
    Chr pages;
    int chr8k = LargeChr8k;
    friend void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }
};

class Mmc2Mmc4Pattern : public testing::TestWithParam<PatternCase> {
protected:
    ~Mmc2Mmc4Pattern() override { tc.PpuState.control1 = 0; }
};

TEST_P(Mmc2Mmc4Pattern, Windows) {
    const PatternCase& c = GetParam();
    Load(c.mapper, LargePrg16k, c.chr8k);
    tc.PpuState.control1 = 0;
    Play(c.mapper, c.steps);
    EXPECT_EQ(PatternPages(), c.pages);
}

const PatternCase PatternCases[] = {
    // MMC2: one latch, 0 at power-on.
    {"Mmc2_FdBankOf1000MovesAtOnce", Mmc2, {W(0xD000, 3)}, Halves(0, 3)},
    {"Mmc2_FeBankOf1000WaitsForTileFe", Mmc2, {W(0xE000, 4)}, Halves(0, 1)},
    {"Mmc2_TileFeShowsIt", Mmc2, {W(0xD000, 3), W(0xE000, 4), T(0xFE)}, Halves(0, 4)},
    {"Mmc2_TileFdBack", Mmc2, {W(0xD000, 3), W(0xE000, 4), T(0xFE), T(0xFD)}, Halves(0, 3)},
    {"Mmc2_OtherTilesNothing", Mmc2, {W(0xE000, 4), T(0xFC), T(0xFF), T(0x00)}, Halves(0, 1)},
    {"Mmc2_FdBankOf0000MovesAtOnce", Mmc2, {W(0xB000, 5), W(0xC000, 6)}, Halves(5, 1)},
    {"Mmc2_AfterFeThe0000FdBankWaits", Mmc2, {W(0xD000, 3), T(0xFE), W(0xB000, 2)}, Halves(0, 0)},
    {"Mmc2_AfterFeThe0000FeBankMoves", Mmc2, {T(0xFE), W(0xB000, 2), W(0xC000, 5)}, Halves(5, 0)},
    // The tiles never move the $0000 half, whatever half the background uses.
    {"Mmc2_TilesLeave0000", Mmc2, {Bg(0), W(0xB000, 2), W(0xC000, 5), T(0xFE), T(0xFD)}, Halves(2, 0)},
    {"Mmc2_TilesLeave0000From1000", Mmc2, {Bg(1), W(0xC000, 5), T(0xFE)}, Halves(0, 0)},
    // Every register takes bank numbers up to 63 of a 256 KB pattern ROM.
    {"Mmc2_TopBits", Mmc2, {W(0xB000, 0x3B), W(0xD000, 0x2E), W(0xC000, 0x37), W(0xE000, 0x3F)}, Halves(59, 46)},
    {"Mmc2_TopBitsAfterTileFe", Mmc2, {W(0xC000, 0x37), W(0xE000, 0x3F), T(0xFE), W(0xB000, 1)}, Halves(0, 63)},
    {"Mmc2_TopBitsOfTheFeBankOf0000", Mmc2, {T(0xFE), W(0xC000, 0x37)}, Halves(55, 0)},
    {"Mmc2_BanksWrap", Mmc2, {W(0xB000, 33), W(0xDFFF, 0xFF)}, Halves(1, 31), 16},
    {"Mmc2_BanksWrapOnTheLargeImage", Mmc2, {W(0xB000, 0x7B), W(0xD000, 0xC1)}, Halves(59, 1)},
    // MMC4: one latch per half, moved in the half the background uses.
    {"Mmc4_FdBanksMoveAtOnce", Mmc4, {W(0xB000, 5), W(0xD000, 6), W(0xC000, 7), W(0xE000, 8)}, Halves(5, 6)},
    {"Mmc4_TileFeIn0000", Mmc4, {Bg(0), W(0xC000, 7), W(0xE000, 8), T(0xFE)}, Halves(7, 1)},
    {"Mmc4_TileFeIn1000", Mmc4, {Bg(1), W(0xC000, 7), W(0xE000, 8), T(0xFE)}, Halves(0, 8)},
    {"Mmc4_TileFdIn1000Leaves0000", Mmc4,
     {W(0xB000, 2), W(0xD000, 3), Bg(0), W(0xC000, 7), T(0xFE), Bg(1), T(0xFD)}, Halves(7, 3)},
    {"Mmc4_TileFdIn0000", Mmc4, {W(0xB000, 2), W(0xC000, 7), Bg(0), T(0xFE), T(0xFD)}, Halves(2, 1)},
    // Each half's writes consult only its own latch.
    {"Mmc4_LatchesApart", Mmc4, {Bg(1), T(0xFE), W(0xB000, 2), W(0xC000, 9), W(0xD000, 3), W(0xE000, 4)},
     Halves(2, 4)},
    {"Mmc4_TopBits", Mmc4, {W(0xB000, 0x3B), W(0xD000, 0x2E)}, Halves(59, 46)},
    {"Mmc4_TopBitsOfTheFeBanks", Mmc4, {W(0xC000, 0x37), W(0xE000, 0x3F), Bg(0), T(0xFE), Bg(1), T(0xFE)},
     Halves(55, 63)},
    {"Mmc4_BanksWrap", Mmc4, {W(0xB000, 32 + 7), W(0xD000, 0xFE)}, Halves(7, 30), 16},
};

INSTANTIATE_TEST_SUITE_P(Boards, Mmc2Mmc4Pattern, testing::ValuesIn(PatternCases), ByName());

TEST(Mmc2Mmc4, RegistersStoreTheirBanks) {
    Load(Mmc2);
    Play(Mmc2, {W(0xB000, 1), W(0xC000, 2), W(0xD000, 3), W(0xE000, 4)});
    EXPECT_EQ(tc.MapperState.latches.chrFd0, 1);
    EXPECT_EQ(tc.MapperState.latches.chrFe0, 2);
    EXPECT_EQ(tc.MapperState.latches.chrFd1, 3);
    EXPECT_EQ(tc.MapperState.latches.chrFe1, 4);
    Load(Mmc4);
    Play(Mmc4, {W(0xBFFF, 5), W(0xCFFF, 6), W(0xDFFF, 7), W(0xEFFF, 8)});
    EXPECT_EQ(tc.MapperState.latches.chrFd0, 5);
    EXPECT_EQ(tc.MapperState.latches.chrFe0, 6);
    EXPECT_EQ(tc.MapperState.latches.chrFd1, 7);
    EXPECT_EQ(tc.MapperState.latches.chrFe1, 8);
}

class Mmc2Mmc4Windows : public testing::TestWithParam<WindowCase> {};

TEST_P(Mmc2Mmc4Windows, ShowThePagesTheWritesSelect) { ExpectWindows(GetParam()); }

constexpr Prg Mmc2PowerOn = {PrgRam, 0, 61, 62, 63};
constexpr Prg Mmc4PowerOn = {PrgRam, 61, 61, 62, 63};
// Pattern windows at power-on are pages 0-7; the first register writes
// below move them.

const WindowCase WindowCases[] = {
    // MMC2: an 8 KB page at $8000; MMC4: a 16 KB bank.
    {.name = "Mmc2_Program", .mapper = Mmc2, .writes = {{0xA000, 5}}, .prg = {PrgRam, 5, 61, 62, 63}},
    {.name = "Mmc2_ProgramTopBits", .mapper = Mmc2, .writes = {{0xA000, 0x3D}}, .prg = {PrgRam, 61, 61, 62, 63}},
    {.name = "Mmc2_ProgramBit5", .mapper = Mmc2, .writes = {{0xA000, 0x2A}}, .prg = {PrgRam, 42, 61, 62, 63}},
    {.name = "Mmc2_ProgramWraps", .mapper = Mmc2, .writes = {{0xAFFF, 0x13}}, .prg = {PrgRam, 3, 13, 14, 15},
     .prg16k = 8},
    {.name = "Mmc4_Program", .mapper = Mmc4, .writes = {{0xA000, 3}}, .prg = {PrgRam, 6, 7, 62, 63}},
    {.name = "Mmc4_ProgramTopBits", .mapper = Mmc4, .writes = {{0xA000, 0x1D}}, .prg = {PrgRam, 58, 59, 62, 63}},
    {.name = "Mmc4_ProgramZero", .mapper = Mmc4, .writes = {{0xA000, 0}}, .prg = {PrgRam, 0, 1, 62, 63}},
    {.name = "Mmc4_ProgramWraps", .mapper = Mmc4, .writes = {{0xA123, 9}}, .prg = {PrgRam, 2, 3, 14, 15},
     .prg16k = 8},
    {.name = "Mmc4_ProgramWrapsOnTheLargeImage", .mapper = Mmc4, .writes = {{0xA123, 0x3D}},
     .prg = {PrgRam, 58, 59, 62, 63}},
    // $F000: bit 0 clear vertical, set horizontal.
    {.name = "Mmc2_Vertical", .mapper = Mmc2, .writes = {{0xF000, 0x00}}, .prg = Mmc2PowerOn, .nt = VerticalNt},
    {.name = "Mmc2_Horizontal", .mapper = Mmc2, .writes = {{0xFFFF, 0xFF}}, .prg = Mmc2PowerOn,
     .flags6 = VerticalFlag},
    {.name = "Mmc4_Vertical", .mapper = Mmc4, .writes = {{0xF000, 0xFE}}, .prg = Mmc4PowerOn, .nt = VerticalNt},
    {.name = "Mmc4_Horizontal", .mapper = Mmc4, .writes = {{0xF000, 0x00}, {0xFFFF, 0x01}}, .prg = Mmc4PowerOn,
     .flags6 = VerticalFlag},
    // Nothing below $A000.
    {.name = "Mmc2_Below8000DoesNothing", .mapper = Mmc2,
     .writes = {{0x9000, 7}, {0x8000, 7}, {0x9FFF, 7}, {0x6000, 7}, {0x4020, 7}, {0x5000, 7}}, .prg = Mmc2PowerOn,
     .nt = VerticalNt, .flags6 = VerticalFlag},
    {.name = "Mmc4_Below8000DoesNothing", .mapper = Mmc4,
     .writes = {{0x9000, 7}, {0x8000, 7}, {0x9FFF, 7}, {0x6000, 7}, {0x4020, 7}, {0x5000, 7}}, .prg = Mmc4PowerOn},
};

INSTANTIATE_TEST_SUITE_P(Boards, Mmc2Mmc4Windows, testing::ValuesIn(WindowCases), ByName());

TEST(Mmc2Mmc4, AddressesBelowA000StoreNoBank) {
    for (int mapper : {Mmc2, Mmc4}) {
        Load(mapper);
        for (uint32_t address : {0x9000u, 0x8000u, 0x9FFFu, 0x6000u, 0x4020u, 0x5000u}) BusWrite(tc, 0x07, address);
        // The $FD bank of $0000 is what a later tile $FD shows.
        Play(mapper, {Bg(0), T(0xFE), T(0xFD)});
        EXPECT_EQ(PatternPages(), Halves(0, mapper == Mmc2 ? 0 : 1)) << mapper;
    }
}

}  // namespace
