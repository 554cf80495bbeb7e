// The register dispatch to the current board and the power-on bank layout.
#include "mappers/mapper.h"

#include <cstdint>
#include <cstring>

#include "cartridge/blocks.h"
#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "console/units.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "save/state_io.h"
#include "trace/trace.h"
#include "video/ppu.h"


namespace {

// Trace numbers of the blocks the CPU can run from, taken from the image's
// own layout so that a trace does not depend on where memory was allocated:
// program ROM pages count from 0; the four 8 KB parts of LowMemory are -4 to
// -1 (so CPU $6000 there is -1), the MMC5's two RAM blocks -6 and -5.
constexpr int32_t LowMemoryBlock = -4;
constexpr int32_t Mmc5RamBlock = -6;
constexpr int32_t OtherBlock = -8;
constexpr size_t BlockSize = 0x2000;

int32_t BlockNumber(Console& c, const uint8_t* block) {
    if (const int32_t unit = UnitInBlock(block, c.LowMemory, LowMemorySize / BlockSize, BlockSize); unit >= 0)
        return LowMemoryBlock + unit;
    for (int32_t i = 0; i < 2; ++i)
        if (block == c.MapperState.mmc5.prgRam[i]) return Mmc5RamBlock + i;
    if (const int32_t page = UnitInBlock(block, c.CartridgeImage.prgRom, ProgramBlockPages(c), BlockSize); page >= 0)
        return page;
    return OtherBlock;
}

// Identifies the 8 KB block the current instruction is fetched from,
// relative to the block behind the $6000 window, truncated to 8 bits.
uint8_t BankTag(Console& c) {
    const uint32_t pc = c.CpuState.pc;
    const uint8_t* block = pc >= 0x6000 ? MappedPrgPage(c, static_cast<int>((pc >> 13) - 3)) : c.LowMemory;
    return static_cast<uint8_t>(BlockNumber(c, block) - BlockNumber(c, c.PrgBankTable[0]));
}

void DefaultLayout(Console& c) {
    c.PrgBankTable[0] = c.LowMemory + 0x6000;
    if (c.CartridgeImage.prg16kCount == 1) {
        // The 16 KB appear twice.
        MapPrgPage(c, 1, 0);
        MapPrgPage(c, 2, 1);
        MapPrgPage(c, 3, 0);
        MapPrgPage(c, 4, 1);
    } else {
        MapPrgPage(c, 1, 0);
        MapPrgPage(c, 2, 1);
        MapPrgPage(c, 3, c.CartridgeImage.prgPageCount - 2);
        MapPrgPage(c, 4, c.CartridgeImage.prgPageCount - 1);
    }
    MapChr(c, 0, 8, 0);
    if (c.CartridgeImage.fourScreen)
        SetMirroring(c, OneScreenLower);
    else
        SetMirroring(c, c.CartridgeImage.verticalMirroring ? Vertical : Horizontal);
}

void ClearMapperState(Console& c) {
    std::memset(&c.MapperState, 0, sizeof c.MapperState);
    c.MapperState.vrc.vblankIrqLines = 20;
    c.MapperState.taito.mirrorViaPrg = 1;
    for (int i = 0; i < 8; ++i) c.MapperState.taito.chrShadow[i] = i;
}

}  // namespace

void TraceBoardWrite(Console& c, uint8_t value, uint32_t address) {
    if (c.TraceLog.traceActive) TraceAppendFormat(c, "\n%02X to %04X\n", value, address);
}

void TraceMapperWrite(Console& c, uint8_t value, uint32_t address) {
    TraceAppendFormat(c, "\n%02X %04X: %02X to %04X\n", BankTag(c), c.CpuState.pc & 0xFFFF, value, address);
}

void MapperPowerOn(Console& c) {
    SelectBoard(c, c.MapperNumber);
    ClearMapperState(c);
    DefaultLayout(c);
    if (c.CurrentBoard->powerOn) c.CurrentBoard->powerOn(c);
}

void MapperConsoleReset(Console& c) {
    if (c.CurrentBoard->consoleReset) c.CurrentBoard->consoleReset(c);
}

namespace {

void ClearBoard(Console& c) {
    SelectBoard(c, 0);
    std::memset(&c.MapperState, 0, sizeof c.MapperState);
}

// The console's reset: the board's own, and the scanline counter disarmed.
void ResetBoard(Console& c) {
    MapperConsoleReset(c);
    c.MapperState.lineIrqEnabled = 0;
}

// Every board register is a plain number; the MMC5's background pages travel
// as windows.
void BoardState(Console& c, StateIo& io) {
    MapperStateRecord registers = c.MapperState;
    for (uint8_t*& page : registers.mmc5.bgBanks) page = nullptr;
    io.Raw(&registers, sizeof registers);
    if (io.Loading()) {
        for (int i = 0; i < 4; ++i) registers.mmc5.bgBanks[i] = c.MapperState.mmc5.bgBanks[i];
        c.MapperState = registers;
    }
    for (uint8_t*& page : c.MapperState.mmc5.bgBanks) io.Window(c, page, 0x400);
}

// Groups of registers that are all 32-bit numbers.
template <class Group>
bool NumbersInBound(const Group& group) {
    static_assert(sizeof(Group) % sizeof(int32_t) == 0);
    int32_t words[sizeof(Group) / sizeof(int32_t)];
    std::memcpy(words, &group, sizeof group);
    for (int32_t w : words)
        if (!Within(w, -RegisterBound, RegisterBound)) return false;
    return true;
}

bool BoardStateValid(const Console& c) {
    const MapperStateRecord& m = c.MapperState;
    for (int32_t v : {m.lineIrqCounter, m.lineIrqEnabled, m.mmc1.bank32k, m.mmc1.bankMode1, m.mmc1.bankMode3,
                      m.mmc5.prgMode, m.mmc5.chrMode, m.mmc5.ramProtect1, m.mmc5.ramProtect2, m.mmc5.exRamMode,
                      m.mmc5.ramSelect, m.mmc5.irqLine, m.mmc5.irqEnabled, m.mmc5.multiplicand, m.mmc5.multiplier,
                      m.namco.autoIncrement, m.namco.irqCounter, m.namco.irqEnabled, m.namco.irqLine})
        if (!Within(v, -RegisterBound, RegisterBound)) return false;
    if (!NumbersInBound(m.mmc3) || !NumbersInBound(m.latches) || !NumbersInBound(m.vrc) || !NumbersInBound(m.bandai) ||
        !NumbersInBound(m.jaleco) || !NumbersInBound(m.sunsoft) || !NumbersInBound(m.irem) || !NumbersInBound(m.taito) ||
        !NumbersInBound(m.homebrew) || !NumbersInBound(m.latchBoards))
        return false;
    return !c.CurrentBoard->stateValid || c.CurrentBoard->stateValid(c);
}

}  // namespace

const UnitRecord BoardUnit = {
    .name = "board",
    .clear = ClearBoard,
    .reset = ResetBoard,
    .state = BoardState,
    .stateValid = BoardStateValid,
};
