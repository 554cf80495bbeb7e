// Namco 106 (mapper 19): the windows each register points (name tables from
// pattern ROM included), the chip RAM port with its auto-increment, and the
// counter read back mid-line with its trace line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "tests/board_fixture.h"
#include "tests/test_console.h"
#include "trace/trace.h"

namespace {

using namespace board;

using MapperId::Namco106;

// Hides board::Load inside this namespace, so the mapper 210 tests have to write board::Load. The
// defaults give 64 program pages of 8 KB and 256 pattern pages of 1 KB, enough for a whole byte to
// select a pattern page without wrapping.
void Load(int prg16k = 32, int chr8k = 32, uint8_t flags6 = 0) { board::Load(Namco106, prg16k, chr8k, flags6); }

// ---------------------------------------------------------------------------
// Windows after a sequence of writes. Images: 64 program pages, 256 pattern
// pages, horizontal name tables, unless a row says otherwise.

struct WindowCase {
    const char* name;
    std::vector<Write> writes;
    // The first entry is the $6000 window, which none of the registers in this table move. The
    // last stays on the final page: 63 with the default image.
    Prg prg = {-1, 0, 1, 62, 63};
    Chr chr = {0, 1, 2, 3, 4, 5, 6, 7};
    Nt nt = {0, 0, 1, 1};
    int prg16k = 32;
    int chr8k = 32;
    friend void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }
};

class Namco106Windows : public testing::TestWithParam<WindowCase> {};

TEST_P(Namco106Windows, ShowThePagesTheWritesSelect) {
    const WindowCase& c = GetParam();
    // Loaded without header flags, so the name tables start out horizontal, as the default of nt
    // expects.
    Load(c.prg16k, c.chr8k);
    Apply(c.writes);
    EXPECT_EQ(ProgramPages(), c.prg);
    EXPECT_EQ(PatternPages(), c.chr);
    EXPECT_EQ(NameTablePages(), c.nt);
}

// The registers lie 0x800 apart: $8000-$BFFF for pattern pages, $C000-$DFFF for name tables,
// $E000-$F7FF for program pages. A name table value of 0xE0 or more picks a video memory page by
// bit 0, so 0xE1 is page 1 and 0xFE page 0; lower values, up to 0xDF, are pattern ROM pages.
// Numbers wrap at the image size: with chr8k = 16 there are 128 pages, so 0x90 (144) becomes 0x10,
// and program page 0xC5 (197) becomes 5 of 64.
const WindowCase WindowCases[] = {
    {.name = "PatternWindows",
     .writes = {{0x8000, 5}, {0x8800, 6}, {0x9000, 7}, {0x9800, 8},
                {0xA000, 9}, {0xA800, 10}, {0xB000, 11}, {0xB800, 0xFF}},
     .chr = {5, 6, 7, 8, 9, 10, 11, 255}},
    {.name = "PatternRegisterAnswersItsWholeRange", .writes = {{0x87FF, 3}, {0xBFFF, 4}},
     .chr = {3, 1, 2, 3, 4, 5, 6, 4}},
    {.name = "PatternPageWraps", .writes = {{0x8000, 0x85}}, .chr = {5, 1, 2, 3, 4, 5, 6, 7}, .chr8k = 16},
    {.name = "ProgramWindows", .writes = {{0xE000, 3}, {0xE800, 4}, {0xF000, 5}}, .prg = {-1, 3, 4, 5, 63}},
    {.name = "ProgramPageUsesTheWholeByteAndWraps", .writes = {{0xE7FF, 0xC5}, {0xEFFF, 0x41}, {0xF7FF, 0xFF}},
     .prg = {-1, 5, 1, 63, 63}},
    {.name = "E000StaysOnTheLastPage", .writes = {{0xF800, 0x12}, {0xFFFF, 0x34}}},
    {.name = "NameTableFromVideoMemory", .writes = {{0xC000, 0xE1}, {0xC800, 0xE1}, {0xD000, 0xE0}, {0xD800, 0xFE}},
     .nt = {1, 1, 0, 0}},
    {.name = "NameTableFromPatternRom", .writes = {{0xC000, 0x10}, {0xC800, 0x00}, {0xD000, 0xDF}, {0xDFFF, 0x42}},
     .nt = {RomNt(16), RomNt(0), RomNt(0xDF), RomNt(0x42)}},
    {.name = "NameTablePatternPageWraps", .writes = {{0xC000, 0x90}}, .nt = {RomNt(0x10), 0, 1, 1}, .chr8k = 16},
    {.name = "NameTableBackToVideoMemory", .writes = {{0xC800, 0x20}, {0xC800, 0xFF}}, .nt = {0, 1, 1, 1}},
    {.name = "Below8000MovesNoWindow",
     .writes = {{0x4020, 1}, {0x47FF, 2}, {0x4800, 3}, {0x5000, 4}, {0x5800, 0x85}, {0x6000, 5}, {0x7FFF, 6}}},

    {.name = "ProgramTopBits", .writes = {{0xE000, 0x3D}, {0xE800, 0x2A}, {0xF000, 0x37}}, .prg = {-1, 61, 42, 55, 63}},
};

