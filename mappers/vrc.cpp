// The Konami VRC family (mappers 21-26, 73, 75, 85). The VRC2 and VRC4 exist
// in several wirings that put different CPU address lines on the chip's two
// register-select inputs; each wiring is a fixed list of low address bytes.
// The VRC6 and VRC7 sound channels are not produced. The VRC frame runner,
// at the end, clocks the line counter.
#include <array>
#include <cstdint>

#include "console/machine.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "trace/trace.h"
#include "video/frame.h"
#include "video/frame_steps.h"

using namespace frame_steps;

namespace {


// ---------------------------------------------------------------------------
// VRC2 / VRC4

// What a low address byte selects inside the $9000, $B000-$E000 and $F000
// groups of one wiring.
enum class PatternSelect : uint8_t { None, FirstLow, SecondLow, FirstHigh, SecondHigh };
enum class IrqSelect : uint8_t { None, LatchLow, LatchHigh, Control, Ack15, Ack22, Ack20 };

struct Wiring {
    std::array<PatternSelect, 256> pattern{};
    std::array<IrqSelect, 256> irq{};
    std::array<bool, 256> prgSwap{};  // $90xx: program swap register
};

struct WiringLists {
    std::array<int, 5> secondLow, firstHigh, secondHigh;  // -1: unused slot
    std::array<int, 4> swap, latchHigh, control;
    std::array<int, 2> ack22, ack20;
    bool hasIrq;
};

constexpr Wiring BuildWiring(const WiringLists& l) {
    Wiring w;
    w.pattern[0x00] = PatternSelect::FirstLow;
    for (int b : l.secondLow) if (b >= 0) w.pattern[b] = PatternSelect::SecondLow;
    for (int b : l.firstHigh) if (b >= 0) w.pattern[b] = PatternSelect::FirstHigh;
    for (int b : l.secondHigh) if (b >= 0) w.pattern[b] = PatternSelect::SecondHigh;
    for (int b : l.swap) if (b >= 0) w.prgSwap[b] = true;
    if (l.hasIrq) {
        w.irq[0x00] = IrqSelect::LatchLow;
        w.irq[0x03] = IrqSelect::Ack15;
        for (int b : l.latchHigh) if (b >= 0) w.irq[b] = IrqSelect::LatchHigh;
        for (int b : l.control) if (b >= 0) w.irq[b] = IrqSelect::Control;
        for (int b : l.ack22) if (b >= 0) w.irq[b] = IrqSelect::Ack22;
        for (int b : l.ack20) if (b >= 0) w.irq[b] = IrqSelect::Ack20;
    }
    return w;
}

// Mappers 21 and 25: the low bytes of all their wirings at once.
constexpr Wiring Vrc4Wiring = BuildWiring({
    .secondLow = {0x01, 0x04, 0x10, 0x80, -1},
    .firstHigh = {0x02, 0x08, 0x20, 0x40, -1},
    .secondHigh = {0x03, 0x06, 0x0C, 0x30, 0xC0},
    .swap = {0x02, 0x08, 0x20, 0x40},
    .latchHigh = {0x02, 0x08, 0x20, 0x40},
    .control = {0x01, 0x04, 0x10, 0x80},
    .ack22 = {0x06, 0x0C},
    .ack20 = {0x30, 0xC0},
    .hasIrq = true,
});

// Mapper 23: the two select inputs the other way round.
constexpr Wiring Vrc2bWiring = BuildWiring({
    .secondLow = {0x02, 0x08, 0x20, 0x40, -1},
    .firstHigh = {0x01, 0x04, 0x10, 0x80, -1},
    .secondHigh = {0x03, 0x0C, 0x30, 0xC0, -1},
    .swap = {0x01, 0x04, 0x10, 0x80},
    .latchHigh = {0x01, 0x04, 0x10, 0x80},
    .control = {0x02, 0x08, 0x20, 0x40},
    .ack22 = {0x0C, -1},
    .ack20 = {0x30, 0xC0},
    .hasIrq = true,
});

// Mapper 22: one wiring; no swap register, no counter.
constexpr Wiring Vrc2aWiring = BuildWiring({
    .secondLow = {0x01, -1, -1, -1, -1},
    .firstHigh = {0x02, -1, -1, -1, -1},
    .secondHigh = {0x03, -1, -1, -1, -1},
    .swap = {-1, -1, -1, -1},
    .latchHigh = {-1, -1, -1, -1},
    .control = {-1, -1, -1, -1},
    .ack22 = {-1, -1},
    .ack20 = {-1, -1},
    .hasIrq = false,
});

// vrcPrgSwap bit 1: the $8000 bank register drives $C000 instead.
constexpr int32_t PrgSwapBit = 0x02;
// vrcIrqControl bits
constexpr int32_t IrqEnableAfterAck = 0x01;
constexpr int32_t IrqEnableNow = 0x02;

// The counter runs down from 255 - latch (VRC4, VRC6) or 256 - latch (VRC7).
void ReloadCounter(Console& c, int32_t from) { c.MapperState.lineIrqCounter = from - c.MapperState.vrc.irqLatch; }

void WritePatternNibble(Console& c, PatternSelect select, int group, uint8_t v, int chrShift) {
    const int window = 2 * group + (select == PatternSelect::SecondLow || select == PatternSelect::SecondHigh);
    int32_t& r = c.MapperState.vrc.chr[window];
    if (select == PatternSelect::FirstLow || select == PatternSelect::SecondLow)
        r = (r & 0xF0) | (v & 0x0F);
    else
        r = (r & 0x0F) | ((v & 0x0F) << 4);
    MapChrPage(c, window, r >> chrShift);
}

void WriteVrc4Irq(Console& c, IrqSelect select, uint8_t v) {
    switch (select) {
        case IrqSelect::LatchLow:
            // The whole byte is ORed in, not only its low nibble.
            c.MapperState.vrc.irqLatchNibbles = (c.MapperState.vrc.irqLatchNibbles & 0xF0) | v;
            break;
        case IrqSelect::LatchHigh:
            // The counter restarts from the latch still in force; the latch
            // is an 8-bit register.
            ReloadCounter(c, 255);
            c.MapperState.vrc.irqLatchNibbles = ((c.MapperState.vrc.irqLatchNibbles & 0x0F) | (v << 4)) & 0xFF;
            c.MapperState.vrc.irqLatch = c.MapperState.vrc.irqLatchNibbles;
            break;
        case IrqSelect::Control:
            ReloadCounter(c, 255);
            c.MapperState.vrc.irqControl = v;
            c.MapperState.vrc.irqEnabled = (v & IrqEnableNow) != 0;
            break;
        // The acknowledge also tells the runner how many vertical-blank
        // lines to count; the counter is not reloaded.
        case IrqSelect::Ack15:
        case IrqSelect::Ack22:
        case IrqSelect::Ack20:
            c.MapperState.vrc.irqEnabled = c.MapperState.vrc.irqControl & IrqEnableAfterAck;
            c.MapperState.vrc.vblankIrqLines = select == IrqSelect::Ack15 ? 15 : select == IrqSelect::Ack22 ? 22 : 20;
            break;
        case IrqSelect::None:
            break;
    }
}

// chrShift: mapper 22 drops the pattern register's bit 0.
void Vrc2Vrc4Write(Console& c, const Wiring& wiring, bool prgSwapWired, int chrShift, uint8_t value, uint32_t address) {
    TraceBoardWrite(c, value, address);
    const uint8_t low = address & 0xFF;
    switch (address & 0xFF00) {
        case 0x8000:
        case 0x8F00:
            if (address == 0x8000 || address == 0x8FFF)
                MapPrgPage(c, prgSwapWired && (c.MapperState.vrc.prgSwap & PrgSwapBit) ? 3 : 1, value);
            break;
        case 0xA000:
        case 0xAF00:
            if (address == 0xA000 || address == 0xAFFF) MapPrgPage(c, 2, value);
            break;
        case 0x9000:
            if (low == 0x00)
                SetMirroring(c, static_cast<Arrangement>(value & 3));
            else if (wiring.prgSwap[low])
                c.MapperState.vrc.prgSwap = value;
            break;
        case 0xB000:
        case 0xC000:
        case 0xD000:
        case 0xE000:
            if (const PatternSelect s = wiring.pattern[low]; s != PatternSelect::None)
                WritePatternNibble(c, s, static_cast<int>((address >> 12) - 0xB), value, chrShift);
            break;
        case 0xF000:
            WriteVrc4Irq(c, wiring.irq[low], value);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------
// VRC6

// $B003 bit 7: the second and third registers of $D000, $E000 and $F000
// trade places.
constexpr int32_t Vrc6SwapBit = 0x80;

void Vrc6Mirroring(Console& c, uint8_t v) {
    switch (v & 0x3F) {
        case 0x08: case 0x20: SetMirroring(c, Vertical); break;
        case 0x24: SetMirroring(c, Horizontal); break;
        case 0x28: SetMirroring(c, OneScreenLower); break;
        case 0x2C: SetMirroring(c, OneScreenUpper); break;
        default: break;  // the name tables stay as they are
    }
}

// Registers 1 and 2 of a group, exchanged while the swap is on.
int Vrc6Register(Console& c, uint32_t address) {
    const int r = address & 3;
    return (c.MapperState.vrc.vrc6Swap && (r == 1 || r == 2)) ? 3 - r : r;
}

void Vrc6Control(Console& c, uint8_t v) {
    c.MapperState.vrc.irqControl = v;
    c.MapperState.vrc.irqEnabled = (v & IrqEnableNow) != 0;
}

void Vrc6Acknowledge(Console& c) { c.MapperState.vrc.irqEnabled = c.MapperState.vrc.irqControl & IrqEnableAfterAck; }

// ---------------------------------------------------------------------------
// VRC7

// The chip's sound registers are not produced, only traced.
constexpr uint32_t Vrc7SoundSelect = 0x9010;
constexpr uint32_t Vrc7SoundData = 0x9030;

}  // namespace

void Vrc4Write(Console& c, uint8_t value, uint32_t address) { Vrc2Vrc4Write(c, Vrc4Wiring, true, 0, value, address); }
void Vrc2bWrite(Console& c, uint8_t value, uint32_t address) { Vrc2Vrc4Write(c, Vrc2bWiring, true, 0, value, address); }
void Vrc2aWrite(Console& c, uint8_t value, uint32_t address) { Vrc2Vrc4Write(c, Vrc2aWiring, false, 1, value, address); }

void Vrc6Write(Console& c, uint8_t value, uint32_t address) {
    TraceBoardWrite(c, value, address);
    if ((address & 0x0FFC) != 0) return;  // only $x000-$x003 are decoded
    switch (address & 0xF000) {
        case 0x8000:
            if (address == 0x8000) MapPrg(c, 1, 2, value);
            break;
        case 0xC000:
            if (address == 0xC000) MapPrgPage(c, 3, value);
            break;
        case 0xB000:
            if (address == 0xB003) {
                c.MapperState.vrc.vrc6Swap = value & Vrc6SwapBit;
                Vrc6Mirroring(c, value);
            }
            break;
        case 0xD000: MapChrPage(c, Vrc6Register(c, address), value); break;
        case 0xE000: MapChrPage(c, 4 + Vrc6Register(c, address), value); break;
        case 0xF000:
            // $F001 and $F002 trade control and acknowledge while swapped,
            // and the swapped pair always reloads the counter.
            switch (address & 3) {
                case 0:
                    // The counter takes the old latch only when a latch write
                    // is still waiting for its control write.
                    if (c.MapperState.vrc.vrc6LatchPending == 1) ReloadCounter(c, 255);
                    c.MapperState.vrc.irqLatch = value;
                    c.MapperState.vrc.irqEnabled = 1;
                    c.MapperState.vrc.vrc6LatchPending = 1;
                    break;
                case 1:
                    if (c.MapperState.vrc.vrc6Swap) {
                        ReloadCounter(c, 255);
                        Vrc6Acknowledge(c);
                    } else {
                        if (c.MapperState.vrc.vrc6LatchPending == 1) {
                            ReloadCounter(c, 255);
                            c.MapperState.vrc.vrc6LatchPending = 0;
                        }
                        Vrc6Control(c, value);
                    }
                    break;
                case 2:
                    if (c.MapperState.vrc.vrc6Swap) {
                        ReloadCounter(c, 255);
                        Vrc6Control(c, value);
                    } else {
                        // The pending flag stays set.
                        if (c.MapperState.vrc.vrc6LatchPending == 1) ReloadCounter(c, 255);
                        Vrc6Acknowledge(c);
                    }
                    break;
                default:
                    break;
            }
            break;
        default:
            break;  // $9000-$B002: sound, not produced
    }
}

// Only the $F000-$FFFF bank register; the chip's counter is not decoded.
void Vrc3Write(Console& c, uint8_t value, uint32_t address) {
    TraceBoardWrite(c, value, address);
    if (address >= 0xF000) MapPrg(c, 1, 2, value);
}

void Vrc1Write(Console& c, uint8_t value, uint32_t address) {
    TraceBoardWrite(c, value, address);
    switch (address >> 12) {
        case 0x8: MapPrgPage(c, 1, value & 0x0F); break;
        case 0x9:
            // Bit 0 (mirroring) is not emulated; the extra bank bits wait for
            // the next $E000/$F000 write.
            c.MapperState.vrc.vrc1ChrHigh0 = value & 0x02 ? 16 : 0;
            c.MapperState.vrc.vrc1ChrHigh1 = value & 0x04 ? 16 : 0;
            break;
        case 0xA: MapPrgPage(c, 2, value & 0x0F); break;
        case 0xC: MapPrgPage(c, 3, value & 0x0F); break;
        case 0xE: MapChr(c, 0, 4, value + c.MapperState.vrc.vrc1ChrHigh0); break;
        case 0xF: MapChr(c, 4, 4, value + c.MapperState.vrc.vrc1ChrHigh1); break;
        default: break;
    }
}

void Vrc7Write(Console& c, uint8_t value, uint32_t address) {
    TraceBoardWrite(c, value, address);
    switch (address) {
        case 0x8000: MapPrgPage(c, 1, value); break;
        case 0x8008: case 0x8010: MapPrgPage(c, 2, value); break;
        case 0x9000: MapPrgPage(c, 3, value); break;
        case 0xA000: MapChrPage(c, 0, value); break;
        case 0xA008: case 0xA010: MapChrPage(c, 1, value); break;
        case 0xB000: MapChrPage(c, 2, value); break;
        case 0xB008: case 0xB010: MapChrPage(c, 3, value); break;
        case 0xC000: MapChrPage(c, 4, value); break;
        case 0xC008: case 0xC010: MapChrPage(c, 5, value); break;
        case 0xD000: MapChrPage(c, 6, value); break;
        case 0xD008: case 0xD010: MapChrPage(c, 7, value); break;
        case 0xE000: SetMirroring(c, static_cast<Arrangement>(value & 3)); break;
        case 0xE008: case 0xE010:
            ReloadCounter(c, 256);  // from the old latch
            c.MapperState.vrc.irqLatch = value;
            break;
        case 0xF000:
            c.MapperState.vrc.irqControl = value;
            c.MapperState.vrc.irqEnabled = (value & IrqEnableNow) != 0;
            ReloadCounter(c, 256);
            break;
        case 0xF008: case 0xF010:
            c.MapperState.vrc.irqEnabled = c.MapperState.vrc.irqControl & IrqEnableAfterAck;
            ReloadCounter(c, 256);
            break;
        case Vrc7SoundSelect:
            if (c.TraceLog.traceActive) TraceAppendFormat(c, "$%02X->$%04X", value, address);
            break;
        case Vrc7SoundData:
            if (c.TraceLog.traceActive) TraceAppendFormat(c, "    $%02X->$%04X\n", value, address);
            break;
        default:
            if (address >= 0x8000 && c.TraceLog.traceActive) TraceAppendFormat(c, "\n%02X to %04X", value, address);
            break;
    }
}

namespace {

// Pages 16 and 17 wrap on images smaller than 144 KB.
void Vrc3PowerOn(Console& c) {
    MapPrgPage(c, 1, 16);
    MapPrgPage(c, 2, 17);
}

// The VRC counter moves on every counted line whether or not anything is
// rendered. It fires at exactly 0 and runs on below it, so it fires again
// only once a latch, control or acknowledge write reloads it.
inline void VrcCounterStep(Console& c, int32_t& carry) {
    // Wraps (modulo 2^32) rather than overflowing after some 38 hours of play
    // without a reload.
    if (c.MapperState.vrc.irqEnabled &&
        (c.MapperState.lineIrqCounter = static_cast<int32_t>(static_cast<uint32_t>(c.MapperState.lineIrqCounter) - 1)) == 0) {
        c.MapperState.lineIrqEnabled = 0;  // the VRC enable itself stays set
        carry += RunSplitWithIrq(c, FirstInstructionIrqPoint, LineCycles);
    } else {
        RunPlainLine(c, carry);
    }
}

}  // namespace

namespace frame_steps {

// The vertical-blank flag and the NMI come as late as the board's last
// acknowledge asks: 22 - n plain lines, flag + NMI, then n lines counted
// before the picture (n = vblankIrqLines: 20, 15 or 22). The NMI's entry is
// not charged.
void VrcFrameLines(Console& c, int32_t& carry) {
    c.PpuState.scanline = FirstVblankLine;
    RunPlainLines(c, carry, VblankLines - c.MapperState.vrc.vblankIrqLines);
    RaiseVblankFlag(c);
    if (NmiEnabled(c)) {
        carry += RunOneInstruction(c);
        Nmi(c);
    }
    RunLinesTo(c, FirstVblankLine + VblankLines, [&] { VrcCounterStep(c, carry); });

    c.PpuState.splitLine = 0;
    const auto countedLine = [&] {
        SpriteZeroAtLineStart(c);
        VrcCounterStep(c, carry);
    };
    RunPictureLines(c, FlagFall::ClearAfterLine7, FlagRise::None, countedLine, countedLine, countedLine);
    FrameInterruptStep(c);
}

}  // namespace frame_steps

// The carry runs on from frame to frame.
void RunVrcFrame(Console& c) { VrcFrameLines(c, c.LineCarry.vrc); }

const BoardRecord Vrc4Board = {.write = Vrc4Write, .runFrame = RunVrcFrame};
const BoardRecord Vrc2aBoard = {.write = Vrc2aWrite, .runFrame = RunGenericFrame};
const BoardRecord Vrc2bBoard = {.write = Vrc2bWrite, .runFrame = RunVrcFrame};
const BoardRecord Vrc6Board = {.write = Vrc6Write, .runFrame = RunVrcFrame};
// 26, the VRC6 with its register lines exchanged, runs in the generic frame.
const BoardRecord Vrc6bBoard = {.write = Vrc6Write, .runFrame = RunGenericFrame};
const BoardRecord Vrc3Board = {.write = Vrc3Write, .powerOn = Vrc3PowerOn, .runFrame = RunVrcFrame};
const BoardRecord Vrc1Board = {.write = Vrc1Write, .runFrame = RunGenericFrame};
const BoardRecord Vrc7Board = {.write = Vrc7Write, .runFrame = RunVrcFrame};
