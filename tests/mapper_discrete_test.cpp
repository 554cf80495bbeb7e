// Discrete-logic and simple latch boards: for each board a table of writes
// and the pages and name tables they leave; the boards' trace lines and the
// program-RAM copy of writes to $6000-$7FFF.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cpu/cpu.h"
#include "mappers/mapper.h"
#include "tests/harness.h"
#include "trace/trace.h"
#include "video/ppu.h"

namespace {

using Pages = std::array<int, 4>;

struct Write {
    uint32_t address;
    uint8_t value;
};

// Pattern windows: a value n >= 0 is ROM page n; Ram(n) is 1 KB page n of
// the video memory (the boards' pattern RAM).
constexpr int Ram(int n) { return -1 - n; }

std::vector<int> PagesFrom(int first, int count = 8) {
    std::vector<int> pages;
    for (int i = 0; i < count; ++i) pages.push_back(first + i);
    return pages;
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const uint8_t* PatternPointer(int n) {
    return n >= 0 ? CartridgeImage.chrPages[n] : PpuState.videoMemory + 0x400 * (-1 - n);
}

// Name tables by page: 0 lower, 1 upper, 2 and 3 the four-screen pages.
const std::array<int, 4> ArrangementPages[5] = {
    {0, 1, 0, 1},  // Vertical
    {0, 0, 1, 1},  // Horizontal
    {0, 0, 0, 0},  // OneScreenLower
    {1, 1, 1, 1},  // OneScreenUpper
    {0, 1, 2, 3},  // FourScreen
};

int CurrentArrangement() {
    for (int a = 0; a < 5; ++a) {
        bool match = true;
        for (int slot = 0; slot < 4; ++slot)
            match = match &&
                    NameTableWindows[slot] == PpuState.videoMemory + 0x2000 + 0x400 * ArrangementPages[a][slot];
        if (match) return a;
    }
    return -1;
}

Pages ProgramPages() {
    return {test::PrgWindowPage(1), test::PrgWindowPage(2), test::PrgWindowPage(3), test::PrgWindowPage(4)};
}

void Load(int mapper, int prg16k, int chr8k, uint8_t flags6) {
    testing::internal::CaptureStderr();
    ASSERT_TRUE(test::LoadImageBytes(test::MakeImage({prg16k, chr8k, mapper, flags6})));
    testing::internal::GetCapturedStderr();
}

struct BoardCase {
    const char* name;
    int mapper;
    std::vector<Write> writes;
    Pages prg;             // pages at $8000, $A000, $C000, $E000
    std::vector<int> chr;  // the eight pattern windows
    int arrangement;
    int prg16k = 8;        // 16 program pages
    int chr8k = 8;         // 64 pattern pages
    uint8_t flags6 = 0;    // horizontal
    friend void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.name; }
};

const BoardCase BoardCases[] = {
    // 2: UNROM
    {"unrom_bank_9_wraps_to_1", 2, {{0xC123, 0x09}}, {2, 3, 14, 15}, PagesFrom(0), Horizontal},
    {"unrom_takes_all_eight_bits", 2, {{0x8000, 0xFF}}, {30, 31, 30, 31}, PagesFrom(0), Horizontal, 16},
    {"unrom_ignores_program_ram", 2, {{0x6000, 3}, {0x4020, 3}}, {0, 1, 14, 15}, PagesFrom(0), Horizontal},
    // 3: CNROM
    {"cnrom_low_nibble", 3, {{0x8000, 0x13}}, {0, 1, 14, 15}, PagesFrom(24), Horizontal},
    {"cnrom_wraps", 3, {{0xFFFF, 0x0F}}, {0, 1, 14, 15}, PagesFrom(56), Horizontal},
    {"cnrom_ignores_program_ram", 3, {{0x6000, 1}}, {0, 1, 14, 15}, PagesFrom(0), Horizontal},
    // 6: FFE F4
    {"ffe4_fields", 6, {{0x8000, 0x0E}}, {6, 7, 2, 3}, PagesFrom(16), Horizontal},
    {"ffe4_wraps", 6, {{0xFFFF, 0xFF}}, {14, 15, 2, 3}, PagesFrom(24), Horizontal},
    // 7: AOROM
    {"aorom_bank_5_wraps_to_1", 7, {{0x8000, 0x05}}, {4, 5, 6, 7}, PagesFrom(0), OneScreenLower},
    {"aorom_bit_4_upper_page", 7, {{0xE000, 0x1F}}, {12, 13, 14, 15}, PagesFrom(0), OneScreenUpper},
    {"aorom_back_to_lower", 7, {{0x8000, 0x10}, {0x8000, 0x02}}, {8, 9, 10, 11}, PagesFrom(0), OneScreenLower},
    // 8: FFE F3
    {"ffe3_fields", 8, {{0x8000, 0x1A}}, {6, 7, 2, 3}, PagesFrom(16), Horizontal},
    // 11: Color Dreams
    {"color_dreams_fields", 11, {{0x8000, 0x21}}, {4, 5, 6, 7}, PagesFrom(16), Horizontal},
    {"color_dreams_wraps", 11, {{0x8000, 0xFF}}, {12, 13, 14, 15}, PagesFrom(56), Horizontal},
    // 15: 100-in-1
    {"m15_8000_swapped_halves", 15, {{0x8000, 0x81}}, {3, 2, 5, 4}, PagesFrom(0), Vertical},
    {"m15_8000_bit_6_horizontal", 15, {{0x8000, 0x42}}, {4, 5, 6, 7}, PagesFrom(0), Horizontal, 8, 8, 0x01},
    {"m15_8000_wraps", 15, {{0x8000, 0x3F}}, {14, 15, 0, 1}, PagesFrom(0), Vertical},
    {"m15_8001_upper_half_only", 15, {{0x8000, 0x00}, {0x8001, 0xC3}}, {0, 1, 7, 6}, PagesFrom(0), Vertical},
    {"m15_8002_one_page_everywhere", 15, {{0x8002, 0x05}}, {10, 10, 10, 10}, PagesFrom(0), Horizontal},
    {"m15_8002_odd_page", 15, {{0x8002, 0x85}}, {11, 11, 11, 11}, PagesFrom(0), Horizontal},
    {"m15_8003_upper_half_and_mirroring", 15, {{0x8003, 0xC4}}, {0, 1, 9, 8}, PagesFrom(0), Horizontal, 8, 8, 0x01},
    {"m15_8003_vertical", 15, {{0x8003, 0x04}}, {0, 1, 8, 9}, PagesFrom(0), Vertical},
    {"m15_mirrors_do_nothing", 15, {{0x8004, 0x45}, {0xC000, 0x45}, {0x7FFF, 0x45}, {0x8008, 0x45}},
     {0, 1, 2, 3}, PagesFrom(0), Horizontal},
    // 34: BNROM and NINA-001
    {"m34_rom_latch", 34, {{0x8000, 1}}, {4, 5, 6, 7}, PagesFrom(0), Horizontal},
    {"m34_7ffd", 34, {{0x7FFD, 2}}, {8, 9, 10, 11}, PagesFrom(0), Horizontal},
    {"m34_all_eight_bits", 34, {{0xFFFF, 0xFF}}, {12, 13, 14, 15}, PagesFrom(0), Horizontal},
    {"m34_pattern_halves", 34, {{0x7FFE, 3}, {0x7FFF, 5}}, {0, 1, 2, 3}, Concat(PagesFrom(12, 4), PagesFrom(20, 4)),
     Horizontal},
    {"m34_7ffc_does_nothing", 34, {{0x7FFC, 3}, {0x6000, 3}}, {0, 1, 2, 3}, PagesFrom(0), Horizontal},
    // 66: GNROM
    {"gnrom_rom_latch", 66, {{0x8000, 0x12}}, {4, 5, 6, 7}, PagesFrom(16), Horizontal},
    {"gnrom_no_battery_6000", 66, {{0x6000, 0x21}}, {8, 9, 10, 11}, PagesFrom(8), Horizontal},
    {"gnrom_no_battery_4020", 66, {{0x4020, 0x33}}, {12, 13, 14, 15}, PagesFrom(24), Horizontal},
    {"gnrom_battery_6000_is_ram_only", 66, {{0x6000, 0x21}, {0x4020, 0x33}}, {0, 1, 2, 3}, PagesFrom(0), Horizontal,
     8, 8, 0x02},
    {"gnrom_battery_rom_latch", 66, {{0x8000, 0x12}}, {4, 5, 6, 7}, PagesFrom(16), Horizontal, 8, 8, 0x02},
    // 70
    {"m70_fields_vertical", 70, {{0x8000, 0x35}}, {6, 7, 14, 15}, PagesFrom(40), Vertical},
    {"m70_bit_7_horizontal", 70, {{0x8000, 0xB5}}, {6, 7, 14, 15}, PagesFrom(40), Horizontal, 8, 8, 0x01},
    {"m70_one_screen_bit_7_clear_upper", 70, {{0x8000, 0x35}}, {6, 7, 14, 15}, PagesFrom(40), OneScreenUpper, 8, 8,
     0x08},
    {"m70_one_screen_bit_7_set_lower", 70, {{0x8000, 0x35}, {0x8000, 0xB5}}, {6, 7, 14, 15}, PagesFrom(40),
     OneScreenLower, 8, 8, 0x08},
    {"m70_ignores_program_ram", 70, {{0x6000, 0xB5}}, {0, 1, 14, 15}, PagesFrom(0), Horizontal},
    // 72: Jaleco JF-17
    {"jf17_both", 72, {{0x8000, 0xC5}}, {10, 11, 14, 15}, PagesFrom(40), Horizontal},
    {"jf17_neither", 72, {{0x8000, 0x05}}, {0, 1, 14, 15}, PagesFrom(0), Horizontal},
    {"jf17_program_only_at_4020", 72, {{0x4020, 0x85}}, {10, 11, 14, 15}, PagesFrom(0), Horizontal},
    {"jf17_pattern_only_at_6000", 72, {{0x6000, 0x45}}, {0, 1, 14, 15}, PagesFrom(40), Horizontal},
    {"jf17_six_bits", 72, {{0xFFFF, 0xFF}}, {30, 31, 30, 31}, PagesFrom(56), Horizontal, 16, 8},
    // 77
    {"m77_fields", 77, {{0x8000, 0x23}}, {12, 13, 14, 15},
     {4, 5, Ram(2), Ram(3), Ram(4), Ram(5), Ram(6), Ram(7)}, FourScreen},
    {"m77_ignores_program_ram", 77, {{0x6000, 0x23}}, {0, 1, 2, 3},
     {0, 1, Ram(2), Ram(3), Ram(4), Ram(5), Ram(6), Ram(7)}, FourScreen},
    // 78
    {"m78_vertical", 78, {{0x8000, 0x2B}}, {6, 7, 14, 15}, PagesFrom(16), Vertical},
    {"m78_horizontal", 78, {{0x8000, 0x23}}, {6, 7, 14, 15}, PagesFrom(16), Horizontal, 8, 8, 0x01},
    // 86: Jaleco JF-13
    {"jf13_fields", 86, {{0x6000, 0x61}}, {8, 9, 10, 11}, PagesFrom(40), Horizontal},
    {"jf13_6000_only", 86, {{0x6001, 0x61}, {0x8000, 0x61}, {0x7000, 0x61}}, {0, 1, 2, 3}, PagesFrom(0), Horizontal},
    // 87
    {"m87_bit_1", 87, {{0x6000, 0x02}}, {0, 1, 14, 15}, PagesFrom(8), Horizontal},
    {"m87_bit_0_alone", 87, {{0x6000, 0x02}, {0x6000, 0x01}}, {0, 1, 14, 15}, PagesFrom(0), Horizontal},
    {"m87_6000_only", 87, {{0x6001, 0x02}, {0x8000, 0x02}}, {0, 1, 14, 15}, PagesFrom(0), Horizontal},
    // 88 (and 89, below): Sunsoft-2 on the Sunsoft-3 board
    {"m88_upper_page", 88, {{0x8000, 0x9B}}, {2, 3, 14, 15}, PagesFrom(88), OneScreenUpper, 8, 16},
    {"m88_lower_page", 88, {{0xC000, 0x13}}, {2, 3, 14, 15}, PagesFrom(24), OneScreenLower, 8, 16},
    {"m88_ignores_program_ram", 88, {{0x6000, 0x9B}}, {0, 1, 14, 15}, PagesFrom(0), Horizontal, 8, 16},
    // 92: Jaleco JF-19
    {"jf19_both", 92, {{0x8000, 0xC5}}, {0, 1, 10, 11}, PagesFrom(40), Horizontal},
    {"jf19_neither", 92, {{0x8000, 0x05}}, {0, 1, 14, 15}, PagesFrom(0), Horizontal},
    {"jf19_program_only_at_5000", 92, {{0x5000, 0x85}}, {0, 1, 10, 11}, PagesFrom(0), Horizontal},
    {"jf19_pattern_only", 92, {{0x7000, 0x46}}, {0, 1, 14, 15}, PagesFrom(48), Horizontal},
    // 93
    {"m93_bank", 93, {{0x8000, 0x30}}, {6, 7, 14, 15}, PagesFrom(0), Horizontal},
    {"m93_wraps", 93, {{0xFFFF, 0xF7}}, {14, 15, 14, 15}, PagesFrom(0), Horizontal},
    {"m93_ignores_program_ram", 93, {{0x6000, 0x30}}, {0, 1, 14, 15}, PagesFrom(0), Horizontal},
    // 90
    {"m90_four_registers", 90, {{0x8000, 5}, {0x8001, 6}, {0x8002, 7}, {0x8003, 8}}, {5, 6, 7, 8}, PagesFrom(0),
     Horizontal},
    {"m90_wraps", 90, {{0x8001, 0xFF}}, {0, 15, 14, 15}, PagesFrom(0), Horizontal},
    {"m90_nothing_else", 90, {{0x8004, 5}, {0x9000, 5}, {0xC000, 5}, {0x6000, 5}}, {0, 1, 14, 15}, PagesFrom(0),
     Horizontal},
    // 91
    {"m91_pattern_pairs", 91, {{0x6000, 3}, {0x6001, 4}, {0x6002, 5}, {0x6003, 6}}, {0, 1, 14, 15},
     {6, 7, 8, 9, 10, 11, 12, 13}, Horizontal},
    {"m91_bit_3_ignored", 91, {{0x6008, 3}, {0x6FFB, 6}}, {0, 1, 14, 15}, {6, 7, 2, 3, 4, 5, 12, 13}, Horizontal},
    {"m91_pattern_nothing", 91, {{0x6004, 3}, {0x6007, 3}, {0x600C, 3}}, {0, 1, 14, 15}, PagesFrom(0), Horizontal},
    {"m91_program", 91, {{0x7000, 5}, {0x7001, 6}}, {5, 6, 14, 15}, PagesFrom(0), Horizontal},
    {"m91_program_bits_1_3_ignored", 91, {{0x700A, 9}, {0x7FFB, 10}}, {9, 10, 14, 15}, PagesFrom(0), Horizontal},
    {"m91_program_nothing", 91, {{0x7004, 5}, {0x7006, 5}, {0x7007, 5}, {0x700D, 5}, {0x8000, 5}, {0x5000, 5}},
     {0, 1, 14, 15}, PagesFrom(0), Horizontal},
    // Boards without registers
    {"m0_nothing", 0, {{0x8000, 0xFF}, {0x4100, 1}, {0x6000, 1}, {0xE000, 3}}, {0, 1, 14, 15}, PagesFrom(0),
     Horizontal},
    {"m79_nothing", 79, {{0x8000, 0xFF}, {0x4100, 1}, {0x6000, 1}, {0xE000, 3}, {0x4020, 0x33}}, {0, 1, 14, 15},
     PagesFrom(0), Horizontal},
};

void CheckBoard(const BoardCase& c, int mapper) {
    Load(mapper, c.prg16k, c.chr8k, c.flags6);
    for (const Write& w : c.writes) BusWrite(w.value, w.address);
    EXPECT_EQ(ProgramPages(), c.prg);
    for (int w = 0; w < 8; ++w) EXPECT_EQ(ChrBankTable[w], PatternPointer(c.chr[w])) << "pattern window " << w;
    EXPECT_EQ(CurrentArrangement(), c.arrangement);
    EXPECT_EQ(PrgBankTable[0], LowMemory + 0x6000);
}

class Board : public testing::TestWithParam<BoardCase> {};

TEST_P(Board, Writes) { CheckBoard(GetParam(), GetParam().mapper); }

INSTANTIATE_TEST_SUITE_P(Discrete, Board, testing::ValuesIn(BoardCases),
                         [](const testing::TestParamInfo<BoardCase>& info) { return std::string(info.param.name); });

TEST(Discrete, Mapper89BehavesAsMapper88) {
    int rows = 0;
    for (const BoardCase& c : BoardCases) {
        if (c.mapper != 88) continue;
        SCOPED_TRACE(c.name);
        CheckBoard(c, 89);
        ++rows;
    }
    EXPECT_GT(rows, 0);
}

TEST(Discrete, WritesTo6000Through7FFFStayReadableInProgramRam) {
    const Write cases[][1] = {{{0x7FFD, 0x03}}, {{0x7FFE, 0x04}}, {{0x6000, 0x21}}, {{0x6000, 0x02}},
                              {{0x6003, 0x07}}, {{0x7001, 0x09}}};
    const int mappers[] = {34, 34, 86, 87, 91, 91};
    for (size_t i = 0; i < std::size(mappers); ++i) {
        const Write w = cases[i][0];
        Load(mappers[i], 8, 8, 0);
        BusWrite(w.value, w.address);
        EXPECT_EQ(CpuRead(w.address), w.value) << "mapper " << mappers[i];
        EXPECT_EQ(LowMemory[w.address], w.value) << "mapper " << mappers[i];
    }
    // And the board saw the write too.
    Load(86, 8, 8, 0);
    BusWrite(0x61, 0x6000);
    EXPECT_EQ(test::PrgWindowPage(1), 8);
}

TEST(Discrete, GnromWithoutBatteryStoresTheLatchValueInRamToo) {
    Load(66, 8, 8, 0);
    BusWrite(0x21, 0x6000);
    EXPECT_EQ(LowMemory[0x6000], 0x21);
    EXPECT_EQ(test::PrgWindowPage(1), 8);
    Load(66, 8, 8, 0x02);
    BusWrite(0x21, 0x6000);
    EXPECT_EQ(LowMemory[0x6000], 0x21);
    EXPECT_EQ(test::PrgWindowPage(1), 0);
}

class BoardTrace : public testing::Test {
protected:
    ~BoardTrace() override {
        TraceLog.traceActive = false;
        TraceLog.traceLength = 0;
    }
    // The trace of one write from pc $8003.
    static std::string TraceOf(int mapper, uint8_t value, uint32_t address) {
        Load(mapper, 8, 8, 0);
        TraceLog.traceActive = true;
        TraceLog.traceLength = 0;
        CpuState.pc = 0x8003;
        BusWrite(value, address);
        return std::string(TraceLog.buffer, TraceLog.traceLength);
    }
    // The dispatcher's bank tag, two upper-case hex digits, replaced by "TT".
    static std::string MaskTag(std::string trace) {
        auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
        if (trace.size() > 3 && trace[0] == '\n' && hex(trace[1]) && hex(trace[2])) trace[1] = trace[2] = 'T';
        return trace;
    }
};

TEST_F(BoardTrace, BoardLines) {
    struct Case {
        int mapper;
        uint8_t value;
        uint32_t address;
        int boardLines;  // "\nVV to AAAA\n" after the dispatcher's line
    };
    const Case cases[] = {
        {15, 0x81, 0x8000, 1}, {15, 0x81, 0x8004, 1}, {77, 0x23, 0x8000, 1}, {78, 0x2B, 0xC000, 1},
        {90, 0x05, 0x8002, 1}, {90, 0x05, 0x9000, 1},
        // 91 repeats the line for writes it leaves without effect, but not
        // for the low nibbles 6 and 7 of $7000-$7FFF.
        {91, 0x05, 0x6000, 1}, {91, 0x05, 0x7001, 1}, {91, 0x05, 0x7006, 1}, {91, 0x05, 0x7FF7, 1},
        {91, 0x05, 0x6004, 2}, {91, 0x05, 0x7004, 2}, {91, 0x05, 0x700C, 2}, {91, 0x05, 0x8000, 2},
        {91, 0x05, 0x4020, 2},
        // No line of their own.
        {0, 0x01, 0x8000, 0}, {1, 0x01, 0x8000, 0}, {2, 0x01, 0x8000, 0}, {3, 0x01, 0x8000, 0},
        {4, 0x01, 0x8000, 0}, {6, 0x01, 0x8000, 0}, {7, 0x01, 0x8000, 0}, {34, 0x01, 0x7FFE, 0},
        {66, 0x01, 0x8000, 0}, {70, 0x01, 0x8000, 0}, {72, 0xC1, 0x8000, 0}, {86, 0x01, 0x6000, 0},
        {87, 0x02, 0x6000, 0}, {88, 0x01, 0x8000, 0}, {89, 0x01, 0x8000, 0}, {92, 0xC1, 0x8000, 0},
        {93, 0x10, 0x8000, 0}, {79, 0x10, 0x8000, 0},
    };
    for (const Case& c : cases) {
        char line[32];
        std::snprintf(line, sizeof line, "%02X to %04X", c.value, c.address);
        std::string expected = std::string("\nTT 8003: ") + line + "\n";
        for (int i = 0; i < c.boardLines; ++i) expected += std::string("\n") + line + "\n";
        EXPECT_EQ(MaskTag(TraceOf(c.mapper, c.value, c.address)), expected) << "mapper " << c.mapper;
    }
}

}  // namespace