INSTANTIATE_TEST_SUITE_P(Namco106, Namco106Windows, testing::ValuesIn(WindowCases), ByName());

// ---------------------------------------------------------------------------
// Namco 175 and 340 (mapper 210, submappers 1 and 2; none: the 175).

class Namco210Windows : public testing::TestWithParam<board::WindowCase> {};

// Uses the shared ExpectWindows, since these rows need the submapper and header flags that the
// local WindowCase lacks.
TEST_P(Namco210Windows, ShowThePagesTheWritesSelect) { ExpectWindows(GetParam()); }

constexpr int N175 = 1;
constexpr int N340 = 2;

// The 175 takes six bits of a program register as the page: 0xC5 gives 5, and the top bits leave
// the mirroring alone. On the 340 those two bits of $E000 set the mirroring, so 0x45 is vertical
// with page 5. They count at $E000 but not at $E800, where 0xC2 is just page 2. The horizontal row
// loads with the vertical flag, so its expected layout has to come from the write.
const board::WindowCase Namco210Cases[] = {
    {.name = "N175_PatternWindows", .mapper = 210,
     .writes = {{0x8000, 5}, {0x8800, 6}, {0x9000, 7}, {0x9800, 8}, {0xA000, 9}, {0xA800, 10}, {0xB7FF, 11}, {0xB800, 0xFF}},
     .chr = {5, 6, 7, 8, 9, 10, 11, 255}, .submapper = N175},
    {.name = "N175_ProgramSixBits", .mapper = 210, .writes = {{0xE000, 0xC5}, {0xE800, 0x41}, {0xF7FF, 0x3F}},
     .prg = {PrgRam, 5, 1, 63, 63}, .submapper = N175},
    {.name = "N175_MirroringFromTheHeader", .mapper = 210, .writes = {{0xE000, 0xC0}, {0xE000, 0x40}},
     .nt = VerticalNt, .flags6 = VerticalFlag, .submapper = N175},
    {.name = "N175_NoNameTableOrOtherRegisters", .mapper = 210,
     .writes = {{0xC800, 0xE1}, {0xD000, 0x10}, {0xD800, 0x10}, {0xF800, 0x05}, {0x4800, 1}, {0x5000, 1}},
     .submapper = N175},
    // The $6000 window then shows the board's own RAM.
    {.name = "N175_RamEnabled", .mapper = 210, .writes = {{0xC000, 0x01}}, .prg = {Elsewhere, 0, 1, 62, 63},
     .submapper = N175},
    {.name = "N175_RamEnableIsBit0", .mapper = 210, .writes = {{0xC7FF, 0x01}, {0xC000, 0xFE}}, .submapper = N175},
    {.name = "N175_WithoutASubmapper", .mapper = 210, .writes = {{0xC000, 0x01}, {0xE000, 0xC0}},
     .prg = {Elsewhere, 0, 1, 62, 63}},
    // 340: $E000 bits 7-6: one screen lower, vertical, one screen upper, horizontal.
    {.name = "N340_LowerPage", .mapper = 210, .writes = {{0xE000, 0x00}}, .nt = LowerNt, .submapper = N340},
    {.name = "N340_Vertical", .mapper = 210, .writes = {{0xE000, 0x45}}, .prg = {PrgRam, 5, 1, 62, 63},
     .nt = VerticalNt, .submapper = N340},
    {.name = "N340_UpperPage", .mapper = 210, .writes = {{0xE7FF, 0x80}}, .nt = UpperNt, .submapper = N340},
    {.name = "N340_Horizontal", .mapper = 210, .writes = {{0xE000, 0xC0}}, .flags6 = VerticalFlag, .submapper = N340},
    {.name = "N340_OtherProgramRegistersKeepTheMirroring", .mapper = 210, .writes = {{0xE000, 0x40}, {0xE800, 0xC2}},
     .prg = {PrgRam, 0, 2, 62, 63}, .nt = VerticalNt, .submapper = N340},
    {.name = "N340_NoRamEnable", .mapper = 210, .writes = {{0xC000, 0x01}}, .submapper = N340},
};

