// The board families' frame runners seen from the CPU: where each puts the
// NMI, the vertical-blank and sprite-0 flags and its IRQ, how its counter
// moves, and how many lines and cycles its frame has. The counters are set in
// MapperState directly, as the boards' registers would set them.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "cpu/cpu.h"
#include "cpu/input.h"
#include "disk/disk.h"
#include "mappers/mapper_state.h"
#include "sound/apu.h"
#include "tests/board_fixture.h"
#include "tests/harness.h"
#include "tests/test_console.h"
#include "video/display.h"
#include "video/frame.h"
#include "video/line_buffer.h"
#include "video/ppu.h"
#include "video/render.h"

namespace {

using board::Runner;
using namespace board::runners;

constexpr int LineCycles = 114;
// board_slide's interrupt handlers, entry excluded.
constexpr int HandlerCycles = 61;

// An interrupt logged by board_slide.
struct Interrupt {
    bool nmi;
    int cycle;       // CPU cycles run in the frame before it was taken
    uint8_t status;  // $2002 as its handler read it
};

class BoardFrames : public testing::Test {
protected:
    ~BoardFrames() override {
        SetTestPresent(nullptr);
        std::memset(&tc.InputState, 0, sizeof tc.InputState);
        tc.ApuRegisters.frameIrqEnabled = 0;
    }

    // The frame starts at the cartridge's reset, with every carry at 0.
    void Load(const char* cart) {
        board::QuietStart();
        test::LoadCart(cart);
        board::QuietStart();
        reset_ = CpuRead(tc, 0xFFFC) | CpuRead(tc, 0xFFFD) << 8;
        // Sprite memory is clear, so this probe forgets any sprite-0 line an
        // earlier test left behind.
        tc.PpuState.scanline = 240;
        SpriteZeroProbe(tc);
    }

    std::vector<Interrupt> Interrupts() const {
        std::vector<Interrupt> log;
        for (int k = 0; k < test::Result(0) / 4; ++k) {
            const int ret = test::Result(2 + 4 * k) | test::Result(3 + 4 * k) << 8;
            log.push_back({test::Result(1 + 4 * k) == 1, 2 * (ret - reset_) + HandlerCycles * k,
                           test::Result(4 + 4 * k)});
        }
        return log;
    }

    // CPU cycles board_slide has run, while it is still on its slide.
    int CyclesRun() const {
        return 2 * (static_cast<int>(tc.CpuState.pc) - reset_) + HandlerCycles * (test::Result(0) / 4);
    }

    // board_wait_read: its first $2002 read comes 15-35 cycles into the
    // frame's line budget `budget`.
    static void WaitThenRead(int budget) {
        tc.LowMemory[0] = static_cast<uint8_t>(budget);
        tc.LowMemory[1] = static_cast<uint8_t>(budget >> 8);
    }

    // Tile 0, which fills every name table, is solid in both planes, so
    // sprite 0 meets opaque background wherever it is.
    static void SolidBackgroundAndSpriteZero(uint8_t y, uint8_t x) {
        for (int i = 0; i < 16; ++i) tc.PpuState.videoMemory[i] = 0xFF;
        const uint8_t sprite[4] = {y, 0, 0, x};
        std::memcpy(tc.PpuState.spriteRam, sprite, 4);
        tc.PpuState.control2 = 0x1E;  // background and sprites, left column shown
    }

