// Whole-machine states of the boards with registers of their own beyond
// their windows: a state round trip restores the windows, the registers and
// the board's RAM, and a state whose board registers hold values the board
// cannot reach is refused, the console left as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "console/console.h"
#include "cpu/cpu.h"
#include "mappers/mapper_state.h"
#include "tests/board_fixture.h"
#include "tests/test_console.h"

namespace {

using namespace board;

constexpr uint32_t Tag = 0x5EED;

std::vector<uint8_t> SaveState() {
    std::vector<uint8_t> state(ConsoleStateSize(tc));
    EXPECT_TRUE(SaveConsoleState(tc, state.data(), state.size(), Tag));
    return state;
}

struct Windows {
    Prg prg;
    Chr chr;
    Nt nt;
    bool operator==(const Windows&) const = default;
};

Windows WindowsNow() { return {ProgramPages(), PatternPages(), NameTablePages()}; }

bool SameRegisters(const MapperStateRecord& a, const MapperStateRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct StateCase {
    const char* name;
    int mapper;
    int submapper;
    std::vector<Write> writes;  // then a frame is run
    std::vector<Write> others;  // move everything elsewhere before the state is loaded
    friend void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
};

class BoardStates : public testing::TestWithParam<StateCase> {};

TEST_P(BoardStates, RoundTripRestoresWindowsRegistersAndRam) {
    const StateCase& c = GetParam();
    Load(c.mapper, LargePrg16k, LargeChr8k, BatteryFlag, c.submapper);
    QuietStart();
    Apply(c.writes);
    tc.CurrentBoard->runFrame(tc);
    const Windows windows = WindowsNow();
    const MapperStateRecord registers = tc.MapperState;
    uint8_t programRam[0x2000];
    for (uint32_t a = 0; a < 0x2000; ++a) programRam[a] = CpuRead(tc, 0x6000 + a);
    const std::vector<uint8_t> state = SaveState();

    Apply(c.others);
    tc.CurrentBoard->runFrame(tc);
    ASSERT_FALSE(WindowsNow() == windows) << "the other writes move a window";
    const char* why = nullptr;
    ASSERT_TRUE(LoadConsoleState(tc, state.data(), state.size(), Tag, &why)) << why;
    EXPECT_TRUE(WindowsNow() == windows);
    EXPECT_TRUE(SameRegisters(tc.MapperState, registers));
    for (uint32_t a = 0; a < 0x2000; ++a) ASSERT_EQ(CpuRead(tc, 0x6000 + a), programRam[a]) << std::hex << 0x6000 + a;
}

const StateCase StateCases[] = {
    // RAMBO-1 counting CPU cycles, in its 1 KB pattern mode.
    {"Rambo1", 64, 0,
     {{0x8000, 0x26}, {0x8001, 0x2D}, {0x8000, 0x28}, {0x8001, 0x41}, {0x8000, 0x2F}, {0x8001, 0x17},
      {0xC000, 0x90}, {0xC001, 1}, {0xE001, 0}, {0xA000, 0}},
     {{0x8000, 0xC6}, {0x8001, 3}, {0x8000, 0x08}, {0x8001, 9}, {0xA000, 1}, {0xC001, 0}, {0xE000, 0}}},
    // MMC6 with its RAM enabled and partly written.
    {"Mmc6", 4, 1,
     {{0x8000, 0x26}, {0x8001, 0x2D}, {0xA001, 0xF0}, {0x7003, 0x91}, {0x7204, 0x92}, {0xA001, 0xB0}},
     {{0x8000, 0x06}, {0x8001, 0x05}, {0x8000, 0x20}, {0xA001, 0xF0}, {0x7003, 0x11}, {0x8000, 0x00}}},
    // Namco 175 with its RAM enabled.
    {"Namco175", 210, 1,
     {{0xC000, 1}, {0x6003, 0x91}, {0x7FFE, 0x92}, {0xE000, 0x21}, {0x8800, 0x33}},
     {{0x6003, 0x11}, {0xC000, 0}, {0xE000, 0x05}}},
    // TC0690 with its counter armed.
    {"Tc0690", 48, 0, {{0x8000, 0x21}, {0x8002, 0x0B}, {0xC000, 0x30}, {0xC001, 0}, {0xC002, 0}, {0xE000, 0x40}},
     {{0x8000, 0x02}, {0x8002, 0x01}, {0xC003, 0}, {0xE000, 0x00}}},
    // TxSROM with name tables from the pattern registers.
    {"Txsrom", 118, 0, {{0x8000, 0}, {0x8001, 0x84}, {0x8000, 1}, {0x8001, 0x06}},
     {{0x8000, 0x80}, {0x8001, 0x02}}},
};

INSTANTIATE_TEST_SUITE_P(Boards, BoardStates, testing::ValuesIn(StateCases), ByName());

// A register the board's writes cannot reach, set behind its back.
struct BadCase {
    const char* name;
    int mapper;
    int submapper;
    std::function<void()> spoil;
    friend void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }
};

class BoardBadStates : public testing::TestWithParam<BadCase> {};

TEST_P(BoardBadStates, AreRefusedAndChangeNothing) {
    const BadCase& c = GetParam();
    Load(c.mapper, LargePrg16k, LargeChr8k, 0, c.submapper);
    const std::vector<uint8_t> good = SaveState();
    c.spoil();
    const std::vector<uint8_t> bad = SaveState();
    ASSERT_TRUE(LoadConsoleState(tc, good.data(), good.size(), Tag));
    const MapperStateRecord registers = tc.MapperState;
    const Windows windows = WindowsNow();
    const char* why = nullptr;
    EXPECT_FALSE(LoadConsoleState(tc, bad.data(), bad.size(), Tag, &why));
    EXPECT_TRUE(SameRegisters(tc.MapperState, registers));
    EXPECT_TRUE(WindowsNow() == windows);
}

const BadCase BadCases[] = {
    {"Rambo1_Prescaler4", 64, 0, [] { tc.MapperState.rambo1.prescaler = 4; }},
    {"Rambo1_Mode2", 64, 0, [] { tc.MapperState.rambo1.irqCycleMode = 2; }},
    {"Rambo1_Bank256", 64, 0, [] { tc.MapperState.rambo1.bank[15] = 256; }},
    {"Rambo1_Counter257", 64, 0, [] { tc.MapperState.rambo1.irqCounter = 257; }},
    {"Mmc6_ProtectLowBits", 4, 1, [] { tc.MapperState.mmc6.protect = 0x0F; }},
    {"Mmc6_RamEnable2", 4, 1, [] { tc.MapperState.mmc6.ramEnable = 2; }},
    {"Mmc6_InvertApartFromTheSelect", 4, 1, [] { tc.MapperState.mmc3.chrInvert = 0x80; }},
    {"Txsrom_Bank256", 118, 0, [] { tc.MapperState.mmc3.bank[3] = 256; }},
    {"Tqrom_Select256", 119, 0, [] { tc.MapperState.mmc3.bankSelect = 256; }},
    {"Dxrom_Select8", 206, 0, [] { tc.MapperState.mmc3.bankSelect = 8; }},
    {"M154_BankNegative", 154, 0, [] { tc.MapperState.mmc3.bank[6] = -1; }},
    {"Tc0690_Reload2", 48, 0, [] { tc.MapperState.taito.irqReload = 2; }},
    {"Tc0690_Latch256", 48, 0, [] { tc.MapperState.taito.irqLatch = 256; }},
    // The $6000 window must be the one the enable picks.
    {"Namco175_EnabledWithoutItsRam", 210, 1, [] { tc.MapperState.namco175.prgRamEnable = 1; }},
    {"Namco175_Enable2", 210, 1, [] { tc.MapperState.namco175.prgRamEnable = 2; }},
};

INSTANTIATE_TEST_SUITE_P(Boards, BoardBadStates, testing::ValuesIn(BadCases), ByName());

}  // namespace