INSTANTIATE_TEST_SUITE_P(Namco210, Namco210Windows, testing::ValuesIn(Namco210Cases), ByName());

// The 175's RAM answers at $6000-$7FFF only while enabled: open bus (the
// address's high byte) otherwise, and a write then changes nothing.
TEST(Namco175, RamBehindItsEnable) {
    board::Load(210, 32, 32, board::BatteryFlag, 1);
    // The RAM is still disabled after loading, so this byte is lost and the next read gives the
    // high byte of the address, 0x60.
    BusWrite(tc, 0x12, 0x6005);
    EXPECT_EQ(CpuRead(tc, 0x6005), 0x60);
    BusWrite(tc, 0x01, 0xC000);
    BusWrite(tc, 0x34, 0x6005);
    BusWrite(tc, 0x56, 0x7FFF);
    EXPECT_EQ(CpuRead(tc, 0x6005), 0x34);
    EXPECT_EQ(CpuRead(tc, 0x7FFF), 0x56);
    // Disabling closes the window but keeps the bytes; the later read of 0x34 depends on that.
    BusWrite(tc, 0x00, 0xC000);
    EXPECT_EQ(CpuRead(tc, 0x6005), 0x60);
    EXPECT_EQ(CpuRead(tc, 0x7FFF), 0x7F);
    // Written while disabled. If it reached the RAM, the last read would give 0x78 instead of
    // 0x34.
    BusWrite(tc, 0x78, 0x6005);
    BusWrite(tc, 0x01, 0xC000);
    EXPECT_EQ(CpuRead(tc, 0x6005), 0x34);
    // The battery file holds the board's RAM.
    const BoardBlock battery = BoardBlockOf(tc, tc.CurrentBoard->battery[0]);
    // Pointer equality: the battery block is the board's live RAM and not a copy.
    EXPECT_EQ(battery.data, tc.MapperState.namco175.prgRam);
    EXPECT_EQ(battery.size, 0x2000u);
}

// ---------------------------------------------------------------------------
// The RAM address port (the counter registers are in the table of every
// board's counter registers).

TEST(Namco106Port, AddressAndAutoIncrement) {
    // The low seven bits of the port write are the address and bit 7 is the auto-increment flag,
    // kept in place as 0x80 rather than as 1. So 0x85 is address 5 with stepping, and 0x7F is the
    // last address without it. Stepping is on at power-on, and counter writes change neither
    // field.
    const struct {
        std::vector<Write> writes;
        int address;
        int autoIncrement;
    } cases[] = {
        {{}, 0, 0x80},
        {{{0xF800, 0x85}}, 5, 0x80},
        {{{0xFFFF, 0x7F}}, 0x7F, 0},
        {{{0x5000, 0x34}, {0x5800, 0x92}}, 0, 0x80},
    };
    for (const auto& c : cases) {
        Load();
        Apply(c.writes);
        EXPECT_EQ(tc.MapperState.namco.ramAddress, c.address);
        EXPECT_EQ(tc.MapperState.namco.autoIncrement, c.autoIncrement);
    }
}

