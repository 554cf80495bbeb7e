// The register dispatch by mapper number, the table of known boards and the
// power-on bank layout.
#include "mappers/mapper.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "cartridge/cartridge.h"
#include "cpu/machine.h"
#include "mappers/boards.h"
#include "trace/trace.h"
#include "video/ppu.h"

MapperStateRecord MapperState;

namespace {

struct Board {
    int mapper;
    MapperHandler handler;  // null: no registers, writes are only traced
};

// The boards this emulator knows. Mapper 0 and 79 have no registers.
constexpr Board Boards[] = {
    {0, nullptr},
    {1, Mmc1Write},
    {2, UnromWrite},
    {3, CnromWrite},
    {4, Mmc3Write},
    {5, Mmc5Write},
    {6, Ffe4Write},
    {7, AoromWrite},
    {8, Ffe3Write},
    {9, Mmc2Write},
    {10, Mmc4Write},
    {11, ColorDreamsWrite},
    {15, Multicart15Write},
    {16, BandaiWrite},
    {17, Ffe8Write},
    {18, JalecoSs88006Write},
    {19, Namco106Write},
    {21, Vrc4Write},
    {22, Vrc2aWrite},
    {23, Vrc2bWrite},
    {24, Vrc6Write},
    {25, Vrc4Write},
    {26, Vrc6Write},
    {32, IremG101Write},
    {33, TaitoTc0190Write},
    {34, BnromWrite},
    {65, IremH3001Write},
    {66, GnromWrite},
    {67, Sunsoft3Write},
    {68, Sunsoft4Write},
    {69, Fme7Write},
    {70, Mapper70Write},
    {72, JalecoJf17Write},
    {73, Vrc3Write},
    {75, Vrc1Write},
    {77, Mapper77Write},
    {78, Mapper78Write},
    {79, nullptr},
    {80, TaitoX1005Write},
    {82, TaitoX1017Write},
    {85, Vrc7Write},
    {86, JalecoJf13Write},
    {87, Mapper87Write},
    {88, Sunsoft2Write},
    {89, Sunsoft2Write},
    {90, Mapper90Write},
    {91, Mapper91Write},
    {92, JalecoJf19Write},
    {93, Mapper93Write},
};

struct BoardTable {
    std::array<MapperHandler, 256> handler{};
    std::array<bool, 256> supported{};
};

constexpr BoardTable BuildBoardTable() {
    BoardTable t;
    for (const Board& b : Boards) {
        t.handler[b.mapper] = b.handler;
        t.supported[b.mapper] = true;
    }
    return t;
}

constexpr BoardTable KnownBoards = BuildBoardTable();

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

MapperHandler HandlerForMapper(int mapper) {
    return mapper >= 0 && mapper < 256 ? KnownBoards.handler[mapper] : nullptr;
}

bool MapperSupported(int mapper) { return mapper >= 0 && mapper < 256 && KnownBoards.supported[mapper]; }

void TraceBoardWrite(uint8_t value, uint32_t address) {
    if (TraceLog.traceActive) TraceAppendFormat("\n%02X to %04X\n", value, address);
}

void MapperWrite(uint8_t value, uint32_t address) {
    if (TraceLog.traceActive)
        TraceAppendFormat("\n%02X %04X: %02X to %04X\n", BankTag(), CpuState.pc & 0xFFFF, value, address);
    if (const MapperHandler handler = HandlerForMapper(MapperNumber)) handler(value, address);
}

void MapperPowerOn() {
    ClearMapperState();
    DefaultLayout();
    const int last = CartridgeImage.prgPageCount - 1;
    switch (MapperNumber) {
        case 1:
            // The last 16 KB of the first 256 KB.
            if (CartridgeImage.prg16kCount >= 16) {
                MapPrgPage(3, 30);
                MapPrgPage(4, 31);
            }
            Mmc1PowerOn();
            break;
        case 5:
            MapperState.mmc5.prgMode = 3;
            MapperState.mmc5.chrMode = 3;
            for (int i = 0; i < 4; ++i) MapperState.mmc5.bgBanks[i] = CartridgeImage.chrPages[i];
            PrgBankTable[0] = MapperState.mmc5.prgRam[0];
            break;
        case 6: case 8: case 15: case 34: case 66: case 86:
            MapPrg(1, 4, 0);
            break;
        case 7:
            MapPrg(1, 4, 0);
            SetMirroring(OneScreenLower);
            break;
        case 9:
            MapPrgPage(1, 0);
            MapPrgPage(2, last - 2);
            MapPrgPage(3, last - 1);
            MapPrgPage(4, last);
            break;
        case 10:
            MapPrgPage(1, last - 2);
            MapPrgPage(2, last - 2);
            MapPrgPage(3, last - 1);
            MapPrgPage(4, last);
            break;
        case 19:
            MapperState.namco.autoIncrement = 0x80;
            break;
        case 73:
            // Pages 16 and 17 wrap on images smaller than 144 KB.
            MapPrgPage(1, 16);
            MapPrgPage(2, 17);
            break;
        case 77:
            MapPrg(1, 4, 0);
            // Windows 0-1 on ROM pages 0-1; 2-7 on 6 KB of the board's pattern RAM.
            for (int w = 2; w < 8; ++w) ChrBankTable[w] = PpuState.videoMemory + 0x400 * w;
            SetMirroring(FourScreen);
            break;
        default:
            break;
    }
}

void MapperConsoleReset() {
    if (MapperNumber == 1) Mmc1ConsoleReset();
}
