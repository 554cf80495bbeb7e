// Irem G-101 (32), Irem H-3001 (65), Taito TC0190 (33), TC0690 (48), X1-005
// (80, 207), X1-017 (82).
// All five have 8 KB program windows and 1 or 2 KB pattern banks; the Taito
// X1 chips keep their registers at $7EF0-$7EFF, inside the program RAM range.
// The scanline counters of the TC0190 and the TC0690 are clocked by their
// frame runners, at the end.
#include "console/machine.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "save/state_io.h"
#include "video/frame.h"
#include "video/frame_steps.h"

using namespace frame_steps;

namespace {

constexpr uint8_t Bit0 = 0x01;
constexpr uint8_t Bit1 = 0x02;
constexpr uint8_t Bit6 = 0x40;
constexpr uint8_t Bit7 = 0x80;

// Program windows.
constexpr int Prg8000 = 1;
constexpr int PrgA000 = 2;
constexpr int PrgC000 = 3;

// Two consecutive 1 KB pattern pages in two neighbouring windows.
void ChrPair(Console& c, int firstWindow, int page) {
    MapChrPage(c, firstWindow, page);
    MapChrPage(c, firstWindow + 1, page + 1);
}

}  // namespace

// Irem G-101: decoded by the top four address bits.
void IremG101Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    switch (address & 0xF000) {
        case 0x8000:  // PRG0: $8000, or $C000 in the swapped mode
            MapPrgPage(c, c.MapperState.irem.prgMode ? PrgC000 : Prg8000, v);
            break;
        case 0x9000:  // bit 1: PRG mode; bit 0: mirroring
            // A mode change moves no window; only later PRG0 writes follow it.
            c.MapperState.irem.prgMode = v & Bit1;
            SetMirroring(c, (v & Bit0) ? Horizontal : Vertical);
            break;
        case 0xA000:  // PRG1
            MapPrgPage(c, PrgA000, v);
            break;
        case 0xB000:  // CHR0-CHR7 at $B000-$B007 (and their mirrors)
            MapChrPage(c, static_cast<int>(address & 7), v);
            break;
        default:
            break;
    }
}

// Irem H-3001: decoded by address AND $F007.
void IremH3001Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    const uint32_t reg = address & 0xF007;
    switch (reg) {
        case 0x8000: MapPrgPage(c, Prg8000, v); break;
        case 0xA000: MapPrgPage(c, PrgA000, v); break;
        case 0xB000: case 0xB001: case 0xB002: case 0xB003:
        case 0xB004: case 0xB005: case 0xB006: case 0xB007:
            MapChrPage(c, static_cast<int>(reg & 7), v);
            break;
        case 0x9003:  // IRQ enable, bit 7
            c.MapperState.lineIrqEnabled = (v & Bit7) ? 1 : 0;
            break;
        case 0x9005: case 0x9006:  // IRQ reload: the counter runs down from 255 - v
            c.MapperState.lineIrqCounter = 255 - v;
            break;
        default:
            break;
    }
}

namespace {

// TC0190 2 KB register (`half` 0: $8002, 1: $8003). In the normal layout it
// drives windows 0-1 or 2-3 and is remembered; in the other layout it drives
// windows 4-5 or 6-7 and the memory of the normal layout is kept.
void TaitoChr2k(Console& c, int half, uint8_t v) {
    const int page = 2 * v;
    if (c.MapperState.taito.altLayout) {
        ChrPair(c, 4 + 2 * half, page);
        return;
    }
    c.MapperState.taito.chrShadow[2 * half] = page;
    c.MapperState.taito.chrShadow[2 * half + 1] = page + 1;
    ChrPair(c, 2 * half, page);
}

}  // namespace

// Taito TC0190, with the scanline IRQ and mirroring register of the TC0690:
// decoded by address AND $F003.
void TaitoTc0190Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    MapperStateRecord& m = c.MapperState;
    const uint32_t reg = address & 0xF003;
    switch (reg) {
        case 0x8000:  // PRG0; bit 6 is the TC0190's mirroring until a TC0690 $E000 write
            MapPrgPage(c, Prg8000, v);
            if (m.taito.mirrorViaPrg) SetMirroring(c, (v & Bit6) ? Horizontal : Vertical);
            break;
        case 0x8001:  // PRG1
            MapPrgPage(c, PrgA000, v);
            break;
        case 0x8002: TaitoChr2k(c, 0, v); break;
        case 0x8003: TaitoChr2k(c, 1, v); break;
        case 0xA000: case 0xA001: case 0xA002: case 0xA003: {  // 1 KB banks at $1000-$1C00
            const int window = 4 + static_cast<int>(reg & 3);
            m.taito.chrShadow[window] = v;
            MapChrPage(c, window, v);
            break;
        }
        case 0xC000:  // IRQ latch
            m.lineIrqCounter = 256 - v;
            break;
        case 0xC001: case 0xC002: case 0xE001: case 0xE002:  // IRQ enable: any non-zero byte
            m.lineIrqEnabled = v;
            break;
        case 0xC003: case 0xE003:  // bit 0: layout; entering the other one shows the remembered pages
            if ((v & Bit0) == 0) {
                m.taito.altLayout = 0;
                break;
            }
            m.taito.altLayout = 1;
            for (int w = 0; w < 8; ++w) MapChrPage(c, w, m.taito.chrShadow[w]);
            break;
        case 0xE000:  // TC0690 mirroring, bit 6; from now on PRG0 leaves the name tables alone
            SetMirroring(c, (v & Bit6) ? Horizontal : Vertical);
            m.taito.mirrorViaPrg = 0;
            break;
        default:
            break;
    }
}

