// Namco 106 (mapper 19): 1 KB pattern banks, name tables that may come from
// pattern ROM, three switchable 8 KB program windows, a CPU-cycle IRQ counter
// that reads back, and 128 bytes of chip RAM behind an address port. The
// Namco frame runner, at the end, clocks the counter.
// Namco 175 and 340 (mapper 210, submappers 1 and 2): the same pattern and
// program registers without sound, counter, chip RAM or name-table
// registers; the 175 has program RAM behind an enable and the header's
// mirroring, the 340 a mirroring field. Without a submapper: the 175.
#include <cstddef>
#include <cstring>

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "save/state_io.h"
#include "sound/channel_voice.h"
#include "trace/trace.h"
#include "video/frame.h"
#include "video/frame_steps.h"

using namespace frame_steps;

namespace {

// Registers, decoded by address AND $F800.
constexpr uint32_t RamData = 0x4800;     // chip RAM data port
constexpr uint32_t IrqLow = 0x5000;      // counter bits 7-0
constexpr uint32_t IrqHigh = 0x5800;     // bit 7: enable; counter bits 15-8
constexpr uint32_t ChrFirst = 0x8000;    // $8000-$B800: pattern windows 0-7
constexpr uint32_t NtFirst = 0xC000;     // $C000-$D800: name tables $2000-$2C00
constexpr uint32_t PrgFirst = 0xE000;    // $E000-$F000: program windows $8000-$C000
constexpr uint32_t RamAddress = 0xF800;  // bits 6-0: RAM address; bit 7: auto-increment
constexpr uint32_t RegisterStep = 0x800;

constexpr uint8_t RamAddressMask = 0x7F;
constexpr uint8_t AutoIncrementBit = 0x80;
constexpr uint8_t IrqEnableBit = 0x80;
// Name-table values from $E0 up select the console's own pages (bit 0).
constexpr uint8_t FirstVramSelect = 0xE0;
constexpr int32_t ArmedOnOverflow = -1;

// One data access through $4800: the byte it reaches, then the step.
uint8_t& RamAtPort(Console& c) {
    uint8_t& cell = c.MapperState.namco.ram[c.MapperState.namco.ramAddress & RamAddressMask];
    if (c.MapperState.namco.autoIncrement) ++c.MapperState.namco.ramAddress;
    return cell;
}

// The counter as the chip sees it mid-line: the runner adds the line's
// cycles only once the line is over.
int32_t CounterNow(Console& c) { return c.MapperState.namco.irqCounter + c.CpuState.splitPoint + c.CpuState.cycles; }

void NameTable(Console& c, int slot, uint8_t v) {
    if (v < FirstVramSelect)
        SetNameTable(c, slot, c.CartridgeImage.chrPages[v % c.CartridgeImage.chrPageCount]);
    else
        SetNameTable(c, slot, NameTablePagePointer(c, (v & 1) ? UpperPage : LowerPage));
}

}  // namespace

void Namco106Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    MapperStateRecord& m = c.MapperState;
    const uint32_t reg = address & 0xF800;
    switch (reg) {
        case RamData:
            RamAtPort(c) = v;
            break;
        case IrqLow:
            m.namco.irqCounter = (m.namco.irqCounter & ~0xFF) | v;
            break;
        case IrqHigh:
            if ((v & IrqEnableBit) == 0) {
                m.namco.irqEnabled = 0;
                break;
            }
            m.namco.irqEnabled = 1;
            m.namco.irqCounter = (m.namco.irqCounter & ~0xFF00) | (v << 8);
            if (c.TraceLog.traceActive) TraceAppendFormat(c, "\nIRQ %04X\n", m.namco.irqCounter);
            m.namco.irqLine = ArmedOnOverflow;
            break;
        case 0x8000: case 0x8800: case 0x9000: case 0x9800:
        case 0xA000: case 0xA800: case 0xB000: case 0xB800:
            MapChrPage(c, static_cast<int>((reg - ChrFirst) / RegisterStep), v);
            break;
        case 0xC000: case 0xC800: case 0xD000: case 0xD800:
            NameTable(c, static_cast<int>((reg - NtFirst) / RegisterStep), v);
            break;
        case 0xE000: case 0xE800: case 0xF000:
            // The whole byte is the page; $E000-$FFFF keeps the last page.
            MapPrgPage(c, 1 + static_cast<int>((reg - PrgFirst) / RegisterStep), v);
            break;
        case RamAddress:
            m.namco.ramAddress = v & RamAddressMask;
            m.namco.autoIncrement = v & AutoIncrementBit;
            break;
        default:  // $4020-$47FF, $6000-$7FFF
            break;
    }
}

