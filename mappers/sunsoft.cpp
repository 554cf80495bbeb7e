// Sunsoft-3 (67), Sunsoft-4 (68) and FME-7 (69). Sunsoft-3 and FME-7 share
// one 16-bit CPU-cycle down-counter, which the Sunsoft frame runner, at the
// end, clocks.
#include "cartridge/cartridge.h"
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


// Four-way mirroring value: 0 Vertical, 1 Horizontal, 2/3 one screen.
inline void FourWayMirroring(Console& c, uint8_t v) { SetMirroring(c, static_cast<Arrangement>(v & 3)); }

// 2 KB pattern bank v in the quarter `quarter` of the pattern space.
inline void Chr2k(Console& c, int quarter, uint8_t v) { MapChr(c, 2 * quarter, 2, v); }

// Sunsoft-4 registers, exact addresses.
enum : uint32_t {
    S4ChrFirst = 0x8000,  // $8000/$9000/$A000/$B000: 2 KB pattern banks
    S4NtPage0 = 0xC000,   // pattern ROM page for the first name table
    S4NtPage1 = 0xD000,   // and for the second
    S4Control = 0xE000,   // bit 0 mirroring, bit 4 name tables from pattern ROM
    S4Prg = 0xF000,       // 16 KB bank at $8000
};

// Name-table pages sit in the upper 128 KB of a 256 KB pattern ROM.
constexpr int S4NtPageBase = 0x80;

// FME-7 command/parameter pair.
enum : uint32_t {
    Fme7CommandReg = 0x8000,    // bits 0-3: parameter register selected
    Fme7ParameterReg = 0xA000,
};

// FME-7 parameter registers.
enum : int {
    Fme7ChrLast = 7,      // 0-7: 1 KB pattern page of window 0-7
    Fme7PrgRam = 8,       // $6000 window: bit 6 clear ROM page, bits 6+7 RAM
    Fme7Prg8000 = 9,      // 9-11: 8 KB page at $8000, $A000, $C000
    Fme7PrgC000 = 11,
    Fme7Mirroring = 12,   // four-way value in bits 0-1
    Fme7IrqControl = 13,  // bit 0: counting enabled
    Fme7IrqLow = 14,      // counter bits 0-7
    Fme7IrqHigh = 15,     // counter bits 8-15
};

void Sunsoft4NameTables(Console& c, uint8_t v) {
    if (!(v & 0x10)) {
        SetMirroring(c, v & 1 ? Horizontal : Vertical);
        return;
    }
    uint8_t* const page0 = c.CartridgeImage.chrPages[c.MapperState.sunsoft.ntPage0];
    uint8_t* const page1 = c.CartridgeImage.chrPages[c.MapperState.sunsoft.ntPage1];
    const bool horizontal = v & 1;
    SetNameTable(c, 0, page0);
    SetNameTable(c, 1, horizontal ? page0 : page1);
    SetNameTable(c, 2, horizontal ? page1 : page0);
    SetNameTable(c, 3, page1);
}

void Fme7Parameter(Console& c, uint8_t v) {
    const int command = c.MapperState.sunsoft.fme7Command;
    if (command <= Fme7ChrLast) {
        MapChrPage(c, command, v);
        return;
    }
    switch (command) {
        case Fme7PrgRam:
            if (!(v & 0x40))
                MapPrgPage(c, 0, v & 0x3F);
            else if (v & 0x80)
                c.PrgBankTable[0] = c.LowMemory + 0x6000;
            break;  // bit 6 set, bit 7 clear: RAM disabled, the window stays
        case Fme7Prg8000:
        case Fme7Prg8000 + 1:
        case Fme7PrgC000: MapPrgPage(c, command - Fme7Prg8000 + 1, v); break;
        case Fme7Mirroring: FourWayMirroring(c, v); break;
        case Fme7IrqControl: c.MapperState.sunsoft.irqEnabled = v & 1; break;
        case Fme7IrqLow: c.MapperState.sunsoft.irqCounter = (c.MapperState.sunsoft.irqCounter & ~0xFF) | v; break;
        case Fme7IrqHigh: c.MapperState.sunsoft.irqCounter = (c.MapperState.sunsoft.irqCounter & ~0xFF00) | (v << 8); break;
        default: break;
    }
}

}  // namespace