    int reset_ = 0;
};

// Counters armed by setting the board's fields.

void ArmLineCounter(int counter) {
    tc.MapperState.lineIrqCounter = counter;
    tc.MapperState.lineIrqEnabled = 1;
}

// RAMBO-1 and TC0690: a reload waiting, so that latch L fires once, on
// line L + 1 (RAMBO-1, by lines) or L (TC0690).
void ArmRambo1(int latch) {
    tc.MapperState.rambo1.irqLatch = latch;
    tc.MapperState.rambo1.irqReload = 1;
    tc.MapperState.rambo1.irqEnabled = 1;
}

void ArmTc0690(int latch) {
    tc.MapperState.taito.irqLatch = latch;
    tc.MapperState.taito.irqReload = 1;
    tc.MapperState.lineIrqEnabled = 1;
}

void ArmVrc(int vblankLines, int counter) {
    tc.MapperState.vrc.vblankIrqLines = vblankLines;
    tc.MapperState.lineIrqCounter = counter;
    tc.MapperState.lineIrqEnabled = 1;
    tc.MapperState.vrc.irqEnabled = 1;
}

void ArmBandai(int counter) {
    tc.MapperState.bandai.irqCounter = counter;
    tc.MapperState.bandai.irqEnabled = 1;
}

void ArmSunsoft(int counter) {
    tc.MapperState.sunsoft.irqCounter = counter;
    tc.MapperState.sunsoft.irqEnabled = 1;
}

void ArmJaleco(int counter) {
    tc.MapperState.jaleco.irqCounter = counter;
    tc.MapperState.jaleco.irqEnabled = 1;
}

// MMC5 and Namco disarm their IRQ as the frame begins; the end of the shown
// picture (the present hook) is where a test can arm them within a frame.
void ArmMmc5AtLine236WhenPresented() {
    SetTestPresent([](const uint16_t*, int) {
        tc.MapperState.mmc5.irqLine = 236;
        tc.MapperState.mmc5.irqEnabled = 1;
    });
}

void ArmNamcoWhenPresented() {
    SetTestPresent([](const uint16_t*, int) {
        tc.MapperState.namco.irqCounter = 0xFF00;
        tc.MapperState.namco.irqEnabled = 1;
        tc.MapperState.namco.irqLine = -1;
    });
}

// ---------------------------------------------------------------------------
// The NMI: in which line budget, one instruction after that budget starts,
// and whether the vertical-blank flag is already up.

struct NmiCase {
    const char* name;
    Runner board;
    int vrcLines;  // vrcVblankIrqLines
    int budget;    // the NMI follows the first instruction of this budget
    uint8_t flag;  // $2002 bit 7 in the handler
    friend void PrintTo(const NmiCase& c, std::ostream* os) { *os << c.name; }
};

class BoardNmi : public BoardFrames, public testing::WithParamInterface<NmiCase> {};

TEST_P(BoardNmi, ComesOneInstructionIntoItsLine) {
    const NmiCase& c = GetParam();
    Load("board_slide");
    tc.MapperState.vrc.vblankIrqLines = c.vrcLines;
    tc.PpuState.control1 = 0x80;
    c.board.run(tc);
    const std::vector<Interrupt> log = Interrupts();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_TRUE(log[0].nmi);
    EXPECT_EQ(log[0].cycle, LineCycles * c.budget + 2);
    EXPECT_EQ(log[0].status & 0x80, c.flag);
}

const NmiCase NmiCases[] = {
    {"Generic", Generic, 20, 6, 0x80},  // after lines 240-245
    {"Mmc3", Mmc3, 20, 6, 0x80},
    {"Mmc4", Mmc4, 20, 6, 0x80},
    {"Mapper33", Mapper33, 20, 6, 0x80},
    {"Bandai", Bandai, 20, 4, 0x80},
    {"Vrc20", Vrc, 20, 2, 0x80},  // 22 - vrcVblankIrqLines plain lines first
    {"Vrc15", Vrc, 15, 7, 0x80},
    {"Vrc22", Vrc, 22, 0, 0x80},
    {"Mmc5", Mmc5, 20, 0, 0x00},  // at the frame's start, flag not raised
    {"Namco", Namco, 20, 0, 0x00},
    {"Sunsoft", Sunsoft, 20, 0, 0x00},
    {"Jaleco", Jaleco, 20, 4, 0x00},
    {"Rambo1", Rambo1, 20, 6, 0x80},
    {"Mapper48", Mapper48, 20, 6, 0x80},
};

INSTANTIATE_TEST_SUITE_P(Runners, BoardNmi, testing::ValuesIn(NmiCases),
                         [](const testing::TestParamInfo<NmiCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Frame length: the CPU runs budgets x 114 cycles plus the carry left at the
// end, less the carry it started with, less what the runner charges without
// running it (interrupt entries) or drops (a carry it overwrites). An odd
// starting carry keeps a carry of 1 running through the frame, so a line
// that dropped the old carry would show.

struct LengthCase {
    const char* name;
    Runner board;
    int32_t startCarry;
    bool nmi;
    void (*arm)();  // an IRQ within the frame, or null
    int budgets;
    int lost;
    friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }
};

class BoardFrameLength : public BoardFrames, public testing::WithParamInterface<LengthCase> {};

TEST_P(BoardFrameLength, RunsItsLineBudgetsPlusTheChangeInCarry) {
    const LengthCase& c = GetParam();
    Load("board_slide");
    *c.board.carry = c.startCarry;
    tc.PpuState.control1 = c.nmi ? 0x80 : 0x00;
    tc.PpuState.control2 = 0x18;
    if (c.arm) c.arm();
    c.board.run(tc);
    ASSERT_EQ(test::Result(0) / 4, (c.nmi ? 1 : 0) + (c.arm ? 1 : 0));
    EXPECT_EQ(CyclesRun(), c.budgets * LineCycles + *c.board.carry - c.lost);
}

const LengthCase LengthCases[] = {
    {"Generic", Generic, 3, false, nullptr, 262, 3},
    {"GenericNmi", Generic, 3, true, nullptr, 262, 3 + 7},  // the entry's 7 are charged
    {"Mmc3", Mmc3, 3, false, nullptr, 262, 3},
    {"Mmc3Nmi", Mmc3, 3, true, nullptr, 262, 3 + 7},
    {"Mmc3Irq", Mmc3, 3, false, [] { ArmLineCounter(2); }, 262, 3 + 7},
    {"Mmc4", Mmc4, 3, false, nullptr, 262, 0},  // the carry restarts at 0 every frame
    {"Mmc4Nmi", Mmc4, 3, true, nullptr, 262, 7},
    {"Mapper33", Mapper33, 3, false, nullptr, 262, 0},
    {"Mapper33NmiIrq", Mapper33, 3, true, [] { ArmLineCounter(1); }, 262, 7 + 7},
    {"Vrc", Vrc, 3, false, nullptr, 262, 3},
    {"VrcNmi", Vrc, 3, true, nullptr, 262, 3},  // the NMI's entry is not charged
    {"VrcIrq", Vrc, 3, false, [] { ArmVrc(20, 1); }, 262, 3 + 7},
    {"Bandai", Bandai, 3, false, nullptr, 286, 3},
    {"BandaiNmi", Bandai, 3, true, nullptr, 286, 3 + 7},
    // The IRQ line runs 107 cycles (its overshoot, 0 here, is dropped) and
    // still adds 7 to the carry: 14 short.
    {"BandaiIrq", Bandai, 3, false, [] { ArmBandai(100); }, 286, 3 + 14},
    {"Sunsoft", Sunsoft, 3, false, nullptr, 280, 3},
    {"SunsoftNmi", Sunsoft, 3, true, nullptr, 280, 7 - 2},  // carry = 7; the extra NOP is not charged
    {"Mmc5", Mmc5, 3, false, nullptr, 262, 7},              // carry = 7 whether or not the NMI comes
    {"Mmc5Nmi", Mmc5, 3, true, nullptr, 262, 7 - 2},
    {"Mmc5Irq", Mmc5, 3, false, ArmMmc5AtLine236WhenPresented, 262, 7},  // no entry charged
    {"Namco", Namco, 3, false, nullptr, 262, 7},
    {"NamcoNmi", Namco, 3, true, nullptr, 262, 7 - 2},
    // Jaleco sets carry = 7 after four lines, whatever was left of the old.
    {"Jaleco", Jaleco, 0, false, nullptr, 264, 7},
    {"JalecoNmi", Jaleco, 0, true, nullptr, 264, 7 - 2},
    {"JalecoIrq", Jaleco, 0, false, [] { ArmJaleco(24 * 114 + 50); }, 264, 7},  // at line 0; no entry charged
    // RAMBO-1 and TC0690: the IRQ line ends where a plain one would; only
    // the entry's 7 are charged, and not at all for the TC0690's IRQ at
    // the very end of its line (as the Namco's).
    {"Rambo1", Rambo1, 3, false, nullptr, 262, 3},
    {"Rambo1Nmi", Rambo1, 3, true, nullptr, 262, 3 + 7},
    {"Rambo1Irq", Rambo1, 3, false, [] { ArmRambo1(200); }, 262, 3 + 7},
    {"Mapper48", Mapper48, 3, false, nullptr, 262, 3},
    {"Mapper48NmiIrq", Mapper48, 3, true, [] { ArmTc0690(200); }, 262, 3 + 7},
};

INSTANTIATE_TEST_SUITE_P(Runners, BoardFrameLength, testing::ValuesIn(LengthCases),
                         [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The vertical-blank and sprite-0 flags as a program sees them that reads
// $2002 only once, early in a given line budget. `before` is the status left
// by the previous frame.

struct FlagCase {
    const char* name;
    Runner board;
    uint8_t before;
    int budget;
    uint8_t seen;  // bits 7 and 6 of the read
    friend void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }
};

class BoardStatusFlags : public BoardFrames, public testing::WithParamInterface<FlagCase> {};

TEST_P(BoardStatusFlags, RiseAndFallAtTheRunnersLines) {
    const FlagCase& c = GetParam();
    Load("board_wait_read");
    WaitThenRead(c.budget);
    tc.PpuState.status = c.before;
    c.board.run(tc);
    EXPECT_EQ(test::Result(0) & 0xC0, c.seen);
}

// Picture line L is budget L + 22 in a 262-line frame, L + 46 for Bandai,
// L + 24 for Jaleco, L + 40 for Sunsoft.
const FlagCase FlagCases[] = {
    {"Generic_BeforeFlag", Generic, 0x40, 5, 0x40},
    {"Generic_FlagTakesHitDown", Generic, 0x40, 6, 0x80},
    {"Generic_Line7", Generic, 0x00, 29, 0x80},
    {"Generic_Line8", Generic, 0x00, 30, 0x00},
    {"Mmc3_BeforeFlag", Mmc3, 0x40, 5, 0x40},
    {"Mmc3_FlagTakesHitDown", Mmc3, 0x40, 6, 0x80},
    {"Mmc3_Line7", Mmc3, 0x00, 29, 0x80},
    {"Mmc3_Line8", Mmc3, 0x00, 30, 0x00},
    {"Mmc4_FlagTakesHitDown", Mmc4, 0x40, 6, 0x80},
    {"Mmc4_Line7", Mmc4, 0x00, 29, 0x80},
    {"Mmc4_Line8", Mmc4, 0x00, 30, 0x00},
    {"Mapper33_FlagTakesHitDown", Mapper33, 0x40, 6, 0x80},
    {"Mapper33_LastVblankLine", Mapper33, 0x00, 21, 0x80},
    {"Mapper33_Line0", Mapper33, 0x00, 22, 0x00},
    {"Vrc_BeforeFlag", Vrc, 0x40, 1, 0x40},
    {"Vrc_FlagAfterTwoLines", Vrc, 0x40, 2, 0x80},
    {"Vrc_Line7", Vrc, 0x00, 29, 0x80},
    {"Vrc_Line8", Vrc, 0x00, 30, 0x00},
    {"Bandai_BeforeFlag", Bandai, 0x40, 3, 0x40},
    {"Bandai_FlagAfterFourLines", Bandai, 0x40, 4, 0x80},
    {"Bandai_Line7", Bandai, 0x00, 53, 0x80},
    {"Bandai_Line8", Bandai, 0x00, 54, 0x00},
    {"Mmc5_NotRaisedForTheNmi", Mmc5, 0x00, 10, 0x00},
    {"Mmc5_KeptThroughVblank", Mmc5, 0xC0, 10, 0xC0},
    {"Mmc5_Line7", Mmc5, 0x80, 29, 0x80},
    {"Mmc5_Line8", Mmc5, 0x80, 30, 0x00},
    {"Mmc5_Line231", Mmc5, 0x40, 253, 0x40},
    {"Mmc5_Line232", Mmc5, 0x40, 254, 0x80},
    {"Jaleco_KeptThroughVblank", Jaleco, 0xC0, 10, 0xC0},
    {"Jaleco_Line7", Jaleco, 0x80, 31, 0x80},
    {"Jaleco_Line8", Jaleco, 0x80, 32, 0x00},
    {"Jaleco_Line231", Jaleco, 0x40, 255, 0x40},
    {"Jaleco_Line232", Jaleco, 0x40, 256, 0x80},
    {"Namco_KeptThroughVblank", Namco, 0xC0, 21, 0xC0},
    {"Namco_Line0", Namco, 0xC0, 22, 0x40},
    {"Namco_Line231", Namco, 0x40, 253, 0x40},
    {"Namco_Line232KeepsTheHit", Namco, 0x40, 254, 0xC0},
    {"Namco_Line239", Namco, 0x40, 261, 0xC0},
    {"Sunsoft_NotRaisedForTheNmi", Sunsoft, 0x00, 10, 0x00},
    {"Sunsoft_KeptThroughVblank", Sunsoft, 0xC0, 10, 0xC0},
    {"Sunsoft_Line7", Sunsoft, 0x80, 47, 0x80},
    {"Sunsoft_Line8", Sunsoft, 0x80, 48, 0x00},
    {"Sunsoft_Line231", Sunsoft, 0x40, 271, 0x40},
    {"Sunsoft_Line232", Sunsoft, 0x40, 272, 0x80},
};

INSTANTIATE_TEST_SUITE_P(Runners, BoardStatusFlags, testing::ValuesIn(FlagCases),
                         [](const testing::TestParamInfo<FlagCase>& info) { return std::string(info.param.name); });

TEST_F(BoardFrames, NamcoClearsTheSpriteZeroHitAfterLine239) {
    Load("board_slide");
    tc.PpuState.status = 0x40;
    RunNamcoFrame(tc);
    EXPECT_EQ(tc.PpuState.status, 0x80);
}

// ---------------------------------------------------------------------------
// The sprite-0 hit: timed inside the line by the generic and MMC4 runners,
// set as the line starts by the others; the lines that no runner but the
// generic one probes reuse the last probe (none here before line 8).

struct HitCase {
    const char* name;
    Runner board;
    uint8_t y, x;  // sprite 0
    int budget;
    uint8_t seen;  // bit 6 of the read
    friend void PrintTo(const HitCase& c, std::ostream* os) { *os << c.name; }
};

class BoardSpriteZero : public BoardFrames, public testing::WithParamInterface<HitCase> {};

TEST_P(BoardSpriteZero, HitIsSeenFromItsLine) {
    const HitCase& c = GetParam();
    Load("board_wait_read");
    WaitThenRead(c.budget);
    SolidBackgroundAndSpriteZero(c.y, c.x);
    c.board.run(tc);
    EXPECT_EQ(test::Result(0) & 0x40, c.seen);
}

// Sprite 0 at Y covers lines Y + 1 on; X = 200 puts a timed hit 60 cycles
// into the line, X = 0 right after its first instruction.
const HitCase HitCases[] = {
    {"Generic_Line40Early", Generic, 39, 200, 62, 0x00},
    {"Generic_Line41", Generic, 39, 200, 63, 0x40},
    {"Mmc4_Line40Early", Mmc4, 39, 200, 62, 0x00},
    {"Mmc4_Line41", Mmc4, 39, 200, 63, 0x40},
    {"Mmc3_Line39", Mmc3, 39, 200, 61, 0x00},
    {"Mmc3_Line40Start", Mmc3, 39, 200, 62, 0x40},
    {"Mmc5_Line40Start", Mmc5, 39, 200, 62, 0x40},
    {"Bandai_Line39", Bandai, 39, 200, 85, 0x00},
    {"Bandai_Line40Start", Bandai, 39, 200, 86, 0x40},
    {"Sunsoft_Line40Start", Sunsoft, 39, 200, 80, 0x40},
    {"Generic_Line3", Generic, 2, 0, 25, 0x40},
    {"Mmc4_NotOnLines0To7", Mmc4, 2, 0, 29, 0x00},
    {"Mmc4_Line8", Mmc4, 2, 0, 30, 0x40},
    {"Mmc3_NotOnLines0To7", Mmc3, 2, 0, 29, 0x00},
    {"Mmc3_Line8", Mmc3, 2, 0, 30, 0x40},
    {"Vrc_NotOnLines0To7", Vrc, 2, 0, 29, 0x00},
    {"Vrc_Line8", Vrc, 2, 0, 30, 0x40},
    {"Generic_Line234Early", Generic, 233, 0, 256, 0x00},  // mid-line below the picture
    {"Generic_Line235", Generic, 233, 0, 257, 0x40},
    {"Mmc4_NotOnLines232To239", Mmc4, 233, 0, 261, 0x00},
    {"Mmc3_NotOnLines232To239", Mmc3, 233, 0, 261, 0x00},
};

INSTANTIATE_TEST_SUITE_P(Runners, BoardSpriteZero, testing::ValuesIn(HitCases),
                         [](const testing::TestParamInfo<HitCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Where each board's IRQ arrives: the line budget and the CPU cycles into it.
// `early` is what the runner's carry has taken off the line starts by then
// (the fresh carry of 7 of MMC5, Namco and, after four lines, Jaleco).

struct IrqCase {
    const char* name;
    Runner board;
    void (*arm)();
    uint8_t mask;  // $2001
    int budget;
    int point;
    int early;
    friend void PrintTo(const IrqCase& c, std::ostream* os) { *os << c.name; }
};

class BoardIrq : public BoardFrames, public testing::WithParamInterface<IrqCase> {};

// The handler's return address places the IRQ within one NOP (2 cycles).
TEST_P(BoardIrq, ArrivesAtItsLineAndCycle) {
    const IrqCase& c = GetParam();
    Load("board_slide");
    c.arm();
    tc.PpuState.control2 = c.mask;
    c.board.run(tc);
    const std::vector<Interrupt> log = Interrupts();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_FALSE(log[0].nmi);
    const int at = LineCycles * c.budget + c.point - c.early;
    EXPECT_GE(log[0].cycle, at);
    EXPECT_LE(log[0].cycle, at + 2);
}

// MMC3: line L is budget L + 22; the counter reaches 0 on line counter - 1.
const IrqCase IrqCases[] = {
    {"Mmc3_Line1", Mmc3, [] { ArmLineCounter(2); }, 0x18, 23, 60, 0},
    {"Mmc3_Line7", Mmc3, [] { ArmLineCounter(8); }, 0x18, 29, 60, 0},
    {"Mmc3_Line8", Mmc3, [] { ArmLineCounter(9); }, 0x18, 30, 55, 0},
    {"Mmc3_Line100", Mmc3, [] { ArmLineCounter(101); }, 0x18, 122, 55, 0},
    {"Mmc3_Line231", Mmc3, [] { ArmLineCounter(232); }, 0x08, 253, 55, 0},
    {"Mmc3_Line232", Mmc3, [] { ArmLineCounter(233); }, 0x10, 254, 60, 0},
    {"Mapper33_Line0", Mapper33, [] { ArmLineCounter(1); }, 0x18, 22, 2, 0},
    {"Mapper33_Line231", Mapper33, [] { ArmLineCounter(232); }, 0x18, 253, 2, 0},
    // VRC: counted from the NMI on, rendering or not.
    {"Vrc_20VblankLines", Vrc, [] { ArmVrc(20, 1); }, 0x00, 2, 2, 0},
    {"Vrc_15VblankLines", Vrc, [] { ArmVrc(15, 1); }, 0x00, 7, 2, 0},
    {"Vrc_22VblankLines", Vrc, [] { ArmVrc(22, 1); }, 0x00, 0, 2, 0},
    {"Vrc_Line1", Vrc, [] { ArmVrc(20, 22); }, 0x18, 23, 2, 0},
    // Bandai: 4 lines, then double lines whose second budget is counted.
    {"Bandai_FirstLine", Bandai, [] { ArmBandai(100); }, 0x00, 0, 60, 0},
    {"Bandai_SecondDoubleLine", Bandai, [] { ArmBandai(5 * 114 + 50); }, 0x00, 7, 60, 0},
    {"Bandai_Line0", Bandai, [] { ArmBandai(25 * 114 + 50); }, 0x00, 46, 60, 0},
    // Sunsoft: 20 double lines, then the picture; after the first instruction below it.
    {"Sunsoft_FirstDoubleLine", Sunsoft, [] { ArmSunsoft(100); }, 0x00, 1, 80, 0},
    {"Sunsoft_Line231", Sunsoft, [] { ArmSunsoft(251 * 114 + 50); }, 0x00, 271, 80, 0},
    {"Sunsoft_Line232", Sunsoft, [] { ArmSunsoft(252 * 114 + 50); }, 0x00, 272, 2, 0},
    // Jaleco: at the start of the line on which the counter goes negative.
    {"Jaleco_SecondLine", Jaleco, [] { ArmJaleco(200); }, 0x00, 1, 0, 0},
    {"Jaleco_Line0", Jaleco, [] { ArmJaleco(24 * 114 + 50); }, 0x00, 24, 0, 7},
    {"Mmc5_Line236", Mmc5, ArmMmc5AtLine236WhenPresented, 0x00, 258, 0, 7},
    // A Namco counter still armed when the shown picture ends fires there.
    {"Namco_ArmedAtPictureEnd", Namco, ArmNamcoWhenPresented, 0x00, 254, 0, 7},
};

INSTANTIATE_TEST_SUITE_P(Runners, BoardIrq, testing::ValuesIn(IrqCases),
                         [](const testing::TestParamInfo<IrqCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The counter and its enable after a whole frame, and how many IRQs came:
// how many lines each runner counts, and what rendering and firing do to it.

struct CounterCase {
    const char* name;
    Runner board;
    void (*arm)();
    uint8_t mask;  // $2001
    int32_t* counter;
    int32_t counterAfter;
    int32_t* enable;
    int32_t enableAfter;
    int irqs;
    friend void PrintTo(const CounterCase& c, std::ostream* os) { *os << c.name; }
};

class BoardCounter : public BoardFrames, public testing::WithParamInterface<CounterCase> {};

TEST_P(BoardCounter, MovesByTheLinesItCounts) {
    const CounterCase& c = GetParam();
    Load("board_slide");
    c.arm();
    tc.PpuState.control2 = c.mask;
    c.board.run(tc);
    EXPECT_EQ(*c.counter, c.counterAfter);
    EXPECT_EQ(*c.enable, c.enableAfter);
    EXPECT_EQ(test::Result(0) / 4, c.irqs);
}

MapperStateRecord& M = tc.MapperState;

const CounterCase CounterCases[] = {
    // Picture lines with rendering on: 240.
    {"Generic_240Lines", Generic, [] { ArmLineCounter(250); }, 0x18, &M.lineIrqCounter, 10, &M.lineIrqEnabled, 1, 0},
    {"Mmc3_240Lines", Mmc3, [] { ArmLineCounter(250); }, 0x08, &M.lineIrqCounter, 10, &M.lineIrqEnabled, 1, 0},
    {"Mmc3_StillWithRenderingOff", Mmc3, [] { ArmLineCounter(2); }, 0x00, &M.lineIrqCounter, 2, &M.lineIrqEnabled, 1, 0},
    {"Mmc3_OneShot", Mmc3, [] { ArmLineCounter(2); }, 0x18, &M.lineIrqCounter, 0, &M.lineIrqEnabled, 0, 1},
    // Lines 0-231 only.
    {"Mapper33_232Lines", Mapper33, [] { ArmLineCounter(250); }, 0x18, &M.lineIrqCounter, 18, &M.lineIrqEnabled, 1, 0},
    {"Mapper33_NotBelowThePicture", Mapper33, [] { ArmLineCounter(233); }, 0x18, &M.lineIrqCounter, 1,
     &M.lineIrqEnabled, 1, 0},
    {"Mapper33_StillWithRenderingOff", Mapper33, [] { ArmLineCounter(2); }, 0x00, &M.lineIrqCounter, 2,
     &M.lineIrqEnabled, 1, 0},
    // vrcVblankIrqLines + 240 lines, rendering or not.
    {"Vrc_260Lines", Vrc, [] { ArmVrc(20, 1000); }, 0x00, &M.lineIrqCounter, 740, &M.vrc.irqEnabled, 1, 0},
    {"Vrc_255Lines", Vrc, [] { ArmVrc(15, 1000); }, 0x00, &M.lineIrqCounter, 745, &M.vrc.irqEnabled, 1, 0},
    {"Vrc_262Lines", Vrc, [] { ArmVrc(22, 1000); }, 0x18, &M.lineIrqCounter, 738, &M.vrc.irqEnabled, 1, 0},
    {"Vrc_RunsOnBelowZero", Vrc, [] { ArmVrc(20, 1); }, 0x00, &M.lineIrqCounter, 1 - 260, &M.vrc.irqEnabled, 1, 1},
    {"Vrc_FiringClearsTheLineEnable", Vrc, [] { ArmVrc(20, 1); }, 0x00, &M.lineIrqCounter, 1 - 260,
     &M.lineIrqEnabled, 0, 1},
    {"Vrc_Disabled", Vrc,
     [] {
         ArmVrc(20, 5);
         tc.MapperState.vrc.irqEnabled = 0;
     },
     0x18, &M.lineIrqCounter, 5, &M.vrc.irqEnabled, 0, 0},
    // 114 cycles per line: Bandai 265 lines, Sunsoft 260, Jaleco 264.
    {"Bandai_265Lines", Bandai, [] { ArmBandai(0xFFFF); }, 0x00, &M.bandai.irqCounter, 0xFFFF - 265 * 114,
     &M.bandai.irqEnabled, 1, 0},
    {"Bandai_WrapsByFFFF", Bandai, [] { ArmBandai(100); }, 0x00, &M.bandai.irqCounter, 100 - 114 + 0xFFFF - 264 * 114,
     &M.bandai.irqEnabled, 1, 1},
    {"Bandai_Disabled", Bandai,
     [] {
         ArmBandai(100);
         tc.MapperState.bandai.irqEnabled = 0;
     },
     0x00, &M.bandai.irqCounter, 100, &M.bandai.irqEnabled, 0, 0},
    {"Sunsoft_260Lines", Sunsoft, [] { ArmSunsoft(0xFFFF); }, 0x00, &M.sunsoft.irqCounter, 0xFFFF - 260 * 114,
     &M.sunsoft.irqEnabled, 1, 0},
    {"Sunsoft_WrapsByFFFF", Sunsoft, [] { ArmSunsoft(100); }, 0x00, &M.sunsoft.irqCounter,
     100 - 114 + 0xFFFF - 259 * 114, &M.sunsoft.irqEnabled, 1, 1},
    {"Jaleco_264Lines", Jaleco, [] { ArmJaleco(0xFFFF); }, 0x00, &M.jaleco.irqCounter, 0xFFFF - 264 * 114,
     &M.jaleco.irqEnabled, 1, 0},
    // Restarts from $FFFF after its second line; 262 lines follow.
    {"Jaleco_RestartsFromFFFF", Jaleco, [] { ArmJaleco(200); }, 0x00, &M.jaleco.irqCounter, 0xFFFF - 262 * 114,
     &M.jaleco.irqEnabled, 1, 1},
    // Enabled in the previous frame only: disarmed as the frame begins.
    {"Mmc5_DisarmedAtFrameStart", Mmc5,
     [] {
         tc.MapperState.mmc5.irqLine = 100;
         tc.MapperState.mmc5.irqEnabled = 1;
     },
     0x18, &M.mmc5.irqLine, 100, &M.mmc5.irqEnabled, 0, 0},
    {"Mmc5_StaysEnabledWhenFiring", Mmc5, ArmMmc5AtLine236WhenPresented, 0x18, &M.mmc5.irqLine, 236,
     &M.mmc5.irqEnabled, 1, 1},
    {"Namco_DisarmedAtFrameStart", Namco,
     [] {
         tc.MapperState.namco.irqCounter = 0xFF00;
         tc.MapperState.namco.irqEnabled = 1;
     },
     0x00, &M.namco.irqCounter, 0, &M.namco.irqEnabled, 0, 0},
    {"Namco_ClearedWhenFiringAtPictureEnd", Namco, ArmNamcoWhenPresented, 0x00, &M.namco.irqCounter, 0,
     &M.namco.irqEnabled, 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Runners, BoardCounter, testing::ValuesIn(CounterCases),
                         [](const testing::TestParamInfo<CounterCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The sound unit's frame interrupt comes at the frame's end in every board
// runner, so its handler runs in the next frame; a masked request is dropped
// there too.

class BoardFrameInterrupt : public BoardFrames, public testing::WithParamInterface<Runner> {};

TEST_P(BoardFrameInterrupt, IsRaisedAfterTheLastLine) {
    const Runner& b = GetParam();
    Load("board_slide");
    tc.ApuRegisters.frameIrqEnabled = 1;
    b.run(tc);
    EXPECT_EQ(tc.ApuRegisters.frameIrqFlag, 0x40);
    EXPECT_EQ(test::Result(0), 0) << "no handler ran within the frame";
    EXPECT_EQ(tc.CpuState.pc, static_cast<uint32_t>(CpuRead(tc, 0xFFFE) | CpuRead(tc, 0xFFFF) << 8));
}

uint32_t pendingAtPresent;

TEST_P(BoardFrameInterrupt, DisabledDropsAMaskedRequestAtTheFrameEnd) {
    const Runner& b = GetParam();
    Load("board_slide");  // never touches I
    tc.CpuState.p |= FlagI;
    tc.CpuState.pendingIrq = 2;
    tc.ApuRegisters.frameIrqFlag = 0x40;
    pendingAtPresent = 99;
    SetTestPresent([](const uint16_t*, int) { pendingAtPresent = tc.CpuState.pendingIrq; });
    b.run(tc);
    EXPECT_EQ(pendingAtPresent, 2u) << "kept while the frame runs";
    EXPECT_EQ(tc.CpuState.pendingIrq, 0u);
    EXPECT_EQ(tc.ApuRegisters.frameIrqFlag, 0);
}

const Runner BoardRunners[] = {Mmc3, Mmc5, Mmc4, Bandai, Jaleco, Namco, Vrc, Mapper33, Sunsoft};

INSTANTIATE_TEST_SUITE_P(Runners, BoardFrameInterrupt, testing::ValuesIn(BoardRunners),
                         [](const testing::TestParamInfo<Runner>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// What each frame clears once: a split written in vertical blank survives
// where the runner clears it at line 240 and is dropped where it clears it at
// line 0; some runners drop only the flag and keep the $2005 toggle.

struct ClearCase {
    Runner board;
    int32_t splitAfter;  // after a $2006 pair at the frame's start
    uint8_t toggleAfter;
    friend void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.board.name; }
};

class BoardFrameClears : public BoardFrames, public testing::WithParamInterface<ClearCase> {};

TEST_P(BoardFrameClears, SplitAndScrollToggle) {
    const ClearCase& c = GetParam();
    Load("board_vblank_2006");
    c.board.run(tc);
    EXPECT_EQ(tc.PpuState.splitLine, c.splitAfter);

    Load("board_slide");
    tc.PpuState.scrollToggle = 1;
    c.board.run(tc);
    EXPECT_EQ(tc.PpuState.scrollToggle, c.toggleAfter);
}

const ClearCase ClearCases[] = {
    {Generic, -1, 0}, {Mmc3, 0, 0},  {Mmc4, -1, 1},     {Mapper33, 0, 0}, {Bandai, -1, 0},
    {Vrc, 0, 0},      {Mmc5, -1, 1}, {Jaleco, -1, 1},   {Namco, -1, 1},   {Sunsoft, -1, 0},
};

INSTANTIATE_TEST_SUITE_P(Runners, BoardFrameClears, testing::ValuesIn(ClearCases),
                         [](const testing::TestParamInfo<ClearCase>& info) {
                             return std::string(info.param.board.name);
                         });

// ---------------------------------------------------------------------------
// The unshown lines 0-7 and 232-239: the generic runner draws them in full,
// MMC4 only their background (for its pattern latches), the others not at
// all. Sprite 1 (tile 1, solid) covers lines 3-10 and 234-241 in two copies.

struct UnshownCase {
    Runner board;
    bool background;
    bool sprites;
    friend void PrintTo(const UnshownCase& c, std::ostream* os) { *os << c.board.name; }
};

class BoardUnshownLines : public BoardFrames, public testing::WithParamInterface<UnshownCase> {};

TEST_P(BoardUnshownLines, AreDrawnOnlyByGenericAndMmc4) {
    const UnshownCase& c = GetParam();
    Load("board_slide");
    for (int i = 16; i < 32; ++i) tc.PpuState.videoMemory[i] = 0xFF;
    const uint8_t sprites[12] = {0xFF, 0, 0, 0, 2, 1, 0, 100, 233, 1, 0, 100};
    std::memcpy(tc.PpuState.spriteRam, sprites, sizeof sprites);
    tc.PpuState.control2 = 0x1E;
    std::memset(tc.LineBuffer, 0xEE, sizeof tc.LineBuffer);
    c.board.run(tc);
    for (int line : {3, 235}) {
        const uint8_t* row = tc.LineBuffer[line] + LineMargin;
        EXPECT_EQ(row[0] != 0xEE, c.background) << "line " << line;
        EXPECT_EQ(row[100] != 0xEE && (row[100] & PixelSpriteBit) != 0, c.sprites) << "line " << line;
    }
    EXPECT_NE(tc.LineBuffer[100][LineMargin], 0xEE) << "shown lines are always drawn";
}

const UnshownCase UnshownCases[] = {
    {Generic, true, true}, {Mmc4, true, false},  {Mmc3, false, false},   {Mmc5, false, false},
    {Bandai, false, false}, {Jaleco, false, false}, {Namco, false, false}, {Vrc, false, false},
    {Mapper33, false, false}, {Sunsoft, false, false},
};

INSTANTIATE_TEST_SUITE_P(Runners, BoardUnshownLines, testing::ValuesIn(UnshownCases),
                         [](const testing::TestParamInfo<UnshownCase>& info) {
                             return std::string(info.param.board.name);
                         });

TEST_F(BoardFrames, Mmc4LatchesFallBackWithoutRepointingThePatternWindows) {
    Load("board_slide");
    tc.MapperState.latches.latch0 = 1;
    tc.MapperState.latches.latch1 = 1;
    uint8_t* windows[8];
    std::memcpy(windows, tc.ChrBankTable, sizeof windows);
    RunMmc4Frame(tc);
    EXPECT_EQ(tc.MapperState.latches.latch0, 0);
    EXPECT_EQ(tc.MapperState.latches.latch1, 0);
    EXPECT_EQ(std::memcmp(windows, tc.ChrBankTable, sizeof windows), 0);
}

// ---------------------------------------------------------------------------

TEST(BoardFrameRunnerFor, PicksTheRunnerByMapperNumber) {
    for (int mapper = 0; mapper < 256; ++mapper) {
        FrameRunner expected = RunGenericFrame;
        for (const Runner* r : All)
            for (int m : r->mappers)
                if (m == mapper) expected = r->run;
        // The disk adapter runs its own frame, with its timer.
        if (mapper == 20) expected = RunDiskFrame;
        EXPECT_EQ(FrameRunnerFor(mapper), expected) << "mapper " << mapper;
    }
}

}  // namespace