// ---------------------------------------------------------------------------
// The chip RAM port.

class Namco106Ram : public testing::Test {
protected:
    void SetUp() override { Load(); }
    // Looks at the RAM directly, because a read through the port could step the address that the
    // tests check.
    static const uint8_t* Ram() { return tc.MapperState.namco.ram; }
};

TEST_F(Namco106Ram, WritesStepThroughTheRamWithAutoIncrement) {
    // 0x85 sets address 5 with stepping, and three writes end at 8. The last one goes to $4FFF,
    // which reaches the port just as $4800 does.
    Apply({{0xF800, 0x85}, {0x4800, 0x11}, {0x4800, 0x22}, {0x4FFF, 0x33}});
    EXPECT_EQ(Ram()[5], 0x11);
    EXPECT_EQ(Ram()[6], 0x22);
    EXPECT_EQ(Ram()[7], 0x33);
    EXPECT_EQ(tc.MapperState.namco.ramAddress, 8);
}

TEST_F(Namco106Ram, ReadsStepThroughTheRamWithAutoIncrement) {
    // Gives each byte a value that tells its address, 0x80 + i, so a read shows which one was
    // fetched.
    for (int i = 0; i < 128; ++i) tc.MapperState.namco.ram[i] = static_cast<uint8_t>(0x80 + i);
    BusWrite(tc, 0x85, 0xF800);
    EXPECT_EQ(BusRead(tc, 0x4800), 0x85);
    EXPECT_EQ(BusRead(tc, 0x4800), 0x86);
    EXPECT_EQ(BusRead(tc, 0x4800), 0x87);
    EXPECT_EQ(tc.MapperState.namco.ramAddress, 8);
}

TEST_F(Namco106Ram, AddressWrapsWithinTheRam) {
    // Starts at the last byte, 0x7F. The step after the first write goes to 0, not to 0x80, which
    // would be past the 128 bytes.
    Apply({{0xF800, 0xFF}, {0x4800, 0xAA}, {0x4800, 0xBB}});
    EXPECT_EQ(Ram()[0x7F], 0xAA);
    EXPECT_EQ(Ram()[0x00], 0xBB);
    // The reads wrap the same way.
    BusWrite(tc, 0xFF, 0xF800);
    EXPECT_EQ(BusRead(tc, 0x4800), 0xAA);
    EXPECT_EQ(BusRead(tc, 0x4800), 0xBB);
}

TEST_F(Namco106Ram, WithoutAutoIncrementTheAddressStays) {
    // Bit 7 is clear, so both writes go to address 5 and the second replaces the first.
    Apply({{0xF800, 0x05}, {0x4800, 0x11}, {0x4800, 0x22}});
    EXPECT_EQ(Ram()[5], 0x22);
    EXPECT_EQ(Ram()[6], 0x00);
    EXPECT_EQ(BusRead(tc, 0x4800), 0x22);
    EXPECT_EQ(BusRead(tc, 0x4800), 0x22);
    EXPECT_EQ(tc.MapperState.namco.ramAddress, 5);
}

// Reads answer the port at $4800 itself but not at $4801, while writes reach it at $4FFF too, as
// the stepping test shows.
TEST_F(Namco106Ram, OtherAddressesReadTheShadowByte) {
    // Differs from both shadow bytes, so an answer taken from the port would be noticed.
    tc.MapperState.namco.ram[0] = 0x11;
    tc.LowMemory[0x4801] = 0x77;
    tc.LowMemory[0x5001] = 0x78;
    EXPECT_EQ(BusRead(tc, 0x4801), 0x77);
    EXPECT_EQ(BusRead(tc, 0x5001), 0x78);
    // Stepping is on after loading, so a read that went through the port would have left 1 here.
    EXPECT_EQ(tc.MapperState.namco.ramAddress, 0);
}