// Decoded by address bits 12-15 from $8000 up.
void Sunsoft3Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    if (address < 0x8000) return;
    switch ((address >> 12) & 0xF) {
        case 0x8: case 0x9: case 0xA: case 0xB: Chr2k(c, static_cast<int>((address >> 12) & 3), v); break;
        case 0xC:
            // One register written twice: high byte first, then low.
            c.MapperState.sunsoft.irqCounter = ((c.MapperState.sunsoft.irqCounter & 0xFF) << 8) | v;
            break;
        case 0xD: c.MapperState.sunsoft.irqEnabled = (v >> 4) & 1; break;
        case 0xE: FourWayMirroring(c, v); break;
        default: MapPrg(c, 1, 2, v); break;  // $F000-$FFFF: 16 KB bank at $8000
    }
}

void Sunsoft4Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    switch (address) {
        case S4ChrFirst:
        case S4ChrFirst + 0x1000:
        case S4ChrFirst + 0x2000:
        case S4ChrFirst + 0x3000: Chr2k(c, static_cast<int>((address - S4ChrFirst) >> 12), v); break;
        // The name-table windows move only on the next control write.
        case S4NtPage0: c.MapperState.sunsoft.ntPage0 = (v + S4NtPageBase) % c.CartridgeImage.chrPageCount; break;
        case S4NtPage1: c.MapperState.sunsoft.ntPage1 = (v + S4NtPageBase) % c.CartridgeImage.chrPageCount; break;
        case S4Control: Sunsoft4NameTables(c, v); break;
        case S4Prg: MapPrg(c, 1, 2, v); break;
        default: break;
    }
}

void Fme7Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    // $C000 and $E000 are the sound chip's, not decoded here.
    if (address == Fme7CommandReg)
        c.MapperState.sunsoft.fme7Command = v & 0x0F;
    else if (address == Fme7ParameterReg)
        Fme7Parameter(c, v);
}

namespace {

// Where the IRQ lands within the line, in CPU cycles.
constexpr uint32_t SunsoftIrqPoint = 80;
constexpr uint32_t SunsoftLateIrqPoint = 0;  // lines 232-239: after the first instruction

inline void SunsoftCounterStep(Console& c, int32_t& carry, uint32_t point) {
    CycleCounterStep(c, c.MapperState.sunsoft.irqCounter, c.MapperState.sunsoft.irqEnabled, carry, point);
}

}  // namespace

namespace frame_steps {

// The NMI first, then 20 double lines: 260 lines in 280 line budgets. The
// flag rises below the shown picture. When the NMI is taken its instruction
// and the old carry give way to the entry's 7.
void SunsoftFrameLines(Console& c, int32_t& carry) {
    c.PpuState.splitLine = 0;
    c.PpuState.scanline = FirstVblankLine;
    if (NmiEnabled(c)) {
        RunOneInstruction(c);
        Nmi(c);
        carry = InterruptCycles;
    }
    RunLinesTo(c, FirstVblankLine + 20, [&] {  // 240-259, double
        RunPlainLine(c, carry);
        SunsoftCounterStep(c, carry, SunsoftIrqPoint);
    });

    const auto line = [&] {
        SpriteZeroAtLineStart(c);
        SunsoftCounterStep(c, carry, SunsoftIrqPoint);
    };
    RunPictureLines(c, FlagFall::ClearAfterLine7, FlagRise::AfterLine231, line, line, [&] {
        SpriteZeroAtLineStart(c);
        SunsoftCounterStep(c, carry, SunsoftLateIrqPoint);
    });
    FrameInterruptStep(c);
}

}  // namespace frame_steps

// The carry runs on from frame to frame.
void RunSunsoftFrame(Console& c) { SunsoftFrameLines(c, c.LineCarry.sunsoft); }

const BoardRecord Sunsoft3Board = {.write = Sunsoft3Write, .runFrame = RunSunsoftFrame};
namespace {

// The pages that can serve as name tables lie in the pattern ROM.
bool Sunsoft4StateValid(const Console& c) {
    const int last = c.CartridgeImage.chrPageCount - 1;
    return Within(c.MapperState.sunsoft.ntPage0, 0, last) && Within(c.MapperState.sunsoft.ntPage1, 0, last);
}

// Sixteen parameter registers.
bool Fme7StateValid(const Console& c) { return Within(c.MapperState.sunsoft.fme7Command, 0, 15); }

}  // namespace

const BoardRecord Sunsoft4Board = {
    .write = Sunsoft4Write, .runFrame = RunGenericFrame, .patternRomWritten = true, .stateValid = Sunsoft4StateValid};
const BoardRecord Fme7Board = {.write = Fme7Write, .runFrame = RunSunsoftFrame, .stateValid = Fme7StateValid};
