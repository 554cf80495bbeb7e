// MMC5 (mapper 5): four program and four pattern banking modes, a second
// set of four background pattern pages, per-slot name tables, 16 KB of
// program RAM in two blocks, a scanline-compare IRQ and an 8 x 8 multiplier.
// The extended RAM at $5C00-$5FFF is the bus's own shadow of those writes.
// The MMC5 frame runner, at the end, makes the line compare.
#include <cstddef>

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "cpu/cpu.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "trace/trace.h"
#include "video/frame.h"
#include "video/frame_steps.h"
#include "video/ppu.h"

using namespace frame_steps;

namespace {

// Registers.
enum : uint32_t {
    PrgModeReg = 0x5100,        // program banking mode, bits 0-1
    ChrModeReg = 0x5101,        // pattern banking mode, bits 0-1
    PrgRamProtect1 = 0x5102,    // bit 1: RAM write enable, first half of the key
    PrgRamProtect2 = 0x5103,    // bit 0: RAM write enable, second half of the key
    ExRamModeReg = 0x5104,      // extended RAM use, read by the background pass
    NameTableMapping = 0x5105,  // two bits per name-table slot
    PrgRamBank = 0x5113,        // bit 2: RAM block behind $6000
    PrgBank0 = 0x5114,          // $8000 (mode 3)
    PrgBank1 = 0x5115,          // $A000, or $8000-$BFFF
    PrgBank2 = 0x5116,          // $C000
    PrgBank3 = 0x5117,          // $E000, $C000-$FFFF or $8000-$FFFF
    ChrBankA0 = 0x5120,         // sprite / "A" set, 1 KB slot 0
    ChrBankA7 = 0x5127,         // sprite / "A" set, 1 KB slot 7
    ChrBankB0 = 0x5128,         // background / "B" set, slot 0
    ChrBankB3 = 0x512B,         // background / "B" set, slot 3
    IrqScanline = 0x5203,       // target line of the compare
    IrqStatus = 0x5204,         // write: bit 7 enable; read: bit 6 in frame
    MultiplyA = 0x5205,         // write: multiplicand; read: product low
    MultiplyB = 0x5206,         // write: multiplier; read: product high
};

constexpr int32_t RamWriteEnable1 = 0x02;  // $5102 bit 1
constexpr int32_t RamWriteEnable2 = 0x01;  // $5103 bit 0
constexpr uint8_t IrqEnableBit = 0x80;     // $5204 bit 7
constexpr uint8_t InFrameBit = 0x40;       // $5204 read: picture lines 1-239
constexpr int LastCompareLine = 239;

void ProgramBank(Console& c, uint32_t address, uint8_t v) {
    switch (c.MapperState.mmc5.prgMode & 3) {
        case 0:
            if (address == PrgBank3) MapPrg(c, 1, 4, v >> 2);
            break;
        case 1:
        case 2:
            if (address == PrgBank1) MapPrg(c, 1, 2, v >> 1);
            else if (address == PrgBank2 && (c.MapperState.mmc5.prgMode & 3) == 2) MapPrgPage(c, 3, v);
            else if (address == PrgBank3) MapPrg(c, 3, 2, v >> 1);
            break;
        default:
            // One 8 KB page per register: $5114-$5117 for $8000-$E000.
            MapPrgPage(c, 1 + static_cast<int>(address - PrgBank0), v);
            break;
    }
}

// The "A" set: the pattern windows the sprites (and 8x8 backgrounds) use.
void SpriteBank(Console& c, uint32_t address, uint8_t v) {
    const int slot = static_cast<int>(address - ChrBankA0);
    switch (c.MapperState.mmc5.chrMode & 3) {
        case 0:
            if (slot == 7) MapChr(c, 0, 8, v);
            break;
        case 1:
            if (slot == 3 || slot == 7) MapChr(c, slot - 3, 4, v);
            break;
        case 2:
            if (slot & 1) MapChr(c, slot - 1, 2, v);
            break;
        default:
            MapChrPage(c, slot, v);
            break;
    }
}

void SetBackgroundPage(Console& c, int entry, int page) {
    c.MapperState.mmc5.bgBanks[entry] = c.CartridgeImage.chrPages[page % c.CartridgeImage.chrPageCount];
}

// The "B" set: four 1 KB pages the background of 8x16-sprite frames uses.
void BackgroundBank(Console& c, uint32_t address, uint8_t v) {
    const int slot = static_cast<int>(address - ChrBankB0);
    switch (c.MapperState.mmc5.chrMode & 3) {
        case 0:
        case 1:
            if (slot == 3)
                for (int i = 0; i < 4; ++i) SetBackgroundPage(c, i, 4 * v + i);
            break;
        case 2:
            if (slot & 1)
                for (int i = 0; i < 2; ++i) SetBackgroundPage(c, slot - 1 + i, 2 * v + i);
            break;
        default:
            SetBackgroundPage(c, slot, v);
            break;
    }
}

// Each slot's two bits pick one of the four pages of video memory.
void NameTables(Console& c, uint8_t v) {
    for (int slot = 0; slot < 4; ++slot)
        SetNameTable(c, slot, NameTablePagePointer(c, static_cast<NameTablePage>((v >> (2 * slot)) & 3)));
}

}  // namespace

