// MMC1: the serial accumulators, the program modes, the reset write, pattern
// banks and the 256 KB block selection of large images.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/bus.h"
#include "cpu/cpu.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "tests/board_fixture.h"
#include "tests/test_console.h"

namespace {

using namespace board;

using MapperId::Mmc1;

// Register addresses: 0 control, 1 and 2 pattern, 3 program.
constexpr uint32_t Control = 0x8000, Chr0 = 0xA000, Chr1 = 0xC000, PrgReg = 0xE000;

// Five writes, least significant bit first, as the game's serial loop does.
std::vector<Write> Serial(uint32_t address, int value) {
    // Only bits 0 to 4 of the value are sent, and each write carries just 0 or 1. Bit 7 is
    // therefore never set here, so a sequence cannot turn into the reset write; the table spells
    // that one out as a raw pair such as {0x8000, 0x80}.
    std::vector<Write> writes;
    // For 0x13 the five writes carry 1, 1, 0, 0, 1. The order matters because the register
    // assembles its value from the low end: sent the other way round, the 5 of a program write (1,
    // 0, 1, 0, 0) would arrive as 0x14.
    for (int bit = 0; bit < 5; ++bit) writes.push_back({address, static_cast<uint8_t>((value >> bit) & 1)});
    return writes;
}

// Window pairs showing 16 KB banks a ($8000) and b ($C000).
constexpr Prg Banks(int a, int b) { return {PrgRam, 2 * a, 2 * a + 1, 2 * b, 2 * b + 1}; }

// One row of the MMC1 table. Rows are brace lists in member order, so a new member belongs at the
// end with a default; put in earlier, it would shift the values of the existing rows. A row may
// stop once the rest are defaults, but one that checks mode or block has to spell out everything
// before it, even an unchanged LargeChr8k.
struct Mmc1Case {
    const char* name;
    // Size of the program image in 16 KB banks. It also decides how registers are read: at 32
    // banks (512 KB) bit 4 of the first pattern register selects the 256 KB block, and at 48 or 64
    // banks the second register takes part as well.
    int prg16k;
    // Played in order from power-on, where the program mode is already 3. Order carries meaning:
    // with control 0x08, program bank 2 goes to $C000, giving Banks(0, 2) on 8 banks; a reset
    // write after it returns to mode 3 and puts the same bank at $8000, giving Banks(2, 7).
    std::vector<Write> writes;
    // A program bank the image lacks is not wrapped; the write leaves the windows alone. With 8
    // banks, bank 8 after bank 1 still shows Banks(1, 7). The register width is applied first:
    // 0x13 is bank 3 on 32 banks, but the absent bank 19 on 16 banks.
    Prg prg;
    // Pages of 1 KB, so pattern bank n starts at page 4 * n, in 8 KB mode too: register value 3
    // shows pages 12 to 19, with bit 0 kept. Unlike program banks these wrap: on a 32 KB pattern
    // ROM bank 9 is page 36, which becomes page 4.
    Chr chr = ChrFrom(0);
    // Follows bits 0 and 1 of the last completed control write: 0 lower, 1 upper, 2 vertical, 3
    // horizontal. A row that writes control only to set a mode, such as 0x0C, still switches to
    // the lower screen and has to expect LowerNt.
    Nt nt = HorizontalNt;
    // Pattern ROM size in 8 KB units; 0 gives the board pattern RAM, which is banked through the
    // same registers.
    int chr8k = LargeChr8k;
    // Not the raw field of the control register: bits 2 and 3 holding 0 or 1 are stored as 0, 2 as
    // 1, and 3 as 3.
    int mode = -1;   // the program mode the next program write will use; -1: not checked
    // Each block spans 16 banks, so with block 1 program bank 4 in mode 3 is bank 20, and the
    // fixed bank is 31. The number is recorded even if the image lacks that block: with 48 banks
    // block 3 would start at bank 48, so the windows stay where they were.
    int block = -1;  // the 256 KB block selected; -1: not checked
    // Found by gtest through argument-dependent lookup; without it a failing case would be printed
    // as the raw bytes of the struct.
    friend void PrintTo(const Mmc1Case& c, std::ostream* os) { *os << c.name; }
};

class Mmc1Windows : public testing::TestWithParam<Mmc1Case> {};

TEST_P(Mmc1Windows, ShowThePagesTheSerialWritesSelect) {
    const Mmc1Case& c = GetParam();
    // WindowCase has no place for the program mode or the block, so those two are read from tc
    // afterwards. The checks must stay behind this call, since they look at the registers that the
    // row's writes leave.
    ExpectWindows({.name = c.name, .mapper = Mmc1, .writes = c.writes, .prg = c.prg, .chr = c.chr, .nt = c.nt,
                   .prg16k = c.prg16k, .chr8k = c.chr8k});
    // Zero is a real mode, hence the negative marker for rows that do not check it. The check
    // matters after a lone control write, which changes the mode but moves no program window, so
    // the pages alone would not show it.
    if (c.mode >= 0) {
        EXPECT_EQ(tc.MapperState.mmc1.prgMode, c.mode);
    }
    if (c.block >= 0) {
        EXPECT_EQ(tc.MapperState.mmc1.block, c.block);
    }
}

// Each register collects its own bits, and a write to another register does not discard them. In
// InterruptedSequenceKeepsItsEarlyBits control holds 1, 1 when the program write of 5 runs in mode
// 3. The first three zeros of the last sequence then complete control as 3, which is horizontal
// and mode 0, and the remaining two begin a new value. The windows stay at Banks(5, 7).
const Mmc1Case WindowCases[] = {
    // Control and program register.
    {"ControlThenProgramBankInModeThree", 8, Join({Serial(Control, 0x0C), Serial(PrgReg, 5)}), Banks(5, 7),
     ChrFrom(0), LowerNt},
    {"FirstProgramWriteAfterPowerOnUsesModeThree", 8, Serial(PrgReg, 2), Banks(2, 7)},
    {"ControlOneScreenLower", 4, Serial(Control, 0x0C), Banks(0, 3), ChrFrom(0), LowerNt},
    {"ControlOneScreenUpper", 4, Serial(Control, 0x0D), Banks(0, 3), ChrFrom(0), UpperNt},
    {"ControlVertical", 4, Serial(Control, 0x0E), Banks(0, 3), ChrFrom(0), VerticalNt},
    {"ControlHorizontal", 4, Join({Serial(Control, 0x0E), Serial(Control, 0x0F)}), Banks(0, 3)},
    {"ControlAloneMovesNoProgramWindow", 8, Join({Serial(PrgReg, 3), Serial(Control, 0x00)}), Banks(3, 7),
     ChrFrom(0), LowerNt, LargeChr8k, 0},
    {"ControlTakesEffectAtTheNextProgramWrite", 8, Join({Serial(PrgReg, 3), Serial(Control, 0x00), Serial(PrgReg, 4)}),
     Banks(4, 5), ChrFrom(0), LowerNt},
    // Program modes.
    {"Mode0Bit0Ignored", 8, Join({Serial(Control, 0x00), Serial(PrgReg, 3)}), Banks(2, 3), ChrFrom(0), LowerNt,
     LargeChr8k, 0},
    {"Mode0Bank6", 8, Join({Serial(Control, 0x00), Serial(PrgReg, 6)}), Banks(6, 7), ChrFrom(0), LowerNt,
     LargeChr8k, 0},
    {"Mode2IsStoredAsMode0", 8, Join({Serial(Control, 0x04), Serial(PrgReg, 4)}), Banks(4, 5), ChrFrom(0), LowerNt,
     LargeChr8k, 0},
    {"Mode0BankBeyondTheImage", 8, Join({Serial(Control, 0x00), Serial(PrgReg, 2), Serial(PrgReg, 8)}), Banks(2, 3),
     ChrFrom(0), LowerNt, LargeChr8k, 0},
    {"Mode0MaskedValueBeyondTheImage", 8, Join({Serial(Control, 0x00), Serial(PrgReg, 2), Serial(PrgReg, 0x1E)}),
     Banks(2, 3), ChrFrom(0), LowerNt, LargeChr8k, 0},
    {"Mode1", 8, Join({Serial(Control, 0x08), Serial(PrgReg, 2)}), Banks(0, 2), ChrFrom(0), LowerNt, LargeChr8k, 1},
    {"Mode1BankBeyondTheImage", 8, Join({Serial(Control, 0x08), Serial(PrgReg, 3), Serial(PrgReg, 9)}), Banks(0, 3),
     ChrFrom(0), LowerNt, LargeChr8k, 1},
    {"Mode3", 8, Join({Serial(Control, 0x0C), Serial(PrgReg, 6)}), Banks(6, 7), ChrFrom(0), LowerNt, LargeChr8k, 3},
    {"Mode3BankBeyondTheImage", 8, Join({Serial(Control, 0x0C), Serial(PrgReg, 1), Serial(PrgReg, 8)}), Banks(1, 7),
     ChrFrom(0), LowerNt, LargeChr8k, 3},
    {"Mode3On16Kb", 1, Join({Serial(Control, 0x0C), Serial(PrgReg, 0)}), Banks(0, 0), ChrFrom(0), LowerNt,
     LargeChr8k, 3},
    {"Mode3Bank1AbsentFrom16Kb", 1, Join({Serial(Control, 0x0C), Serial(PrgReg, 1)}), Banks(0, 0), ChrFrom(0),
     LowerNt, LargeChr8k, 3},
    // Beyond 16 banks the program register has four bits in modes 0, 1 and
    // 3; up to 16 banks it has five, so bank 19 is absent from 256 KB.
    {"Mode1On512KbTakesFourBits", 32, Join({Serial(Control, 0x08), Serial(PrgReg, 0x13)}), Banks(0, 3), ChrFrom(0),
     LowerNt, LargeChr8k, 1},
    {"Mode1On256KbTakesFiveBits", 16, Join({Serial(Control, 0x08), Serial(PrgReg, 0x13)}), Banks(0, 15), ChrFrom(0),
     LowerNt, LargeChr8k, 1},
    {"Mode1On256KbBank9", 16, Join({Serial(Control, 0x08), Serial(PrgReg, 0x09)}), Banks(0, 9), ChrFrom(0), LowerNt},
    {"Mode3On512KbTakesFourBits", 32, Join({Serial(Control, 0x0C), Serial(PrgReg, 0x13)}), Banks(3, 15), ChrFrom(0),
     LowerNt, LargeChr8k, 3},
    {"Mode3On512KbBank14", 32, Join({Serial(Control, 0x0C), Serial(PrgReg, 0x0E)}), Banks(14, 15), ChrFrom(0),
     LowerNt},
    {"Mode0On512Kb", 32, Join({Serial(Control, 0x00), Serial(PrgReg, 0x1A)}), Banks(10, 11), ChrFrom(0), LowerNt,
     LargeChr8k, 0},
    {"Mode3On256KbBank13", 16, Serial(PrgReg, 0x0D), Banks(13, 15)},
    // The reset write (bit 7).
    {"ResetInMode1MovesTheSwitchedBankDown", 8,
     Join({Serial(Control, 0x08), Serial(PrgReg, 2), {{0x8000, 0x80}}}), Banks(2, 7), ChrFrom(0), LowerNt,
     LargeChr8k, 3},
    {"ResetInMode3LeavesTheSwitchedBank", 8, Join({Serial(PrgReg, 3), {{0xE000, 0x80}}}), Banks(3, 7), ChrFrom(0),
     HorizontalNt, LargeChr8k, 3},
    // A reset through another register's address clears every accumulator
    // and keeps the pattern mode the control write set: fresh sequences then
    // complete on their own five bits.
    {"ResetClearsEveryAccumulatorAndKeepsPatternMode", 8,
     Join({Serial(Control, 0x1C), Serial(Control, 0x00), {{Chr0, 1}, {PrgReg, 1}, {PrgReg, 1}, {0xC000, 0xFF}},
           Serial(PrgReg, 4), Serial(Chr0, 3)}),
     Banks(4, 7), ChrFrom(12), LowerNt, LargeChr8k, 3},
    {"ResetOnLargeImageFixesTheBlocksLastBank", 32,
     Join({Serial(Control, 0x08), Serial(PrgReg, 4), Serial(Chr0, 0x10), {{0x8000, 0x80}}}), Banks(20, 31),
     ChrFrom(0), LowerNt, LargeChr8k, 3, 1},
    {"ResetOnLargeImageBeforeIt", 32, Join({Serial(Control, 0x08), Serial(PrgReg, 4), Serial(Chr0, 0x10)}),
     Banks(16, 20), ChrFrom(0), LowerNt, LargeChr8k, 1, 1},
    // The accumulators.
    {"InterruptedSequenceKeepsItsEarlyBits", 8,
     Join({{{Control, 1}, {Control, 1}}, Serial(PrgReg, 5), Serial(Control, 0)}), Banks(5, 7), ChrFrom(0),
     HorizontalNt, LargeChr8k, 0},
    {"InterleavedSequencesBeforeTheEnd", 8, Join({{{PrgReg, 0}, {PrgReg, 1}, {PrgReg, 1}}, Serial(Control, 0x0E)}),
     Banks(0, 7), ChrFrom(0), VerticalNt},
    {"InterleavedSequencesComplete", 8,
     Join({{{PrgReg, 0}, {PrgReg, 1}, {PrgReg, 1}}, Serial(Control, 0x0E), Serial(PrgReg, 0)}), Banks(6, 7),
     ChrFrom(0), VerticalNt},
    {"AddressBits13And14PickTheRegister", 8, Join({Serial(0x9FFF, 0x0C), Serial(0xFFFF, 4)}), Banks(4, 7),
     ChrFrom(0), LowerNt},
    {"AddressBits13And14AnotherAddress", 8, Join({Serial(0x9FFF, 0x0C), Serial(0xFFFF, 4), Serial(0xF123, 2)}),
     Banks(2, 7), ChrFrom(0), LowerNt},
    // $6000 is program RAM: four bits there would otherwise complete the
    // program register with the first bit below as $0F.
    {"WritesBelow8000AreNotSerial", 32,
     Join({{{0x6000, 1}, {0x6000, 1}, {0x6000, 1}, {0x6000, 1}}, Serial(PrgReg, 2)}), Banks(2, 15)},
    // Pattern banks (register 1 and 2 are pattern banks up to 16 banks).
    {"Chr8kModeRegister1Is3", 8, Join({Serial(Control, 0x0C), Serial(Chr0, 3)}), Banks(0, 7), ChrFrom(12), LowerNt},
    {"Chr8kModeRegister1Is2", 8, Join({Serial(Control, 0x0C), Serial(Chr0, 2)}), Banks(0, 7), ChrFrom(8), LowerNt},
    {"Chr8kModeTopBits", 8, Join({Serial(Control, 0x0C), Serial(Chr0, 0x1F)}), Banks(0, 7), ChrFrom(124), LowerNt},
    {"Chr8kModeIgnoresRegister2", 8, Join({Serial(Control, 0x0C), Serial(Chr0, 2), Serial(Chr1, 5)}), Banks(0, 7),
     ChrFrom(8), LowerNt},
    {"Chr4kModeBothHalves", 8, Join({Serial(Control, 0x1C), Serial(Chr0, 3), Serial(Chr1, 5)}), Banks(0, 7),
     ChrHalves(12, 20), LowerNt},
    {"Chr4kModeTopBits", 8, Join({Serial(Control, 0x1C), Serial(Chr0, 0x1B), Serial(Chr1, 0x1F)}), Banks(0, 7),
     ChrHalves(108, 124), LowerNt},
    {"Chr4kModeWraps", 8, Join({Serial(Control, 0x1C), Serial(Chr0, 9), Serial(Chr1, 31)}), Banks(0, 7),
     ChrHalves(4, 28), LowerNt, 4},
    {"Chr8kModeWrapsPastTheEnd", 8, Join({Serial(Control, 0x0C), Serial(Chr0, 7)}), Banks(0, 7),
     {28, 29, 30, 31, 0, 1, 2, 3}, LowerNt, 4},
    {"PatternRam", 8, Join({Serial(Control, 0x1C), Serial(Chr0, 1), Serial(Chr1, 0)}), Banks(0, 7), ChrHalves(4, 0),
     LowerNt, 0},
    // Beyond 16 banks register 1 is no pattern bank; beyond 32, register 2 neither.
    {"LargeImageRegister1LeavesThePatternWindows", 32,
     Join({Serial(Control, 0x1C), Serial(Chr0, 0x13), Serial(Chr1, 0x05)}), Banks(16, 31), ChrHalves(0, 20),
     LowerNt},
    {"LargerImageRegister2LeavesThePatternWindows", 64,
     Join({Serial(Control, 0x1C), Serial(Chr0, 0x13), Serial(Chr1, 0x05)}), Banks(16, 31), ChrFrom(0), LowerNt},
    // The 256 KB block of large images, from the pattern registers' bit 4.
    {"Block512KbMode3Register1Bit4", 32, Join({Serial(Control, 0x0C), Serial(PrgReg, 3), Serial(Chr0, 0x10)}),
     Banks(19, 31), ChrFrom(0), LowerNt, LargeChr8k, 3, 1},
    {"Block512KbBackToTheFirst", 32,
     Join({Serial(Control, 0x0C), Serial(PrgReg, 3), Serial(Chr0, 0x10), Serial(Chr0, 0)}), Banks(3, 15),
     ChrFrom(0), LowerNt, LargeChr8k, 3, 0},
    {"Block512KbThenAProgramWrite", 32, Join({Serial(Control, 0x0C), Serial(Chr0, 0x10), Serial(PrgReg, 4)}),
     Banks(20, 31), ChrFrom(0), LowerNt, LargeChr8k, 3, 1},
    {"Block512KbMode0", 32, Join({Serial(Control, 0x00), Serial(PrgReg, 6), Serial(Chr0, 0x10)}), Banks(22, 23),
     ChrFrom(0), LowerNt, LargeChr8k, 0, 1},
    {"Block512KbMode1", 32, Join({Serial(Control, 0x08), Serial(PrgReg, 2), Serial(Chr0, 0x10)}), Banks(16, 18),
     ChrFrom(0), LowerNt, LargeChr8k, 1, 1},
    {"Block512KbRegister2IsNoBlockBit", 32, Join({Serial(Control, 0x1C), Serial(PrgReg, 3), Serial(Chr1, 0x10)}),
     Banks(3, 15), ChrHalves(0, 64), LowerNt, LargeChr8k, 3, 0},
    {"Block1MbChr8kRegister1Bit4IsBlock3", 64, Join({Serial(Control, 0x0C), Serial(PrgReg, 2), Serial(Chr0, 0x10)}),
     Banks(50, 63), ChrFrom(0), LowerNt, LargeChr8k, 3, 3},
    {"Block1MbChr4kRegister2Bit4IsBlock2", 64, Join({Serial(Control, 0x1C), Serial(PrgReg, 2), Serial(Chr1, 0x10)}),
     Banks(34, 47), ChrFrom(0), LowerNt, LargeChr8k, 3, 2},
    {"Block1MbChr4kBothBitsAreBlock3", 64,
     Join({Serial(Control, 0x1C), Serial(Chr1, 0x10), Serial(Chr0, 0x10), Serial(PrgReg, 1)}), Banks(49, 63),
     ChrFrom(0), LowerNt, LargeChr8k, 3, 3},
    // The control write changes the mode without moving a window; only a
    // re-application would show bank 0 now.
    {"Block1MbChr8kRegister2RecordsButMovesNothing", 64,
     Join({Serial(Control, 0x0C), Serial(PrgReg, 2), Serial(Control, 0x00), Serial(Chr1, 0x10)}), Banks(2, 15),
     ChrFrom(0), LowerNt, LargeChr8k, 0, 0},
    {"Block768KbBlock3DoesNotExist", 48, Join({Serial(Control, 0x0C), Serial(PrgReg, 2), Serial(Chr0, 0x10)}),
     Banks(2, 15), ChrFrom(0), LowerNt, LargeChr8k, 3, 3},
    {"Block768KbBlock2InMode0", 48, Join({Serial(Control, 0x10), Serial(PrgReg, 4), Serial(Chr1, 0x10)}),
     Banks(36, 37), ChrFrom(0), LowerNt, LargeChr8k, 0, 2},
};

// gtest accepts only letters, digits and underscores in the suffixes a name generator returns, and
// they must be unique within the suite, so the row names have to keep to that.
INSTANTIATE_TEST_SUITE_P(Mmc1, Mmc1Windows, testing::ValuesIn(WindowCases), ByName());

TEST(Mmc1, WritesBelow8000StayInProgramRam) {
    Load(Mmc1);
    // Address bits 13 and 14 of $6000 are both set, as they are for $E000. If the board decoded
    // only those bits, five ones would complete the program register as 0x1F, and its four bits on
    // this 32-bank image would bring bank 15 to $8000 in place of bank 0.
    for (int i = 0; i < 5; ++i) BusWrite(tc, 1, 0x6000);
    // Shows that the writes reached program RAM, and were not merely dropped by the board.
    EXPECT_EQ(CpuRead(tc, 0x6000), 1);
    EXPECT_EQ(ProgramPages(), Banks(0, 15));
}

// The console reset puts the default program windows back; the block, the
// mode and the last mode-3 bank stay, as the next block write shows.
TEST(Mmc1, ConsoleResetRestoresDefaultProgramWindowsOnly) {
    Load(Mmc1);
    // Mode 3, block 1, then bank 5: 16 + 5 puts bank 21 at $8000, and the last bank of the block,
    // 31, at $C000.
    Apply(Join({Serial(Control, 0x0C), Serial(Chr0, 0x10), Serial(PrgReg, 5)}));
    // The windows must have left their defaults first, or the comparison after the reset would
    // prove nothing.
    ASSERT_EQ(ProgramPages(), Banks(21, 31));
    MapperConsoleReset(tc);
    EXPECT_EQ(ProgramPages(), Banks(0, 31));
    // Has to be checked before the next pattern register write, which selects block 1 itself and
    // would hide a block lost in the reset.
    EXPECT_EQ(tc.MapperState.mmc1.block, 1);
    // Writing the block already selected still applies the program windows again, from the
    // remembered mode and bank. A forgotten bank would show 16 at $8000 here, and a mode fallen
    // back to 0 would show the pair 20 and 21.
    Apply(Serial(Chr0, 0x10));
    EXPECT_EQ(ProgramPages(), Banks(21, 31));
}

}  // namespace