// ---------------------------------------------------------------------------
// The counter read back: the counter plus the cycles run so far in the line
// (the split point and the cycles of the slice in progress).

struct CounterReadCase {
    const char* name;
    std::vector<Write> writes;
    int32_t splitPoint, cycles;
    uint8_t low, high;
    friend void PrintTo(const CounterReadCase& c, std::ostream* os) { *os << c.name; }
};

class Namco106CounterRead : public testing::TestWithParam<CounterReadCase> {};

TEST_P(Namco106CounterRead, AddsTheCyclesOfTheLine) {
    const CounterReadCase& c = GetParam();
    Load();
    Apply(c.writes);
    // The position in the line is set by hand, since no CPU slice is running.
    tc.CpuState.splitPoint = c.splitPoint;
    tc.CpuState.cycles = c.cycles;
    EXPECT_EQ(BusRead(tc, 0x5000), c.low);
    EXPECT_EQ(BusRead(tc, 0x5800), c.high);
    // The console outlives the test, so the position goes back to 0. EXPECT_EQ does not stop a
    // failing test, so these lines run in that case as well.
    tc.CpuState.splitPoint = 0;
    tc.CpuState.cycles = 0;
}

const CounterReadCase CounterReadCases[] = {
    {"Enabled", {{0x5000, 0xF0}, {0x5800, 0x92}}, 0, 0x20, 0x10, 0x93},
    {"EnabledInASplitLine", {{0x5000, 0xF0}, {0x5800, 0x92}}, 0x60, 0x20, 0x70, 0x93},
    {"EnabledNoCycles", {{0x5000, 0x34}, {0x5800, 0x92}}, 0, 0, 0x34, 0x92},
    // Disabled, the high byte is the counter's own; the low byte still adds.
    {"Disabled", {{0x5000, 0xF0}, {0x5800, 0x92}, {0x5800, 0x12}}, 0, 0x20, 0x10, 0x92},
};

INSTANTIATE_TEST_SUITE_P(Namco106, Namco106CounterRead, testing::ValuesIn(CounterReadCases),
                         [](const testing::TestParamInfo<CounterReadCase>& info) {
                             // Takes the test name from the row, so the names must be unique and
                             // made of characters gtest accepts.
                             return std::string(info.param.name);
                         });

// ---------------------------------------------------------------------------
// The counter's read-back is traced while enabled (the write lines are in the
// table of every board's trace lines).

TEST(Namco106Trace, HighByteReadLogsTheSumWhileEnabled) {
    Load();
    Apply({{0x5000, 0xF0}, {0x5800, 0x92}});
    // Tracing starts after the register writes, so their lines are not in the text compared below.
    const Tracing on;
    tc.CpuState.cycles = 0x20;
    EXPECT_EQ(Namco106Read(tc, 0x5800), 0x93);
    EXPECT_EQ(Namco106Read(tc, 0x5000), 0x10);  // the low byte logs nothing
    // The line shows the 16-bit sum, 0x92F0 + 0x20, and not the address that was read.
    EXPECT_EQ(TraceText(), "\nfrom 9310\n");
    InitTrace(tc);  // off and empty while disabling
    BusWrite(tc, 0x12, 0x5800);
    // Turned on again after the disabling write, so the empty text at the end speaks for the read
    // alone.
    SetTraceActive(tc, true);
    EXPECT_EQ(Namco106Read(tc, 0x5800), 0x92);  // nor the high byte while disabled
    tc.CpuState.cycles = 0;
    EXPECT_EQ(TraceText(), "");
}

TEST(Namco106Trace, NoReadLineWhileTracingIsOff) {
    Load();
    // 0x92 enables the counter, so the read below would add a line if tracing were on.
    Apply({{0x5000, 0x34}, {0x5800, 0x92}});
    // Empties the log as well, so that the length checked at the end counts the read and nothing
    // earlier.
    InitTrace(tc);
    BusRead(tc, 0x5800);
    EXPECT_EQ(tc.TraceLog.traceLength, 0u);
}

}  // namespace
