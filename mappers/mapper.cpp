// The register dispatch to the current board and the power-on bank layout.
#include "mappers/mapper.h"

#include <cstdint>
#include <cstring>

#include "cartridge/cartridge.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "trace/trace.h"
#include "video/ppu.h"

MapperStateRecord MapperState;

namespace {

// Identifies the 8 KB block the current instruction is fetched from, relative
// to the block behind the $6000 window, in 8 KB units, truncated to 8 bits.
uint8_t BankTag() {
    const uint32_t pc = CpuState.pc;
    const uint8_t* block = pc >= 0x6000 ? PrgBankTable[(pc >> 13) - 3] : LowMemory;
    const intptr_t distance = reinterpret_cast<intptr_t>(block) - reinterpret_cast<intptr_t>(PrgBankTable[0]);
    return static_cast<uint8_t>(distance / 0x2000);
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