void Mmc5Write(Console& c, uint8_t value, uint32_t address) {
    TraceBoardWrite(c, value, address);
    MapperStateRecord& m = c.MapperState;
    if (address >= PrgBank0 && address <= PrgBank3) {
        ProgramBank(c, address, value);
    } else if (address >= ChrBankA0 && address <= ChrBankA7) {
        SpriteBank(c, address, value);
    } else if (address >= ChrBankB0 && address <= ChrBankB3) {
        BackgroundBank(c, address, value);
    } else {
        switch (address) {
            case PrgModeReg: m.mmc5.prgMode = value; break;
            case ChrModeReg: m.mmc5.chrMode = value; break;
            case PrgRamProtect1: m.mmc5.ramProtect1 = value; break;
            case PrgRamProtect2: m.mmc5.ramProtect2 = value; break;
            case ExRamModeReg: m.mmc5.exRamMode = value; break;
            case NameTableMapping: NameTables(c, value); break;
            case PrgRamBank:
                m.mmc5.ramSelect = (value >> 2) & 1;
                c.PrgBankTable[0] = m.mmc5.prgRam[m.mmc5.ramSelect];
                break;
            case IrqScanline:
                m.mmc5.irqLine = value;
                m.mmc5.irqEnabled = value >= 1 && value <= LastCompareLine;
                // A target equal to the line being run fires at once.
                if (m.mmc5.irqEnabled && c.PpuState.scanline == value) Irq(c);
                break;
            case IrqStatus: m.mmc5.irqEnabled = (value & IrqEnableBit) ? 1 : 0; break;
            case MultiplyA: m.mmc5.multiplicand = value; break;
            case MultiplyB: m.mmc5.multiplier = value; break;
            default: break;
        }
    }
    // The bus has already stored the byte in the default RAM, which this
    // board never shows; the selected block takes it only while unprotected.
    if (address >= 0x6000 && address < 0x8000 && (m.mmc5.ramProtect1 & RamWriteEnable1) &&
        (m.mmc5.ramProtect2 & RamWriteEnable2))
        c.PrgBankTable[0][address - 0x6000] = value;
}

void Mmc5PowerOn(Console& c) {
    c.MapperState.mmc5.prgMode = 3;
    c.MapperState.mmc5.chrMode = 3;
    // A NES 2.0 pattern ROM may hold fewer than four pages.
    for (int i = 0; i < 4; ++i) c.MapperState.mmc5.bgBanks[i] = c.CartridgeImage.chrPages[i % c.CartridgeImage.chrPageCount];
    c.PrgBankTable[0] = c.MapperState.mmc5.prgRam[0];
}

