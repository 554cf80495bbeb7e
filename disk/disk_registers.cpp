// The adapter's registers: the timer enable at $4023 and $4025, the data
// port at $4031, and the RAM adapter's memory at $6000-$FFFF.
#include "disk/disk.h"

#include <cstring>

#include "console/machine.h"
#include "console/units.h"
#include "cpu/machine.h"
#include "mappers/boards.h"
#include "save/state_io.h"
#include "trace/trace.h"

namespace {

constexpr uint32_t TimerControl = 0x4023;
constexpr uint32_t DiskControl = 0x4025;
constexpr uint8_t TimerControlEnable = 0x80;
constexpr uint8_t DiskControlEnable = 0x20;
constexpr uint32_t RamStart = 0x6000;

}  // namespace

uint8_t DiskDataRead(Console& c) {
    if (!c.DiskState.sideLoaded || c.DiskState.diskPosition >= DiskSideSize) return 0;
    return c.DiskState.diskSideA[c.DiskState.diskPosition];
}

void DiskRegisterWrite(Console& c, uint8_t value, uint32_t address) {
    if (c.TraceLog.traceActive) TraceAppendFormat(c, "\n%02X to %04X\n", value, address);
    if (address >= RamStart) {
        // All of $6000-$FFFF is RAM, the BIOS area included.
        c.PrgBankTable[(address >> 13) - 3][address & 0x1FFF] = value;
        return;
    }
    // Both registers switch the one timer enable: the later write wins.
    if (address == TimerControl)
        c.DiskState.diskIrqEnabled = value & TimerControlEnable;
    else if (address == DiskControl)
        c.DiskState.diskIrqEnabled = value & DiskControlEnable;
}

// The adapter takes every write at $4020-$FFFF itself (nothing reaches the
// shadow bytes or the board dispatcher), and its RAM serves as pattern memory.
const BoardRecord DiskSystemBoard = {
    .cartridgeWrite = DiskRegisterWrite,
    .powerOn = ResetDiskState,  // an iNES image on mapper 20 has no disk side
    .runFrame = RunDiskFrame,
    .patternRamWithRom = true,
};

namespace {

void ClearDisk(Console& c) { std::memset(&c.DiskState, 0, sizeof c.DiskState); }

// The adapter's counters; the sides themselves are files, and whether one is
// loaded comes from the image.
void DiskState(Console& c, StateIo& io) {
    DiskStateRecord& d = c.DiskState;
    io.Value(d.diskPosition), io.Value(d.diskIrqEnabled), io.Value(d.diskLineCount), io.Value(d.diskLineCarry);
    bool sideLoaded = d.sideLoaded;
    io.Flag(sideLoaded);
    if (io.Loading() && sideLoaded != d.sideLoaded) io.ok = false;
}

bool DiskStateValid(const Console& c) {
    const DiskStateRecord& d = c.DiskState;
    return Within(d.diskLineCount, 0, CountBound) && Within(d.diskIrqEnabled, -RegisterBound, RegisterBound) &&
           Within(d.diskLineCarry, -1024, 1024);
}

}  // namespace

const UnitRecord DiskUnit = {
    .name = "disk system",
    .clear = ClearDisk,
    .state = DiskState,
    .stateValid = DiskStateValid,
};