uint8_t Namco106Read(Console& c, uint32_t address) {
    switch (address) {
        case RamData:
            return RamAtPort(c);
        case IrqLow:
            return static_cast<uint8_t>(CounterNow(c));
        case IrqHigh: {
            if (!c.MapperState.namco.irqEnabled) return static_cast<uint8_t>(c.MapperState.namco.irqCounter >> 8);
            const int32_t now = CounterNow(c);
            if (c.TraceLog.traceActive) TraceAppendFormat(c, "\nfrom %04X\n", now);
            return static_cast<uint8_t>(now >> 8);
        }
        default:
            return c.LowMemory[address];
    }
}

namespace {

void Namco106PowerOn(Console& c) { c.MapperState.namco.autoIncrement = 0x80; }

// The chip answers at $4800 (RAM data), $5000 and $5800 (IRQ counter).
uint8_t Namco106BoardRead(Console& c, uint32_t address, uint8_t busValue) {
    return address == 0x4800 || address == 0x5000 || address == 0x5800 ? Namco106Read(c, address) : busValue;
}

// The chip RAM follows the sound registers in the traced frame's dump.
void DumpChipRam(Console& c) {
    for (int i = 0; i < 128; ++i) TraceAppendFormat(c, "\n%02X: %02X\n", i, c.MapperState.namco.ram[i]);
}

// The Namco counter counts up; past $FFFF it stops at $FFFF and disarms, and
// the IRQ comes at the end of a whole 114-cycle line whose overshoot is
// dropped: the carry stays as it was.
inline void NamcoCounterStep(Console& c, int32_t& carry) {
    if (c.MapperState.namco.irqEnabled) {
        c.MapperState.namco.irqCounter += LineCycles;
        if (c.MapperState.namco.irqCounter > 0xFFFF) {
            c.MapperState.namco.irqEnabled = 0;
            c.MapperState.namco.irqCounter = 0xFFFF;
            RunSplitWithIrq(c, LineCycles, LineCycles);
            return;
        }
    }
    RunPlainLine(c, carry);
}

}  // namespace

namespace frame_steps {

// A counter still armed when the shown picture ends fires there. The flag
// drops as line 0 begins and rises, alone, after line 231; the sprite-0 hit
// is cleared only after line 239.
void NamcoFrameLines(Console& c, int32_t& carry) {
    c.PpuState.splitLine = 0;
    c.PpuState.scanline = FirstVblankLine;
    NmiWithFreshCarry(c, carry);
    RunLinesTo(c, FirstVblankLine + VblankLines, [&] { NamcoCounterStep(c, carry); });  // 240-261

    const auto line = [&] {
        SpriteZeroAtLineStart(c);
        NamcoCounterStep(c, carry);
    };
    RunPictureLines(c, FlagFall::DropAtLine0, FlagRise::None, line, line, line, [&c] {
        if (c.MapperState.namco.irqEnabled) {
            Irq(c);
            c.MapperState.namco.irqEnabled = 0;
            c.MapperState.namco.irqCounter = 0;
        }
        c.PpuState.status |= StatusVblank;
    });
    c.PpuState.status &= static_cast<uint8_t>(~StatusSpriteZero);
    FrameInterruptStep(c);
}

}  // namespace frame_steps

// The carry runs on from frame to frame; the counter must be armed anew in
// every frame.
void RunNamcoFrame(Console& c) {
    c.MapperState.namco.irqEnabled = 0;
    c.MapperState.namco.irqCounter = 0;
    NamcoFrameLines(c, c.LineCarry.namco);
}

// ---------------------------------------------------------------------------
// Namco 175 and 340.