// Taito TC0690: the TC0190's banks, decoded by address AND $E003, with the
// mirroring in $E000 only and an MMC3-like scanline counter: $C000 latch,
// $C001 reload at the next line, $C002 enable, $C003 disable.
void TaitoTc0690Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    MapperStateRecord& m = c.MapperState;
    const uint32_t reg = address & 0xE003;
    switch (reg) {
        case 0x8000: MapPrgPage(c, Prg8000, v & 0x3F); break;
        case 0x8001: MapPrgPage(c, PrgA000, v & 0x3F); break;
        case 0x8002: ChrPair(c, 0, 2 * v); break;
        case 0x8003: ChrPair(c, 2, 2 * v); break;
        case 0xA000: case 0xA001: case 0xA002: case 0xA003:
            MapChrPage(c, 4 + static_cast<int>(reg & 3), v);
            break;
        case 0xC000: m.taito.irqLatch = v; break;
        case 0xC001:
            m.taito.irqReload = 1;
            m.lineIrqCounter = 0;
            break;
        case 0xC002: m.lineIrqEnabled = 1; break;
        case 0xC003: m.lineIrqEnabled = 0; break;
        case 0xE000: SetMirroring(c, (v & Bit6) ? Horizontal : Vertical); break;
        default: break;
    }
}

// Taito X1-005: exact addresses.
void TaitoX1005Write(Console& c, uint8_t v, uint32_t address) {
    const int page = v & 0x7F;
    // Bit 7 of the 2 KB registers: the page of the name tables of that half.
    uint8_t* const nameTable = NameTablePagePointer(c, (v & Bit7) ? UpperPage : LowerPage);
    switch (address) {
        case 0x7EF0:  // CHR $0000-$07FF; name tables $2000, $2400
            ChrPair(c, 0, page);
            SetNameTable(c, 0, nameTable);
            SetNameTable(c, 1, nameTable);
            break;
        case 0x7EF1:  // CHR $0800-$0FFF; name tables $2800, $2C00
            ChrPair(c, 2, page);
            SetNameTable(c, 2, nameTable);
            SetNameTable(c, 3, nameTable);
            break;
        case 0x7EF2: case 0x7EF3: case 0x7EF4: case 0x7EF5:  // CHR $1000-$1FFF, 1 KB each
            MapChrPage(c, 4 + static_cast<int>(address - 0x7EF2), page);
            break;
        case 0x7EFA: MapPrgPage(c, Prg8000, v); break;
        case 0x7EFC: MapPrgPage(c, PrgA000, v); break;
        case 0x7EFE: MapPrgPage(c, PrgC000, v); break;
        default:
            break;
    }
}

// Taito X1-017: exact addresses.
void TaitoX1017Write(Console& c, uint8_t v, uint32_t address) {
    MapperStateRecord& m = c.MapperState;
    // The inversion exchanges the 2 KB half ($0000) and the 1 KB half ($1000).
    const int twoKbHalf = m.taito.chrInvert ? 4 : 0;
    const int oneKbHalf = m.taito.chrInvert ? 0 : 4;
    switch (address) {
        case 0x7EF0: ChrPair(c, twoKbHalf, v); break;
        case 0x7EF1: ChrPair(c, twoKbHalf + 2, v); break;
        case 0x7EF2: case 0x7EF3: case 0x7EF4: case 0x7EF5:
            MapChrPage(c, oneKbHalf + static_cast<int>(address - 0x7EF2), v);
            break;
        case 0x7EF6:  // bit 0: mirroring; bit 1: CHR inversion, for later writes only
            SetMirroring(c, (v & Bit0) ? Vertical : Horizontal);
            m.taito.chrInvert = (v & Bit1) ? 1 : 0;
            break;
        // Program registers: the bank number sits in bits 7-2.
        case 0x7EFA: MapPrgPage(c, Prg8000, v >> 2); break;
        case 0x7EFB: MapPrgPage(c, PrgA000, v >> 2); break;
        case 0x7EFC: MapPrgPage(c, PrgC000, v >> 2); break;
        case 0x7EFD:  // IRQ enable, bit 1
            m.lineIrqEnabled = (v & Bit1) ? 1 : 0;
            break;
        case 0x7EFE:  // IRQ cycle count, low byte
            m.taito.irqCycles = (m.taito.irqCycles & 0xFF00) | v;
            break;
        case 0x7EFF:  // high byte; the count is turned into scanlines at once
            m.taito.irqCycles = (m.taito.irqCycles & 0x00FF) | (v << 8);
            m.lineIrqCounter = m.taito.irqCycles / 114;
            break;
        default:
            break;
    }
}

