// The latch boards of discrete_latch.cpp and camerica.cpp: for each board a
// table of writes and the pages and name tables they leave, on the large
// image so that a bank field read with too few bits shows; CNROM's pattern
// disable and the registers a loaded state may hold.
#include <gtest/gtest.h>

#include <vector>

#include "cpu/bus.h"
#include "mappers/board.h"
#include "save/machine_state.h"
#include "tests/board_fixture.h"
#include "tests/test_console.h"

namespace {

using namespace board;

constexpr Prg Bank0 = {PrgRam, 0, 1, 2, 3};
constexpr Prg Prg32k(int b) { return {PrgRam, 4 * b, 4 * b + 1, 4 * b + 2, 4 * b + 3}; }
constexpr Prg Prg16kLow(int b) { return {PrgRam, 2 * b, 2 * b + 1, 62, 63}; }
constexpr Chr Chr8k(int b) { return ChrFrom(8 * b); }
// 185 with its pattern ROM off the bus: every window on the page of $FF.
constexpr Chr PatternOff = {ChrRam(0), ChrRam(0), ChrRam(0), ChrRam(0), ChrRam(0), ChrRam(0), ChrRam(0), ChrRam(0)};

class LatchWindows : public testing::TestWithParam<WindowCase> {};

TEST_P(LatchWindows, ShowThePagesTheWritesSelect) { ExpectWindows(GetParam()); }

const WindowCase WindowCases[] = {
    // 13: CPROM, 16 KB of pattern RAM; bits 0-1 the 4 KB bank at $1000.
    {.name = "Cprom_PowerOn", .mapper = 13, .writes = {}, .prg = Bank0, .chr8k = 0},
    {.name = "Cprom_Bank2", .mapper = 13, .writes = {{0x8000, 2}}, .prg = Bank0,
     .chr = ChrHalves(0, 8), .chr8k = 0},
    {.name = "Cprom_TwoBitsOnly", .mapper = 13, .writes = {{0xFFFF, 0xFF}}, .prg = Bank0,
     .chr = ChrHalves(0, 12), .chr8k = 0},
    {.name = "Cprom_IgnoresProgramRam", .mapper = 13, .writes = {{0x6000, 3}}, .prg = Bank0, .chr8k = 0},
    // 94: UN1ROM, bits 2-4 the 16 KB bank.
    {.name = "Un1rom_TopBits", .mapper = 94, .writes = {{0x8000, 0x1C}}, .prg = Prg16kLow(7)},
    {.name = "Un1rom_Bank5", .mapper = 94, .writes = {{0xC000, 0x14}}, .prg = Prg16kLow(5)},
    {.name = "Un1rom_OtherBitsIgnored", .mapper = 94, .writes = {{0x8000, 0x14}, {0xC000, 0xE3}}},
    {.name = "Un1rom_IgnoresProgramRam", .mapper = 94, .writes = {{0x6000, 0x1C}}},
    // 140: Jaleco JF-11/JF-14, $6000-$7FFF: bits 4-5 a 32 KB bank, bits 0-3 an 8 KB pattern bank.
    {.name = "Jf11_Fields", .mapper = 140, .writes = {{0x6000, 0x25}}, .prg = Prg32k(2), .chr = Chr8k(5)},
    {.name = "Jf11_TopBits", .mapper = 140, .writes = {{0x7FFF, 0xFF}}, .prg = Prg32k(3), .chr = Chr8k(15)},
    {.name = "Jf11_RomAndLowIgnored", .mapper = 140, .writes = {{0x8000, 0x25}, {0x5000, 0x25}}, .prg = Bank0},
    // 180: the first 16 KB fixed, the value the bank at $C000.
    {.name = "M180_HighBank", .mapper = 180, .writes = {{0x8000, 5}}, .prg = {PrgRam, 0, 1, 10, 11}},
    {.name = "M180_WrapsOnTheImage", .mapper = 180, .writes = {{0xFFFF, 0x21}}, .prg = {PrgRam, 0, 1, 2, 3}},
    {.name = "M180_IgnoresProgramRam", .mapper = 180, .writes = {{0x6000, 5}}},
    // 185: pattern ROM on the bus only for its key value.
    {.name = "M185_PowerOnShowsTheRom", .mapper = 185, .writes = {}, .chr8k = 1},
    {.name = "M185_Sub0ZeroIsOff", .mapper = 185, .writes = {{0x8000, 0x00}}, .chr = PatternOff, .chr8k = 1},
    {.name = "M185_Sub0ThirteenIsOff", .mapper = 185, .writes = {{0x8000, 0x13}}, .chr = PatternOff, .chr8k = 1},
    {.name = "M185_Sub0HighNibbleAloneIsOff", .mapper = 185, .writes = {{0x8000, 0xF0}}, .chr = PatternOff,
     .chr8k = 1},
    {.name = "M185_Sub0OnAgain", .mapper = 185, .writes = {{0x8000, 0x00}, {0xFFFF, 0x21}}, .chr8k = 1},
    {.name = "M185_Sub4KeyZero", .mapper = 185, .writes = {{0x8000, 0x01}, {0x8000, 0xFC}}, .chr8k = 1,
     .submapper = 4},
    {.name = "M185_Sub4OtherOff", .mapper = 185, .writes = {{0x8000, 0x01}}, .chr = PatternOff, .chr8k = 1,
     .submapper = 4},
    {.name = "M185_Sub5KeyOne", .mapper = 185, .writes = {{0x8000, 0x00}, {0x8000, 0x05}}, .chr8k = 1,
     .submapper = 5},
    {.name = "M185_Sub6KeyTwo", .mapper = 185, .writes = {{0x8000, 0x03}, {0x8000, 0x02}}, .chr8k = 1,
     .submapper = 6},
    {.name = "M185_Sub7ZeroOff", .mapper = 185, .writes = {{0x8000, 0x00}}, .chr = PatternOff, .chr8k = 1,
     .submapper = 7},
    {.name = "M185_IgnoresProgramRam", .mapper = 185, .writes = {{0x6000, 0x00}}, .chr8k = 1},
    // 240: $4020-$5FFF: bits 4-7 a 32 KB bank, bits 0-3 an 8 KB pattern bank.
    {.name = "M240_Fields", .mapper = 240, .writes = {{0x4020, 0x35}}, .prg = Prg32k(3), .chr = Chr8k(5)},
    {.name = "M240_TopBits", .mapper = 240, .writes = {{0x5FFF, 0xFF}}, .prg = Prg32k(15), .chr = Chr8k(15)},
    {.name = "M240_RomAndRamIgnored", .mapper = 240, .writes = {{0x8000, 0x35}, {0x6000, 0x35}}, .prg = Bank0},
    // 241: the value a 32 KB bank.
    {.name = "M241_Bank", .mapper = 241, .writes = {{0x8000, 0x0D}}, .prg = Prg32k(13), .chr8k = 0},
    {.name = "M241_WrapsOnTheImage", .mapper = 241, .writes = {{0xFFFF, 0xFF}}, .prg = Prg32k(15), .chr8k = 0},
    {.name = "M241_IgnoresProgramRam", .mapper = 241, .writes = {{0x6000, 3}}, .prg = Bank0, .chr8k = 0},
    // 71: BF909x, $C000-$FFFF the bank; the one-screen register at $9000
    // (submapper 0) or $8000-$9FFF (submapper 1).
    {.name = "Bf909x_Bank", .mapper = 71, .writes = {{0xC000, 0x0B}}, .prg = Prg16kLow(11), .chr8k = 0},
    {.name = "Bf909x_FourBits", .mapper = 71, .writes = {{0xFFFF, 0xFF}}, .prg = Prg16kLow(15), .chr8k = 0},
    {.name = "Bf909x_BankLeavesMirroring", .mapper = 71, .writes = {{0xC000, 0x10}}, .nt = VerticalNt, .chr8k = 0,
     .flags6 = VerticalFlag},
    {.name = "Bf909x_Sub0_8000Ignored", .mapper = 71, .writes = {{0x8000, 0x1F}}, .chr8k = 0},
    {.name = "Bf909x_Sub0_9000Upper", .mapper = 71, .writes = {{0x9000, 0x10}}, .nt = UpperNt, .chr8k = 0},
    {.name = "Bf909x_Sub0_9FFFLower", .mapper = 71, .writes = {{0x9000, 0x10}, {0x9FFF, 0xEF}}, .nt = LowerNt,
     .chr8k = 0, .flags6 = VerticalFlag},
    {.name = "Bf909x_Sub1_8000Upper", .mapper = 71, .writes = {{0x8000, 0x10}}, .nt = UpperNt, .chr8k = 0,
     .submapper = 1},
    {.name = "Bf909x_Sub1_A000Ignored", .mapper = 71, .writes = {{0xA000, 0x10}}, .chr8k = 0, .submapper = 1},
    // 232: Quattro, $8000-$BFFF the 64 KB block (bits 3-4), $C000-$FFFF the bank within it.
    {.name = "Quattro_PowerOn", .mapper = 232, .writes = {}, .prg = {PrgRam, 0, 1, 6, 7}, .chr8k = 0},
    {.name = "Quattro_Block3Bank2", .mapper = 232, .writes = {{0x8000, 0x18}, {0xC000, 0x02}},
     .prg = {PrgRam, 28, 29, 30, 31}, .chr8k = 0},
    {.name = "Quattro_BlockBitsOnly", .mapper = 232, .writes = {{0xBFFF, 0xEF}}, .prg = {PrgRam, 8, 9, 14, 15},
     .chr8k = 0},
    {.name = "Quattro_BankBitsOnly", .mapper = 232, .writes = {{0xFFFF, 0xFF}}, .prg = {PrgRam, 6, 7, 6, 7},
     .chr8k = 0},
    {.name = "Quattro_Sub1BlockBitsSwapped", .mapper = 232, .writes = {{0x8000, 0x08}},
     .prg = {PrgRam, 16, 17, 22, 23}, .chr8k = 0, .submapper = 1},
    {.name = "Quattro_IgnoresProgramRam", .mapper = 232, .writes = {{0x6000, 0x18}}, .prg = {PrgRam, 0, 1, 6, 7},
     .chr8k = 0},
};

INSTANTIATE_TEST_SUITE_P(Latch, LatchWindows, testing::ValuesIn(WindowCases), ByName());

TEST(PatternGuard, PatternReadsGiveFFWhileOffAndTheRomAgainAfter) {
    Load(185, 2, 1);
    const uint8_t rom = tc.ChrBankTable[3][0x123];
    BusWrite(tc, 0x00, 0x8000);
    for (int w = 0; w < 8; ++w)
        for (int i : {0, 0x123, 0x3FF}) ASSERT_EQ(tc.ChrBankTable[w][i], 0xFF) << w << " " << i;
    BusWrite(tc, 0x01, 0x8000);
    EXPECT_EQ(tc.ChrBankTable[3][0x123], rom);
}

// The page of $FF lies in the pattern block, so a state keeps the windows on it.
TEST(PatternGuard, AStateKeepsThePatternRomOff) {
    Load(185, 2, 1);
    BusWrite(tc, 0x00, 0x8000);
    std::vector<uint8_t> state(MachineStateSize(tc));
    ASSERT_TRUE(SaveMachineState(tc, state.data(), state.size(), 1));
    BusWrite(tc, 0x01, 0x8000);
    ASSERT_EQ(PatternPages(), ChrFrom(0));
    const char* why = nullptr;
    ASSERT_TRUE(LoadMachineState(tc, state.data(), state.size(), 1, &why)) << why;
    EXPECT_EQ(PatternPages(), PatternOff);
    EXPECT_EQ(tc.MapperState.latchBoards.patternDisabled, 1);
    EXPECT_EQ(tc.ChrBankTable[5][0x200], 0xFF);
}

TEST(LatchBoardStates, RegistersOutsideTheirRangeAreRefused) {
    struct Case {
        int mapper;
        int32_t LatchBoardRegisters::*field;
        int32_t bad;
    };
    const Case cases[] = {
        {71, &LatchBoardRegisters::oneScreen, 2},
        {232, &LatchBoardRegisters::outerBlock, 4},
        {232, &LatchBoardRegisters::innerBank, -1},
        {185, &LatchBoardRegisters::patternDisabled, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mapper " << c.mapper);
        Load(c.mapper, 2, 1);
        ASSERT_NE(tc.CurrentBoard->stateValid, nullptr);
        EXPECT_TRUE(tc.CurrentBoard->stateValid(tc));
        tc.MapperState.latchBoards.*c.field = c.bad;
        EXPECT_FALSE(tc.CurrentBoard->stateValid(tc));
        tc.MapperState.latchBoards = {};
    }
}

}  // namespace