namespace {

constexpr uint8_t Namco175RamEnableBit = 0x01;  // $C000
constexpr size_t Namco175RamSize = 0x2000;
constexpr uint8_t Namco210PrgMask = 0x3F;

// While enabled the $6000 window shows the 175's RAM; otherwise the default
// RAM, which then holds open bus (each address's high byte) and keeps it.
void ShowNamco175Ram(Console& c) {
    if (c.MapperState.namco175.prgRamEnable) {
        c.PrgBankTable[0] = c.MapperState.namco175.prgRam;
        return;
    }
    c.PrgBankTable[0] = c.LowMemory + 0x6000;
    for (uint32_t page = 0x6000; page < 0x8000; page += 0x100)
        std::memset(c.LowMemory + page, static_cast<int>(page >> 8), 0x100);
}

// The registers the 175 and 340 share; true when the write was one of them.
bool Namco210Write(Console& c, uint8_t v, uint32_t address) {
    const uint32_t reg = address & 0xF800;
    if (reg >= ChrFirst && reg < NtFirst) {
        MapChrPage(c, static_cast<int>((reg - ChrFirst) / RegisterStep), v);
        return true;
    }
    if (reg == 0xE000 || reg == 0xE800 || reg == 0xF000) {
        MapPrgPage(c, 1 + static_cast<int>((reg - PrgFirst) / RegisterStep), v & Namco210PrgMask);
        return reg != 0xE000;  // $E000 carries the 340's mirroring too
    }
    return false;
}

void Namco175Write(Console& c, uint8_t v, uint32_t address) {
    if (address >= 0x6000 && address < 0x8000) {
        // The bus stored the byte in the default RAM; the RAM takes it only
        // while enabled, and the default RAM goes back to open bus.
        if (c.MapperState.namco175.prgRamEnable) c.MapperState.namco175.prgRam[address - 0x6000] = v;
        c.LowMemory[address] = static_cast<uint8_t>(address >> 8);
        return;
    }
    if (Namco210Write(c, v, address)) return;
    if ((address & 0xF800) == 0xC000) {
        const int32_t enable = (v & Namco175RamEnableBit) ? 1 : 0;
        if (enable == c.MapperState.namco175.prgRamEnable) return;
        c.MapperState.namco175.prgRamEnable = enable;
        ShowNamco175Ram(c);
    }
}

// $E000 bits 7-6: 0 one screen (lower page), 1 vertical, 2 one screen (upper page), 3 horizontal.
void Namco340Write(Console& c, uint8_t v, uint32_t address) {
    if (Namco210Write(c, v, address) || (address & 0xF800) != 0xE000) return;
    static constexpr Arrangement Mirroring[4] = {OneScreenLower, Vertical, OneScreenUpper, Horizontal};
    SetMirroring(c, Mirroring[v >> 6]);
}

// The $6000 window must be the one the enable picks.
bool Namco175StateValid(const Console& c) {
    const Namco175Registers& m = c.MapperState.namco175;
    if (!Within(m.prgRamEnable, 0, 1)) return false;
    return c.PrgBankTable[0] == (m.prgRamEnable ? m.prgRam : c.LowMemory + 0x6000);
}

}  // namespace

const BoardRecord Namco175Board = {
    .write = Namco175Write,
    .powerOn = ShowNamco175Ram,
    .runFrame = RunGenericFrame,
    .battery = {{offsetof(MapperStateRecord, namco175.prgRam), Namco175RamSize}},
    .snapshotBlocks = {{offsetof(MapperStateRecord, namco175.prgRam), Namco175RamSize}},
    .afterSnapshotLoad = ShowNamco175Ram,
    .stateValid = Namco175StateValid,
};

const BoardRecord Namco340Board = {.write = Namco340Write, .runFrame = RunGenericFrame};

const BoardRecord Namco106Board = {
    .write = Namco106Write,
    .read = Namco106BoardRead,
    .powerOn = Namco106PowerOn,
    .runFrame = RunNamcoFrame,
    .patternRomWritten = true,
    .soundFrame = RunNamco106Channels,
    .traceDump = DumpChipRam,
    .chipRam = {offsetof(MapperStateRecord, namco.ram), sizeof MapperStateRecord::namco.ram},
};
