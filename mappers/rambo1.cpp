// Tengen RAMBO-1 (mapper 64): the MMC3's select/data pair with sixteen
// registers, a third program register (RF), 1 KB pattern banks for the
// $0000 half (R8, R9) and an IRQ counter clocked either by the picture's
// lines (PPU A12, as on the MMC3) or by CPU cycles through a divide-by-4
// prescaler. The RAMBO-1 frame runner, at the end, clocks the counter.
//
// The counter, as its reload and delay are plainly described: each clock
// reloads it when a $C001 write is waiting (with latch + 1) or when it is 0
// (with the latch), and otherwise counts it down; a clock that leaves it at
// 0 raises the IRQ, if enabled, RamboIrqDelay CPU cycles later.
#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "cpu/cpu.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "save/state_io.h"
#include "video/frame.h"
#include "video/frame_steps.h"

using namespace frame_steps;

namespace {

// Registers decode from address bits 13, 14 and 0.
enum : uint32_t {
    BankSelect = 0x8000,  // bits 0-3 register, bit 5 1 KB pattern mode, bit 6 program layout, bit 7 invert
    BankData = 0x8001,
    MirroringReg = 0xA000,
    IrqLatch = 0xC000,
    IrqMode = 0xC001,     // bit 0: CPU-cycle mode; the counter reloads at the next clock
    IrqDisable = 0xE000,  // and acknowledge
    IrqEnable = 0xE001,
};

constexpr int RegisterBits = 0x0F;
constexpr int OneKbMode = 0x20;
constexpr int ProgramLayout = 0x40;
constexpr int Invert = 0x80;
constexpr int RF = 15;

// The CPU cycles from a counter clock to its IRQ, and from the start of a
// line to its A12 rise (the MMC3's points).
constexpr uint32_t RamboIrqDelay = 4;
constexpr uint32_t ShownA12Point = 55;
constexpr uint32_t UnshownA12Point = 60;
constexpr int32_t PrescalerDivide = 4;

void LayOut(Console& c) {
    const Rambo1Registers& m = c.MapperState.rambo1;
    const int last = c.CartridgeImage.prgPageCount - 1;
    if (m.bankSelect & ProgramLayout) {
        MapPrgPage(c, 1, m.bank[RF]);
        MapPrgPage(c, 2, m.bank[6]);
        MapPrgPage(c, 3, m.bank[7]);
    } else {
        MapPrgPage(c, 1, m.bank[6]);
        MapPrgPage(c, 2, m.bank[7]);
        MapPrgPage(c, 3, m.bank[RF]);
    }
    MapPrgPage(c, 4, last);

    const int half = (m.bankSelect & Invert) ? 4 : 0;
    if (m.bankSelect & OneKbMode) {
        MapChrPage(c, half + 0, m.bank[0]);
        MapChrPage(c, half + 1, m.bank[8]);
        MapChrPage(c, half + 2, m.bank[1]);
        MapChrPage(c, half + 3, m.bank[9]);
    } else {
        MapChr(c, half + 0, 2, m.bank[0] >> 1);
        MapChr(c, half + 2, 2, m.bank[1] >> 1);
    }
    for (int r = 2; r < 6; ++r) MapChrPage(c, (4 - half) + (r - 2), m.bank[r]);
}

}  // namespace

void Rambo1Write(Console& c, uint8_t v, uint32_t address) {
    if (address < 0x8000) return;
    Rambo1Registers& m = c.MapperState.rambo1;
    switch (address & 0xE001) {
        case BankSelect:
            m.bankSelect = v;
            LayOut(c);
            break;
        case BankData:
            m.bank[m.bankSelect & RegisterBits] = v;
            LayOut(c);
            break;
        case MirroringReg: SetMirroring(c, (v & 1) ? Horizontal : Vertical); break;
        case IrqLatch: m.irqLatch = v; break;
        case IrqMode:
            m.irqCycleMode = v & 1;
            m.irqReload = 1;
            m.prescaler = 0;
            break;
        case IrqDisable: m.irqEnabled = 0; break;
        case IrqEnable: m.irqEnabled = 1; break;
        default: break;
    }
}

