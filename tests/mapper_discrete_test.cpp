// Discrete-logic and simple latch boards: for each board a table of writes
// and the pages and name tables they leave, and the program-RAM copy of
// writes to $6000-$7FFF. On the large image every bank field's top bit
// selects a page that exists, so a field read with too few bits shows; where
// a board has fewer bits than the image needs, the row shows the real wrap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "tests/board_fixture.h"
#include "tests/test_console.h"
#include "video/ppu.h"

namespace {

using namespace board;

// The power-on layout of the boards that start on 32 KB bank 0.
constexpr Prg Bank0 = {PrgRam, 0, 1, 2, 3};
constexpr Prg Prg32k(int b) { return {PrgRam, 4 * b, 4 * b + 1, 4 * b + 2, 4 * b + 3}; }
// 16 KB bank b at $8000, the last 16 KB at $C000.
constexpr Prg Prg16kLow(int b, int lastPage = 63) { return {PrgRam, 2 * b, 2 * b + 1, lastPage - 1, lastPage}; }
constexpr Chr Chr8k(int b) { return ChrFrom(8 * b); }
constexpr Prg Small = {PrgRam, 0, 1, 14, 15};  // power-on, 128 KB

// Mapper 77: windows 0-1 on a 2 KB ROM bank, windows 2-7 on the board's pattern RAM.
constexpr Chr M77Chr(int b) { return {2 * b, 2 * b + 1, ChrRam(2), ChrRam(3), ChrRam(4), ChrRam(5), ChrRam(6), ChrRam(7)}; }

// Mapper 218: each pattern window on a name-table page.
constexpr Chr M218Chr(int a, int b, int c, int d, int e, int f, int g, int h) {
    return {NtChr(a), NtChr(b), NtChr(c), NtChr(d), NtChr(e), NtChr(f), NtChr(g), NtChr(h)};
}

class DiscreteWindows : public testing::TestWithParam<WindowCase> {};

TEST_P(DiscreteWindows, ShowThePagesTheWritesSelect) { ExpectWindows(GetParam()); }

const WindowCase WindowCases[] = {
    // 2: UNROM, all eight bits a 16 KB bank.
    {.name = "Unrom_Bit4", .mapper = 2, .writes = {{0xC123, 0x13}}, .prg = Prg16kLow(19)},
    {.name = "Unrom_EightBitsWrapOnTheImage", .mapper = 2, .writes = {{0x8000, 0xFF}}, .prg = Prg16kLow(31)},
    {.name = "Unrom_Bank9WrapsTo1On128Kb", .mapper = 2, .writes = {{0xC123, 0x09}}, .prg = Prg16kLow(1, 15),
     .prg16k = 8},
    {.name = "Unrom_IgnoresProgramRam", .mapper = 2, .writes = {{0x6000, 3}, {0x4020, 3}}},
    // 3: CNROM, four bits an 8 KB pattern bank.
    {.name = "Cnrom_Bit3", .mapper = 3, .writes = {{0x8000, 0x0B}}, .chr = Chr8k(11)},
    {.name = "Cnrom_FourBitsOnly", .mapper = 3, .writes = {{0xFFFF, 0x1F}}, .chr = Chr8k(15)},
    {.name = "Cnrom_LowNibble", .mapper = 3, .writes = {{0x8000, 0x13}}, .chr = Chr8k(3)},
    {.name = "Cnrom_WrapsOn64Kb", .mapper = 3, .writes = {{0xFFFF, 0x0F}}, .chr = Chr8k(7), .chr8k = 8},
    {.name = "Cnrom_IgnoresProgramRam", .mapper = 3, .writes = {{0x6000, 1}}},
    // 6: FFE F4, bits 2-5 a 16 KB bank, bits 0-1 an 8 KB pattern bank.
    {.name = "Ffe4_Fields", .mapper = 6, .writes = {{0x8000, 0x0E}}, .prg = {PrgRam, 6, 7, 2, 3}, .chr = Chr8k(2)},
    {.name = "Ffe4_ProgramBit3", .mapper = 6, .writes = {{0x8000, 0x2D}}, .prg = {PrgRam, 22, 23, 2, 3},
     .chr = Chr8k(1)},
    {.name = "Ffe4_FourProgramBitsOnly", .mapper = 6, .writes = {{0xFFFF, 0xFF}}, .prg = {PrgRam, 30, 31, 2, 3},
     .chr = Chr8k(3)},
    {.name = "Ffe4_WrapsOn128Kb", .mapper = 6, .writes = {{0xFFFF, 0xFF}}, .prg = {PrgRam, 14, 15, 2, 3},
     .chr = Chr8k(3), .prg16k = 8, .chr8k = 8},
    {.name = "Ffe4_IgnoresProgramRam", .mapper = 6, .writes = {{0x6000, 0x2D}}, .prg = Bank0},
    // 7: AOROM, four bits a 32 KB bank; bit 4 the one-screen page.
    {.name = "Aorom_Bit3", .mapper = 7, .writes = {{0x8000, 0x0B}}, .prg = Prg32k(11), .nt = LowerNt},
    {.name = "Aorom_Bit4UpperPage", .mapper = 7, .writes = {{0xE000, 0x1F}}, .prg = Prg32k(15), .nt = UpperNt},
    {.name = "Aorom_BackToLower", .mapper = 7, .writes = {{0x8000, 0x10}, {0x8000, 0xE2}}, .prg = Prg32k(2),
     .nt = LowerNt},
    {.name = "Aorom_Bank5WrapsTo1On128Kb", .mapper = 7, .writes = {{0x8000, 0x05}}, .prg = Prg32k(1),
     .nt = LowerNt, .prg16k = 8, .flags6 = VerticalFlag},
    {.name = "Aorom_IgnoresProgramRam", .mapper = 7, .writes = {{0x6000, 0x1B}}, .prg = Bank0, .nt = LowerNt},
    // 8: FFE F3, bits 3-7 a 16 KB bank, bits 0-2 an 8 KB pattern bank.
    {.name = "Ffe3_Fields", .mapper = 8, .writes = {{0x8000, 0x1A}}, .prg = {PrgRam, 6, 7, 2, 3}, .chr = Chr8k(2)},
    {.name = "Ffe3_AllBitsSet", .mapper = 8, .writes = {{0x8000, 0xFF}}, .prg = {PrgRam, 62, 63, 2, 3},
     .chr = Chr8k(7)},
    {.name = "Ffe3_IgnoresProgramRam", .mapper = 8, .writes = {{0x6000, 0xFF}}, .prg = Bank0},
    // 11: Color Dreams, bits 0-3 a 32 KB bank, bits 4-7 an 8 KB pattern bank.
    {.name = "ColorDreams_Fields", .mapper = 11, .writes = {{0x8000, 0x21}}, .prg = Prg32k(1), .chr = Chr8k(2)},
    {.name = "ColorDreams_TopBits", .mapper = 11, .writes = {{0x8000, 0xFB}}, .prg = Prg32k(11), .chr = Chr8k(15)},
    {.name = "ColorDreams_WrapsOn128Kb", .mapper = 11, .writes = {{0x8000, 0xFF}}, .prg = Prg32k(3),
     .chr = Chr8k(7), .prg16k = 8, .chr8k = 8},
    // 15: 100-in-1, bits 0-5 a 16 KB bank, bit 7 swaps the halves.
    {.name = "M15_8000SwappedHalves", .mapper = 15, .writes = {{0x8000, 0x81}}, .prg = {PrgRam, 3, 2, 5, 4},
     .nt = VerticalNt},
    {.name = "M15_8000Bank31", .mapper = 15, .writes = {{0x8000, 0x1F}}, .prg = {PrgRam, 62, 63, 0, 1},
     .nt = VerticalNt},
    {.name = "M15_8000Bit6Horizontal", .mapper = 15, .writes = {{0x8000, 0x42}}, .prg = {PrgRam, 4, 5, 6, 7},
     .flags6 = VerticalFlag},
    {.name = "M15_8000WrapsOn128Kb", .mapper = 15, .writes = {{0x8000, 0x3F}}, .prg = {PrgRam, 14, 15, 0, 1},
     .nt = VerticalNt, .prg16k = 8},
    {.name = "M15_8001UpperHalfOnly", .mapper = 15, .writes = {{0x8000, 0x00}, {0x8001, 0xC3}},
     .prg = {PrgRam, 0, 1, 7, 6}, .nt = VerticalNt},
    {.name = "M15_8001HighBank", .mapper = 15, .writes = {{0x8001, 0x9B}}, .prg = {PrgRam, 0, 1, 55, 54}},
    {.name = "M15_8002OnePageEverywhere", .mapper = 15, .writes = {{0x8002, 0x05}}, .prg = {PrgRam, 10, 10, 10, 10}},
    {.name = "M15_8002OddPage", .mapper = 15, .writes = {{0x8002, 0x85}}, .prg = {PrgRam, 11, 11, 11, 11}},
    {.name = "M15_8002HighBank", .mapper = 15, .writes = {{0x8002, 0x9E}}, .prg = {PrgRam, 61, 61, 61, 61}},
    // b has six bits: bit 5 shows on a 1 MB image.
    {.name = "M15_Bit5On1Mb", .mapper = 15, .writes = {{0x8002, 0x25}}, .prg = {PrgRam, 74, 74, 74, 74},
     .prg16k = 64},
    {.name = "M15_8003UpperHalfAndMirroring", .mapper = 15, .writes = {{0x8003, 0xC4}}, .prg = {PrgRam, 0, 1, 9, 8},
     .flags6 = VerticalFlag},
    {.name = "M15_8003Vertical", .mapper = 15, .writes = {{0x8003, 0x14}}, .prg = {PrgRam, 0, 1, 40, 41},
     .nt = VerticalNt},
    {.name = "M15_MirrorsDoNothing", .mapper = 15,
     .writes = {{0x8004, 0x45}, {0xC000, 0x45}, {0x7FFF, 0x45}, {0x8008, 0x45}}, .prg = Bank0},
    // 34: BNROM ($8000 up, $7FFD) and NINA-001 ($7FFE, $7FFF).
    {.name = "M34_RomLatch", .mapper = 34, .writes = {{0x8000, 0x0D}}, .prg = Prg32k(13)},
    {.name = "M34_7ffd", .mapper = 34, .writes = {{0x7FFD, 2}}, .prg = Prg32k(2)},
    {.name = "M34_AllEightBitsWrap", .mapper = 34, .writes = {{0xFFFF, 0xFF}}, .prg = Prg32k(15)},
    {.name = "M34_PatternHalves", .mapper = 34, .writes = {{0x7FFE, 0x23}, {0x7FFF, 0x3D}}, .prg = Bank0,
     .chr = ChrHalves(140, 244)},
    {.name = "M34_PatternHalvesWrap", .mapper = 34, .writes = {{0x7FFE, 0x43}, {0x7FFF, 0xC5}}, .prg = Bank0,
     .chr = ChrHalves(12, 20)},
    {.name = "M34_7ffcDoesNothing", .mapper = 34, .writes = {{0x7FFC, 3}, {0x6000, 3}}, .prg = Bank0},
    // 66: GNROM, two bits each; without a battery every address from $4020.
    {.name = "Gnrom_RomLatch", .mapper = 66, .writes = {{0x8000, 0x12}}, .prg = Prg32k(1), .chr = Chr8k(2)},
    {.name = "Gnrom_TwoBitsEach", .mapper = 66, .writes = {{0x8000, 0xFF}}, .prg = Prg32k(3), .chr = Chr8k(3)},
    {.name = "Gnrom_NoBattery6000", .mapper = 66, .writes = {{0x6000, 0x21}}, .prg = Prg32k(2), .chr = Chr8k(1)},
    {.name = "Gnrom_NoBattery4020", .mapper = 66, .writes = {{0x4020, 0x33}}, .prg = Prg32k(3), .chr = Chr8k(3)},
    {.name = "Gnrom_Battery6000IsRamOnly", .mapper = 66, .writes = {{0x6000, 0x21}, {0x4020, 0x33}}, .prg = Bank0,
     .flags6 = BatteryFlag},
    {.name = "Gnrom_BatteryRomLatch", .mapper = 66, .writes = {{0x8000, 0x12}}, .prg = Prg32k(1), .chr = Chr8k(2),
     .flags6 = BatteryFlag},
    // 70: bits 4-6 a 16 KB bank, bits 0-3 an 8 KB pattern bank, bit 7 the name tables.
    {.name = "M70_FieldsVertical", .mapper = 70, .writes = {{0x8000, 0x35}}, .prg = Prg16kLow(3), .chr = Chr8k(5),
     .nt = VerticalNt},
    {.name = "M70_TopBits", .mapper = 70, .writes = {{0x8000, 0x7F}}, .prg = Prg16kLow(7), .chr = Chr8k(15),
     .nt = VerticalNt},
    {.name = "M70_Bit7Horizontal", .mapper = 70, .writes = {{0x8000, 0xB5}}, .prg = Prg16kLow(3), .chr = Chr8k(5),
     .flags6 = VerticalFlag},
    {.name = "M70_OneScreenBit7ClearUpper", .mapper = 70, .writes = {{0x8000, 0x35}}, .prg = Prg16kLow(3),
     .chr = Chr8k(5), .nt = UpperNt, .flags6 = FourScreenFlag},
    {.name = "M70_OneScreenBit7SetLower", .mapper = 70, .writes = {{0x8000, 0x35}, {0x8000, 0xB5}},
     .prg = Prg16kLow(3), .chr = Chr8k(5), .nt = LowerNt, .flags6 = FourScreenFlag},
    {.name = "M70_IgnoresProgramRam", .mapper = 70, .writes = {{0x6000, 0xB5}}},
    // 72: Jaleco JF-17, every address from $4020; six bits each, latched by bits 7 and 6.
    {.name = "Jf17_Both", .mapper = 72, .writes = {{0x8000, 0xC5}}, .prg = Prg16kLow(5), .chr = Chr8k(5)},
    {.name = "Jf17_Bit4", .mapper = 72, .writes = {{0x8000, 0xD5}}, .prg = Prg16kLow(21), .chr = Chr8k(21)},
    {.name = "Jf17_Neither", .mapper = 72, .writes = {{0x8000, 0x15}}},
    {.name = "Jf17_ProgramOnlyAt4020", .mapper = 72, .writes = {{0x4020, 0x85}}, .prg = Prg16kLow(5)},
    {.name = "Jf17_PatternOnlyAt6000", .mapper = 72, .writes = {{0x6000, 0x45}}, .chr = Chr8k(5)},
    {.name = "Jf17_SixBitsWrapOnTheImage", .mapper = 72, .writes = {{0xFFFF, 0xFF}}, .prg = Prg16kLow(31),
     .chr = Chr8k(31)},
    {.name = "Jf17_Bit5On1Mb", .mapper = 72, .writes = {{0x8000, 0xE5}}, .prg = Prg16kLow(37, 127), .chr = Chr8k(37),
     .prg16k = 64, .chr8k = 64},
    // 77: bits 0-3 a 32 KB bank, bits 4-7 a 2 KB pattern bank; four name tables.
    {.name = "M77_Fields", .mapper = 77, .writes = {{0x8000, 0x23}}, .prg = Prg32k(3), .chr = M77Chr(2),
     .nt = FourScreenNt},
    {.name = "M77_TopBits", .mapper = 77, .writes = {{0x8000, 0xFB}}, .prg = Prg32k(11), .chr = M77Chr(15),
     .nt = FourScreenNt},
    {.name = "M77_IgnoresProgramRam", .mapper = 77, .writes = {{0x6000, 0x23}}, .prg = Bank0, .chr = M77Chr(0),
     .nt = FourScreenNt},
    // 78: bits 0-2 a 16 KB bank, bits 4-7 an 8 KB pattern bank, bit 3 the name tables.
    {.name = "M78_Vertical", .mapper = 78, .writes = {{0x8000, 0x2B}}, .prg = Prg16kLow(3), .chr = Chr8k(2),
     .nt = VerticalNt},
    {.name = "M78_Horizontal", .mapper = 78, .writes = {{0x8000, 0x23}}, .prg = Prg16kLow(3), .chr = Chr8k(2),
     .flags6 = VerticalFlag},
    {.name = "M78_TopBits", .mapper = 78, .writes = {{0x8000, 0xF7}}, .prg = Prg16kLow(7), .chr = Chr8k(15),
     .flags6 = VerticalFlag},
    {.name = "M78_IgnoresProgramRam", .mapper = 78, .writes = {{0x6000, 0xF7}}},
    // 86: Jaleco JF-13, $6000 only: bits 4-5 a 32 KB bank, bits 6, 1, 0 a pattern bank.
    {.name = "Jf13_Fields", .mapper = 86, .writes = {{0x6000, 0x61}}, .prg = Prg32k(2), .chr = Chr8k(5)},
    {.name = "Jf13_AllBits", .mapper = 86, .writes = {{0x6000, 0xFF}}, .prg = Prg32k(3), .chr = Chr8k(7)},
    {.name = "Jf13_6000Only", .mapper = 86, .writes = {{0x6001, 0x61}, {0x8000, 0x61}, {0x7000, 0x61}}, .prg = Bank0},
    // 87: $6000 only, bit 1 the pattern bank.
    {.name = "M87_Bit1", .mapper = 87, .writes = {{0x6000, 0x02}}, .chr = Chr8k(1)},
    {.name = "M87_OneBitOnly", .mapper = 87, .writes = {{0x6000, 0xFF}}, .chr = Chr8k(1)},
    {.name = "M87_Bit0Alone", .mapper = 87, .writes = {{0x6000, 0x02}, {0x6000, 0xFD}}},
    {.name = "M87_6000Only", .mapper = 87, .writes = {{0x6001, 0x02}, {0x8000, 0x02}}},
    // 88 (and 89, below): Sunsoft-2 on the Sunsoft-3 board.
    {.name = "M88_UpperPage", .mapper = 88, .writes = {{0x8000, 0x9B}}, .prg = Prg16kLow(1), .chr = Chr8k(11),
     .nt = UpperNt},
    {.name = "M88_LowerPage", .mapper = 88, .writes = {{0xC000, 0x13}}, .prg = Prg16kLow(1), .chr = Chr8k(3),
     .nt = LowerNt},
    {.name = "M88_TopBits", .mapper = 88, .writes = {{0x8000, 0xF7}}, .prg = Prg16kLow(7), .chr = Chr8k(15),
     .nt = LowerNt},
    {.name = "M88_IgnoresProgramRam", .mapper = 88, .writes = {{0x6000, 0x9B}}},
    // 92: Jaleco JF-19, as JF-17 with the program bank at $C000.
    {.name = "Jf19_Both", .mapper = 92, .writes = {{0x8000, 0xC5}}, .prg = {PrgRam, 0, 1, 10, 11}, .chr = Chr8k(5)},
    {.name = "Jf19_Bit4", .mapper = 92, .writes = {{0x8000, 0xDE}}, .prg = {PrgRam, 0, 1, 60, 61}, .chr = Chr8k(30)},
    {.name = "Jf19_Bit5On1Mb", .mapper = 92, .writes = {{0x8000, 0xE6}}, .prg = {PrgRam, 0, 1, 76, 77},
     .chr = Chr8k(38), .prg16k = 64, .chr8k = 64},
    {.name = "Jf19_Neither", .mapper = 92, .writes = {{0x8000, 0x05}}},
    {.name = "Jf19_ProgramOnlyAt5000", .mapper = 92, .writes = {{0x5000, 0x85}}, .prg = {PrgRam, 0, 1, 10, 11}},
    {.name = "Jf19_PatternOnly", .mapper = 92, .writes = {{0x7000, 0x46}}, .chr = Chr8k(6)},
    // 93: bits 4-7 a 16 KB bank.
    {.name = "M93_Bank", .mapper = 93, .writes = {{0x8000, 0x30}}, .prg = Prg16kLow(3)},
    {.name = "M93_FourBits", .mapper = 93, .writes = {{0xFFFF, 0xF7}}, .prg = Prg16kLow(15)},
    {.name = "M93_WrapsOn128Kb", .mapper = 93, .writes = {{0xFFFF, 0xF7}}, .prg = Prg16kLow(7, 15), .prg16k = 8},
    {.name = "M93_IgnoresProgramRam", .mapper = 93, .writes = {{0x6000, 0x30}}},
    // 90: one 8 KB page per register at $8000-$8003.
    {.name = "M90_FourRegisters", .mapper = 90, .writes = {{0x8000, 5}, {0x8001, 6}, {0x8002, 7}, {0x8003, 8}},
     .prg = {PrgRam, 5, 6, 7, 8}},
    {.name = "M90_Bit5", .mapper = 90, .writes = {{0x8001, 0x2F}}, .prg = {PrgRam, 0, 47, 62, 63}},
    {.name = "M90_Wraps", .mapper = 90, .writes = {{0x8002, 0xC5}}, .prg = {PrgRam, 0, 1, 5, 63}},
    {.name = "M90_NothingElse", .mapper = 90, .writes = {{0x8004, 5}, {0x9000, 5}, {0xC000, 5}, {0x6000, 5}}},
    // 91: 2 KB pattern banks at $6000-$6FFF, 8 KB program pages at $7000-$7FFF.
    {.name = "M91_PatternPairs", .mapper = 91, .writes = {{0x6000, 3}, {0x6001, 4}, {0x6002, 5}, {0x6003, 6}},
     .chr = {6, 7, 8, 9, 10, 11, 12, 13}},
    {.name = "M91_PatternTopBits", .mapper = 91, .writes = {{0x6003, 0x7F}, {0x6000, 0x4B}},
     .chr = {150, 151, 2, 3, 4, 5, 254, 255}},
    {.name = "M91_Bit3Ignored", .mapper = 91, .writes = {{0x6008, 3}, {0x6FFB, 6}}, .chr = {6, 7, 2, 3, 4, 5, 12, 13}},
    {.name = "M91_PatternNothing", .mapper = 91, .writes = {{0x6004, 3}, {0x6007, 3}, {0x600C, 3}}},
    {.name = "M91_Program", .mapper = 91, .writes = {{0x7000, 0x3E}, {0x7001, 0x21}}, .prg = {PrgRam, 62, 33, 62, 63}},
    {.name = "M91_ProgramBits1And3Ignored", .mapper = 91, .writes = {{0x700A, 9}, {0x7FFB, 10}},
     .prg = {PrgRam, 9, 10, 62, 63}},
    {.name = "M91_ProgramNothing", .mapper = 91,
     .writes = {{0x7004, 5}, {0x7006, 5}, {0x7007, 5}, {0x700D, 5}, {0x8000, 5}, {0x5000, 5}}},
    // Boards without registers, and a number this emulator does not know.
    {.name = "M0_Nothing", .mapper = 0, .writes = {{0x8000, 0xFF}, {0x4100, 1}, {0x6000, 1}, {0xE000, 3}}},
    {.name = "M79_Nothing", .mapper = 79,
     .writes = {{0x8000, 0xFF}, {0x4100, 1}, {0x6000, 1}, {0xE000, 3}, {0x4020, 0x33}}},
    {.name = "M200_Nothing", .mapper = 200, .writes = {{0x8000, 0xFF}, {0x6000, 1}, {0xE000, 3}},
     .nt = VerticalNt, .flags6 = VerticalFlag},
    // 218: the name-table memory is the pattern memory; the header's
    // mirroring picks the address line of its page: A10, A11, and with the
    // four-screen flag A12 or (with the vertical bit) A13. No registers.
    {.name = "M218_VerticalA10", .mapper = 218, .writes = {{0x8000, 0xFF}, {0xE000, 0x10}, {0x6000, 1}},
     .chr = M218Chr(0, 1, 0, 1, 0, 1, 0, 1), .nt = VerticalNt, .chr8k = 0, .flags6 = VerticalFlag},
    {.name = "M218_HorizontalA11", .mapper = 218, .writes = {}, .chr = M218Chr(0, 0, 1, 1, 0, 0, 1, 1), .chr8k = 0},
    {.name = "M218_OneScreenA12", .mapper = 218, .writes = {}, .chr = M218Chr(0, 0, 0, 0, 1, 1, 1, 1), .nt = LowerNt,
     .chr8k = 0, .flags6 = FourScreenFlag},
    {.name = "M218_OneScreenA13", .mapper = 218, .writes = {}, .chr = M218Chr(0, 0, 0, 0, 0, 0, 0, 0), .nt = UpperNt,
     .chr8k = 0, .flags6 = FourScreenFlag | VerticalFlag},
};

INSTANTIATE_TEST_SUITE_P(Discrete, DiscreteWindows, testing::ValuesIn(WindowCases), ByName());

TEST(Discrete, Mapper89BehavesAsMapper88) {
    int rows = 0;
    for (WindowCase c : WindowCases) {
        if (c.mapper != 88) continue;
        SCOPED_TRACE(c.name);
        c.mapper = 89;
        ExpectWindows(c);
        ++rows;
    }
    EXPECT_GT(rows, 0);
}

// The bus stores every write to $6000-$7FFF before the board sees it, so a
// register there stays readable as program RAM.
TEST(Discrete, WritesTo6000Through7FFFStayReadableInProgramRam) {
    const struct {
        int mapper;
        Write write;
        Prg prg;  // the board saw the write too
        Chr chr;
    } cases[] = {
        {34, {0x7FFD, 0x03}, Prg32k(3), ChrFrom(0)},
        {34, {0x7FFE, 0x04}, Bank0, ChrHalves(16, 4)},
        {86, {0x6000, 0x21}, Prg32k(2), Chr8k(1)},
        {87, {0x6000, 0x02}, {PrgRam, 0, 1, 62, 63}, Chr8k(1)},
        {91, {0x6003, 0x07}, {PrgRam, 0, 1, 62, 63}, {0, 1, 2, 3, 4, 5, 14, 15}},
        {91, {0x7001, 0x09}, {PrgRam, 0, 9, 62, 63}, ChrFrom(0)},
        {66, {0x6000, 0x21}, Prg32k(2), Chr8k(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mapper " << c.mapper);
        Load(c.mapper);
        BusWrite(tc, c.write.value, c.write.address);
        EXPECT_EQ(CpuRead(tc, c.write.address), c.write.value);
        EXPECT_EQ(tc.LowMemory[c.write.address], c.write.value);
        EXPECT_EQ(ProgramPages(), c.prg);
        EXPECT_EQ(PatternPages(), c.chr);
    }
}

TEST(Discrete, GnromWithBatteryKeepsTheByteOnlyInRam) {
    Load(66, LargePrg16k, LargeChr8k, BatteryFlag);
    BusWrite(tc, 0x21, 0x6000);
    EXPECT_EQ(tc.LowMemory[0x6000], 0x21);
    EXPECT_EQ(ProgramPages(), Bank0);
}

// 218: a pattern byte the picture unit writes is a name-table byte.
TEST(Discrete, Mapper218PatternsAreTheNameTables) {
    Load(218, LargePrg16k, 0, VerticalFlag);
    BusWrite(tc, 0x04, 0x2006);
    BusWrite(tc, 0x05, 0x2006);
    BusWrite(tc, 0x5A, 0x2007);
    EXPECT_EQ(VramRead(tc, 0x2405), 0x5A);
    EXPECT_EQ(VramRead(tc, 0x1C05), 0x5A);
    EXPECT_EQ(VramRead(tc, 0x0005), 0x00);
}

}  // namespace