namespace frame_steps {

// The TC0190 counts lines 0-231 only; the vertical-blank flag drops as line
// 0 begins.
void Mapper33FrameLines(Console& c, int32_t& carry) {
    c.PpuState.scanline = FirstVblankLine;
    RunPlainLines(c, carry, 6);  // 240-245
    VblankFlagAndNmi(c, carry);
    RunPlainLines(c, carry, 16);  // 246-261

    c.PpuState.splitLine = 0;
    const auto countedLine = [&] {
        SpriteZeroAtLineStart(c);
        SplitLineCounterStep(c, carry, FirstInstructionIrqPoint);
    };
    RunPictureLines(c, FlagFall::ClearAtLine0, FlagRise::None, countedLine, countedLine, [&] {
        SpriteZeroAtLineStart(c);
        RunPlainLine(c, carry);
    });
    FrameInterruptStep(c);
}

}  // namespace frame_steps

namespace {

// The TC0690 raises its IRQ late: at the end of the line whose A12 rise took
// the counter to 0, where the MMC3 raises it at the rise.
constexpr uint32_t Tc0690IrqPoint = LineCycles;

// Each rendered picture line clocks the counter: a waiting reload or a
// counter at 0 takes the latch, else it counts down; left at 0 it raises
// the IRQ while enabled.
void Tc0690CounterStep(Console& c, int32_t& carry) {
    MapperStateRecord& m = c.MapperState;
    if (!RenderingOn(c)) {
        RunPlainLine(c, carry);
        return;
    }
    if (m.taito.irqReload || m.lineIrqCounter == 0) {
        m.lineIrqCounter = m.taito.irqLatch;
        m.taito.irqReload = 0;
    } else {
        --m.lineIrqCounter;
    }
    // The counter re-arms itself, so the IRQ line ends where a plain line
    // would and its overshoot does not pile up over IRQ lines in a row.
    if (m.lineIrqCounter == 0 && m.lineIrqEnabled)
        carry = RunSplitWithIrq(c, static_cast<uint32_t>(Tc0690IrqPoint - carry), static_cast<uint32_t>(LineCycles - carry));
    else
        RunPlainLine(c, carry);
}

}  // namespace

namespace frame_steps {

// The MMC3's frame: 6 lines, flag + NMI, 16 lines, then the picture, every
// picture line counted.
void Mapper48FrameLines(Console& c, int32_t& carry) {
    c.PpuState.scanline = FirstVblankLine;
    RunPlainLines(c, carry, 6);  // 240-245
    VblankFlagAndNmi(c, carry);
    RunPlainLines(c, carry, 16);  // 246-261

    c.PpuState.splitLine = 0;
    const auto line = [&] {
        SpriteZeroAtLineStart(c);
        Tc0690CounterStep(c, carry);
    };
    RunPictureLines(c, FlagFall::ClearAfterLine7, FlagRise::None, line, line, line);
    FrameInterruptStep(c);
}

}  // namespace frame_steps

// The carry runs on from frame to frame.
void RunMapper48Frame(Console& c) { Mapper48FrameLines(c, c.LineCarry.mapper48); }

// The carry starts afresh in every frame.
void RunMapper33Frame(Console& c) {
    c.LineCarry.mapper33 = 0;
    Mapper33FrameLines(c, c.LineCarry.mapper33);
}

const BoardRecord IremG101Board = {.write = IremG101Write, .runFrame = RunGenericFrame};
const BoardRecord IremH3001Board = {.write = IremH3001Write, .runFrame = RunGenericFrame};
const BoardRecord TaitoTc0190Board = {.write = TaitoTc0190Write, .runFrame = RunMapper33Frame};
namespace {

// A latch and a counter that byte writes load, a reload flag.
bool Tc0690StateValid(const Console& c) {
    const MapperStateRecord& m = c.MapperState;
    return Within(m.taito.irqLatch, 0, 0xFF) && Within(m.taito.irqReload, 0, 1) && Within(m.lineIrqCounter, 0, 0xFF) &&
           Within(m.lineIrqEnabled, 0, 1);
}

}  // namespace

const BoardRecord TaitoTc0690Board = {.write = TaitoTc0690Write, .runFrame = RunMapper48Frame, .stateValid = Tc0690StateValid};
const BoardRecord TaitoX1005Board = {.write = TaitoX1005Write, .runFrame = RunGenericFrame};
// 207: the X1-005 wired so that bit 7 of the 2 KB pattern registers picks
// the name tables, the same handler as the tree's 80.
const BoardRecord TaitoX1005NameTableBoard = {.write = TaitoX1005Write, .runFrame = RunGenericFrame};
const BoardRecord TaitoX1017Board = {.write = TaitoX1017Write, .runFrame = RunGenericFrame};