namespace {

// One clock of the counter; true when it raises the IRQ.
bool ClockCounter(Rambo1Registers& m) {
    if (m.irqReload) {
        m.irqCounter = m.irqLatch + 1;
        m.irqReload = 0;
    } else if (m.irqCounter == 0) {
        m.irqCounter = m.irqLatch;
    } else {
        --m.irqCounter;
    }
    return m.irqCounter == 0 && m.irqEnabled;
}

// A line that raises the IRQ `point` cycles after its start ends where a
// plain line would: the counter re-arms itself, so IRQ lines may follow one
// another and must not pile their overshoots up.
void IrqLine(Console& c, int32_t& carry, uint32_t point) {
    const uint32_t at = point < LineCycles ? point : LineCycles;
    const uint32_t ran = carry > 0 ? static_cast<uint32_t>(carry) : 0;
    carry = RunSplitWithIrq(c, at > ran ? at - ran : 0, static_cast<uint32_t>(LineCycles - carry));
}

// CPU-cycle mode: the prescaler clocks the counter every fourth cycle of
// the line's 114; the first clock that raises the IRQ places it.
void CycleModeLine(Console& c, int32_t& carry) {
    Rambo1Registers& m = c.MapperState.rambo1;
    int32_t irqAt = -1;
    for (int32_t at = PrescalerDivide - m.prescaler; at <= LineCycles; at += PrescalerDivide)
        if (ClockCounter(m) && irqAt < 0) irqAt = at;
    m.prescaler = (m.prescaler + LineCycles) % PrescalerDivide;
    if (irqAt >= 0)
        IrqLine(c, carry, static_cast<uint32_t>(irqAt) + RamboIrqDelay);
    else
        RunPlainLine(c, carry);
}

// A line of the frame: in scanline mode only the picture lines with
// rendering on clock the counter, at their A12 rise.
void RamboLine(Console& c, int32_t& carry, bool pictureLine, uint32_t a12Point) {
    Rambo1Registers& m = c.MapperState.rambo1;
    if (m.irqCycleMode) {
        CycleModeLine(c, carry);
    } else if (pictureLine && RenderingOn(c) && ClockCounter(m)) {
        IrqLine(c, carry, a12Point + RamboIrqDelay);
    } else {
        RunPlainLine(c, carry);
    }
}

bool Rambo1StateValid(const Console& c) {
    const Rambo1Registers& m = c.MapperState.rambo1;
    if (!Within(m.bankSelect, 0, 0xFF)) return false;
    for (int32_t b : m.bank)
        if (!Within(b, 0, 0xFF)) return false;
    return Within(m.irqLatch, 0, 0xFF) && Within(m.irqCycleMode, 0, 1) && Within(m.irqReload, 0, 1) &&
           Within(m.irqCounter, 0, 0x100) && Within(m.irqEnabled, 0, 1) && Within(m.prescaler, 0, PrescalerDivide - 1);
}

}  // namespace

namespace frame_steps {

// The MMC3's frame: 6 lines, flag + NMI, 16 lines, then the picture.
void Rambo1FrameLines(Console& c, int32_t& carry) {
    c.PpuState.scanline = FirstVblankLine;
    const auto blankLine = [&] { RamboLine(c, carry, false, 0); };
    RunLinesTo(c, FirstVblankLine + 6, blankLine);  // 240-245
    VblankFlagAndNmi(c, carry);
    RunLinesTo(c, FirstVblankLine + VblankLines, blankLine);  // 246-261

    c.PpuState.splitLine = 0;
    const auto unshownLine = [&] {
        SpriteZeroAtLineStart(c);
        RamboLine(c, carry, true, UnshownA12Point);
    };
    RunPictureLines(c, FlagFall::ClearAfterLine7, FlagRise::None, unshownLine,
                    [&] {
                        SpriteZeroAtLineStart(c);
                        RamboLine(c, carry, true, ShownA12Point);
                    },
                    unshownLine);
    FrameInterruptStep(c);
}

}  // namespace frame_steps

// The carry runs on from frame to frame.
void RunRambo1Frame(Console& c) { Rambo1FrameLines(c, c.LineCarry.rambo1); }

namespace {

// Power-on: the registers at 0 but for the program pages, which show the
// default layout's until written.
void Rambo1PowerOn(Console& c) {
    Rambo1Registers& m = c.MapperState.rambo1;
    m.bank[6] = 0;
    m.bank[7] = 1;
    m.bank[RF] = c.CartridgeImage.prgPageCount - 2;
    for (int r = 0; r < 6; ++r) m.bank[r] = r < 2 ? 2 * r : r + 2;
    m.bank[8] = 1;
    m.bank[9] = 3;
    LayOut(c);
}

}  // namespace

const BoardRecord Rambo1Board = {
    .write = Rambo1Write, .powerOn = Rambo1PowerOn, .runFrame = RunRambo1Frame, .stateValid = Rambo1StateValid};
