// The register dispatch to the current board and the power-on bank layout.
#include "mappers/mapper.h"

#include <cstdint>
#include <cstring>

#include "cartridge/blocks.h"
#include "cartridge/cartridge.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "trace/trace.h"
#include "video/ppu.h"

MapperStateRecord MapperState;

namespace {

// Trace numbers of the blocks the CPU can run from, taken from the image's
// own layout so that a trace does not depend on where memory was allocated:
// program ROM pages count from 0; the four 8 KB parts of LowMemory are -4 to
// -1 (so CPU $6000 there is -1), the MMC5's two RAM blocks -6 and -5.
constexpr int32_t LowMemoryBlock = -4;
constexpr int32_t Mmc5RamBlock = -6;
constexpr int32_t OtherBlock = -8;
constexpr size_t BlockSize = 0x2000;

int32_t BlockNumber(const uint8_t* block) {
    if (const int32_t unit = UnitInBlock(block, LowMemory, LowMemorySize / BlockSize, BlockSize); unit >= 0)
        return LowMemoryBlock + unit;
    for (int32_t i = 0; i < 2; ++i)
        if (block == MapperState.mmc5.prgRam[i]) return Mmc5RamBlock + i;
    if (const int32_t page = UnitInBlock(block, CartridgeImage.prgRom, ProgramBlockPages(), BlockSize); page >= 0)
        return page;
    return OtherBlock;
}

// Identifies the 8 KB block the current instruction is fetched from,
// relative to the block behind the $6000 window, truncated to 8 bits.
uint8_t BankTag() {
    const uint32_t pc = CpuState.pc;
    const uint8_t* block = pc >= 0x6000 ? PrgBankTable[(pc >> 13) - 3] : LowMemory;
    return static_cast<uint8_t>(BlockNumber(block) - BlockNumber(PrgBankTable[0]));
}

void DefaultLayout() {
    PrgBankTable[0] = LowMemory + 0x6000;
    if (CartridgeImage.prg16kCount == 1) {
        // The 16 KB appear twice.
        MapPrgPage(1, 0);
        MapPrgPage(2, 1);
        MapPrgPage(3, 0);
        MapPrgPage(4, 1);
    } else {
        MapPrgPage(1, 0);
        MapPrgPage(2, 1);
        MapPrgPage(3, CartridgeImage.prgPageCount - 2);
        MapPrgPage(4, CartridgeImage.prgPageCount - 1);
    }
    MapChr(0, 8, 0);
    if (CartridgeImage.fourScreen)
        SetMirroring(OneScreenLower);
    else
        SetMirroring(CartridgeImage.verticalMirroring ? Vertical : Horizontal);
}

void ClearMapperState() {
    std::memset(&MapperState, 0, sizeof MapperState);
    MapperState.vrc.vblankIrqLines = 20;
    MapperState.taito.mirrorViaPrg = 1;
    for (int i = 0; i < 8; ++i) MapperState.taito.chrShadow[i] = i;
}

}  // namespace

void TraceBoardWrite(uint8_t value, uint32_t address) {
    if (TraceLog.traceActive) TraceAppendFormat("\n%02X to %04X\n", value, address);
}

void MapperWrite(uint8_t value, uint32_t address) {
    if (TraceLog.traceActive)
        TraceAppendFormat("\n%02X %04X: %02X to %04X\n", BankTag(), CpuState.pc & 0xFFFF, value, address);
    if (const MapperHandler handler = CurrentBoard->write) handler(value, address);
}

void MapperPowerOn() {
    SelectBoard(MapperNumber);
    ClearMapperState();
    DefaultLayout();
    if (CurrentBoard->powerOn) CurrentBoard->powerOn();
}

void MapperConsoleReset() {
    if (CurrentBoard->consoleReset) CurrentBoard->consoleReset();
}
