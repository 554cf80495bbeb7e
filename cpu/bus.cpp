// Register accesses of the CPU, handed to the unit that owns each address.
// Mirrors of $2000-$2007 are not decoded; unclaimed reads return the shadow
// byte kept in LowMemory, which only writes to $4020-$5FFF ever change.
#include "cpu/bus.h"

#include "cartridge/cartridge.h"
#include "cpu/input.h"
#include "cpu/machine.h"
#include "disk/disk.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "sound/apu.h"
#include "trace/trace.h"
#include "video/ppu.h"

ControllerPortRecord ControllerPort;

namespace {

// $4017: at most one of four expansion bits, in priority order; controller
// 2's serial data (bit 0) is never reported.
uint8_t ReadExpansion() {
    if (InputState.pad1[PadA]) return 0x02;
    if (InputState.pad1[PadB]) return 0x04;
    if (InputState.pad2[PadA]) return 0x08;
    if (InputState.pad2[PadB]) return 0x10;
    return 0;
}

uint8_t ReadDiskData(uint32_t address) {
    const uint8_t value = DiskDataRead();
    // Reading the disk data register is what switches the trace on.
    TraceLog.traceActive = true;
    TraceAppendFormat("\nfrom %04X\n", address);
    return value;
}

}  // namespace

uint8_t BusRead(uint32_t address) {
    uint8_t result = LowMemory[address];
    if (address < 0x4000) {
        if (address == 0x2002 || address == 0x2007) result = PpuRegisterRead(address);
    } else {
        switch (address) {
            case 0x4010: result = 0; break;
            case 0x4015: result = ApuStatusRead(); break;
            case 0x4016: result = ReadController1(); break;
            case 0x4017: result = ReadExpansion(); break;
            case 0x4030: result = 0; break;
            case 0x4031: result = ReadDiskData(address); break;
            case 0x4032: result = 0; break;
            case 0x4033: result = 0x80; break;
            default: break;
        }
        if (CurrentBoard->read) result = CurrentBoard->read(address, result);
    }
    return result;
}

uint32_t BusReadTraits(uint32_t address) {
    if (address < 0x4000) {
        // The picture unit's reads keep to its own state.
        if (address == 0x2002) return BusReadLeavesCpuAlone | (PpuStatusReadIsQuiet() ? BusReadQuiet : 0);
        if (address == 0x2007) return BusReadLeavesCpuAlone;  // the $2007 read steps the address
        return BusReadLeavesCpuAlone | BusReadQuiet;
    }
    // $4031 reads the disk and starts the trace.
    if (address == 0x4031) return 0;
    const uint32_t alone = address < 0x4020 ? BusReadLeavesCpuAlone : 0;
    // $4016 shifts the controller on.
    const uint32_t traits = address == 0x4016 ? alone : alone | BusReadQuiet;
    // A board that answers reads vouches for them itself.
    return CurrentBoard->read ? traits & CurrentBoard->readTraits : traits;
}

void BusWrite(uint8_t value, uint32_t address) {
    if (address >= 0x4020) {
        if (CurrentBoard->cartridgeWrite) {
            CurrentBoard->cartridgeWrite(value, address);
            return;
        }
        // $6000-$7FFF always lands in the default program RAM, whatever
        // the $6000 window shows.
        if (address < 0x8000) LowMemory[address] = value;
        MapperWrite(value, address);
        return;
    }
    if (address < 0x2008) {
        PpuRegisterWrite(value, address);
        return;
    }
    if (address < 0x4000) return;  // register mirrors: not decoded
    switch (address) {
        case 0x4014: SpriteDma(value); break;
        case 0x4016:
            // Strobe: only a write with bit 0 clear restarts the sequence.
            if ((value & 1) == 0) ControllerPort.readIndex = 0;
            break;
        case 0x4015:
        case 0x4017: ApuWrite(value, address); break;
        default:
            if (address <= 0x4013) ApuWrite(value, address);
            break;  // $4018-$401F: ignored
    }
}