uint8_t Mmc5Read(Console& c, uint32_t address) {
    // Extended RAM and the registers without a read side return the last byte written.
    uint8_t result = c.LowMemory[address];
    if (c.TraceLog.traceActive) TraceAppendFormat(c, "\nfrom %04X\n", address);
    const uint32_t product = static_cast<uint32_t>(c.MapperState.mmc5.multiplier) *
                             static_cast<uint32_t>(c.MapperState.mmc5.multiplicand);
    switch (address) {
        case IrqStatus:
            result = c.PpuState.scanline >= 1 && c.PpuState.scanline <= LastCompareLine ? InFrameBit : 0;
            break;
        case MultiplyA: result = static_cast<uint8_t>(product); break;
        case MultiplyB: result = static_cast<uint8_t>(product >> 8); break;
        default: break;
    }
    return result;
}

namespace {

// The registers and extended RAM answer at $5000-$5FFF.
uint8_t Mmc5BoardRead(Console& c, uint32_t address, uint8_t busValue) {
    return address >= 0x5000 ? Mmc5Read(c, address) : busValue;
}

// The $6000 window shows the RAM block a loaded snapshot selected.
void ShowSelectedRam(Console& c) { c.PrgBankTable[0] = c.MapperState.mmc5.prgRam[c.MapperState.mmc5.ramSelect & 1]; }

// The MMC5 compares the picture line with its target; the enable stays set
// when the IRQ fires, and no entry cycles are charged.
inline void Mmc5CompareStep(Console& c, int32_t& carry) {
    if (c.MapperState.mmc5.irqEnabled && c.PpuState.scanline == c.MapperState.mmc5.irqLine) Irq(c);
    RunPlainLine(c, carry);
}

}  // namespace

namespace frame_steps {

// The NMI comes first, at line 240, and the flag only rises below the shown
// picture (it is up from line 232 to line 7).
void Mmc5FrameLines(Console& c, int32_t& carry) {
    c.PpuState.splitLine = 0;
    c.PpuState.scanline = FirstVblankLine;
    NmiWithFreshCarry(c, carry);
    RunPlainLines(c, carry, VblankLines);  // 240-261, not compared

    const auto line = [&] {
        SpriteZeroAtLineStart(c);
        Mmc5CompareStep(c, carry);
    };
    RunPictureLines(c, FlagFall::DropAfterLine7, FlagRise::AfterLine231, line, line, line);
    FrameInterruptStep(c);
}

}  // namespace frame_steps

// The carry runs on from frame to frame; the line compare must be armed anew
// in every frame.
void RunMmc5Frame(Console& c) {
    c.MapperState.mmc5.irqEnabled = 0;
    Mmc5FrameLines(c, c.LineCarry.mmc5);
}

const BoardRecord Mmc5Board = {
    .write = Mmc5Write,
    .read = Mmc5BoardRead,
    // The product, the in-frame flag and extended RAM: plain reads that
    // move nothing; the in-frame flag changes only between lines.
    .readTraits = BusReadQuiet | BusReadLeavesCpuAlone,
    .powerOn = Mmc5PowerOn,
    .runFrame = RunMmc5Frame,
    .tallSpriteBackgroundPages = offsetof(MapperStateRecord, mmc5.bgBanks),
    .extendedTileMode = offsetof(MapperStateRecord, mmc5.exRamMode),
    .tileRowSplit = true,
    .battery = {{offsetof(MapperStateRecord, mmc5.prgRam[0]), Mmc5PrgRamSize}, {offsetof(MapperStateRecord, mmc5.prgRam[1]), Mmc5PrgRamSize}},
    .snapshotBlocks = {{offsetof(MapperStateRecord, mmc5.prgRam[0]), Mmc5PrgRamSize}, {offsetof(MapperStateRecord, mmc5.prgRam[1]), Mmc5PrgRamSize}},
    .snapshotSelect = offsetof(MapperStateRecord, mmc5.ramSelect),
    .afterSnapshotLoad = ShowSelectedRam,
    .stateValid = [](const Console& c) { return c.MapperState.mmc5.ramSelect == 0 || c.MapperState.mmc5.ramSelect == 1; },
};
