// Register accesses of the CPU, handed to the unit that owns each address.
// Mirrors of $2000-$2007 are not decoded; unclaimed reads return the shadow
// byte kept in LowMemory, which only writes to $4020-$5FFF ever change.
#include "cpu/bus.h"

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "console/units.h"
#include "cpu/input.h"
#include "cpu/machine.h"
#include "disk/disk.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "save/state_io.h"
#include "sound/apu.h"
#include "trace/trace.h"
#include "video/ppu.h"


namespace {

// $4017: at most one of four expansion bits, in priority order; controller
// 2's serial data (bit 0) is never reported.
uint8_t ReadExpansion(Console& c) {
    if (c.InputState.pad1[PadA]) return 0x02;
    if (c.InputState.pad1[PadB]) return 0x04;
    if (c.InputState.pad2[PadA]) return 0x08;
    if (c.InputState.pad2[PadB]) return 0x10;
    return 0;
}

uint8_t ReadDiskData(Console& c, uint32_t address) {
    const uint8_t value = DiskDataRead(c);
    // Reading the disk data register is what switches the trace on.
    SetTraceActive(c, true);
    TraceAppendFormat(c, "\nfrom %04X\n", address);
    return value;
}

}  // namespace

uint8_t BusRead(Console& c, uint32_t address) {
    uint8_t result = c.LowMemory[address];
    if (address < 0x4000) {
        if (address == 0x2002 || address == 0x2007) result = PpuRegisterRead(c, address);
    } else {
        switch (address) {
            case 0x4010: result = 0; break;
            case 0x4015: result = ApuStatusRead(c); break;
            case 0x4016: result = ReadController1(c); break;
            case 0x4017: result = ReadExpansion(c); break;
            case 0x4030: result = 0; break;
            case 0x4031: result = ReadDiskData(c, address); break;
            case 0x4032: result = 0; break;
            case 0x4033: result = 0x80; break;
            default: break;
        }
        if (c.CurrentBoard->read) result = c.CurrentBoard->read(c, address, result);
    }
    return result;
}

uint32_t BusReadTraits(Console& c, uint32_t address) {
    if (address < 0x4000) {
        // The picture unit's reads keep to its own state.
        if (address == 0x2002) return BusReadLeavesCpuAlone | (PpuStatusReadIsQuiet(c) ? BusReadQuiet : 0);
        if (address == 0x2007) return BusReadLeavesCpuAlone;  // the $2007 read steps the address
        return BusReadLeavesCpuAlone | BusReadQuiet;
    }
    // $4031 reads the disk and starts the trace.
    if (address == 0x4031) return 0;
    const uint32_t alone = address < 0x4020 ? BusReadLeavesCpuAlone : 0;
    // $4016 shifts the controller on.
    const uint32_t traits = address == 0x4016 ? alone : alone | BusReadQuiet;
    // A board that answers reads vouches for them itself.
    return c.CurrentBoard->read ? traits & c.CurrentBoard->readTraits : traits;
}

void BusWrite(Console& c, uint8_t value, uint32_t address) {
    if (address >= 0x4020) {
        CartridgeWrite(c, value, address);
        return;
    }
    if (address < 0x2008) {
        PpuRegisterWrite(c, value, address);
        return;
    }
    if (address < 0x4000) return;  // register mirrors: not decoded
    IoRegisterWrite(c, value, address);
}

namespace {

// The frame's input and the port's place in its sequence.
void ClearControllerPort(Console& c) {
    c.ControllerPort = {};
    c.InputState = {};
}

void PowerOnControllerPort(Console& c) { c.ControllerPort.readIndex = 0; }

void ControllerPortState(Console& c, StateIo& io) { io.Value(c.ControllerPort.readIndex); }

bool ControllerPortValid(const Console& c) { return Within(c.ControllerPort.readIndex, 0, 7); }

}  // namespace

const UnitRecord ControllerPortUnit = {
    .name = "controller port",
    .clear = ClearControllerPort,
    .powerOn = PowerOnControllerPort,
    .state = ControllerPortState,
    .stateValid = ControllerPortValid,
};
