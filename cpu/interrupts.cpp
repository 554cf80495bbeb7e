// Interrupt entries and the split line runs. Entries charge no cycles: the
// frame runner that raises an interrupt adds 7 to its own carry.
#include "console/machine.h"
#include "cpu/cpu.h"
#include "video/ppu.h"

namespace {

inline void Push(Console& c, uint32_t v) {
    c.LowMemory[c.CpuState.s] = static_cast<uint8_t>(v);
    c.CpuState.s = 0x100 | ((c.CpuState.s - 1) & 0xFF);
}

inline uint32_t ReadVector(Console& c, uint32_t address) {
    return CpuRead(c, address) | (CpuRead(c, address + 1) << 8);
}

void EnterInterrupt(Console& c) {
    Push(c, c.CpuState.pc >> 8);
    Push(c, c.CpuState.pc & 0xFF);
    c.CpuState.p &= ~FlagB;
    Push(c, c.CpuState.p);
}

// Runs a line of lineCycles with `event` happening at cycle `point`; an event
// that enters an interrupt is charged `entryCycles` in the carry.
template <class Event>
int32_t RunSplit(Console& c, uint32_t point, uint32_t lineCycles, int32_t entryCycles, Event event) {
    int32_t r;
    if (point < lineCycles) {
        c.CpuState.splitPoint = static_cast<int32_t>(point);
        r = RunCycles(c, static_cast<int32_t>(point));
        event();
        r += entryCycles;
        // A first part that overshoots past the line's end returns its own
        // overshoot, measured from the split point.
        if (static_cast<int64_t>(r) + point < lineCycles)
            r = RunCycles(c, static_cast<int32_t>(lineCycles - point) - r);
    } else {
        c.CpuState.splitPoint = static_cast<int32_t>(lineCycles);
        r = RunCycles(c, static_cast<int32_t>(lineCycles));
        event();
    }
    c.CpuState.splitPoint = 0;
    return r;
}

}  // namespace

void Nmi(Console& c) {
    EnterInterrupt(c);
    // I is left alone: an IRQ can interrupt an NMI handler.
    c.CpuState.p &= ~FlagD;
    c.CpuState.pc = ReadVector(c, 0xFFFA);
}

void Irq(Console& c) {
    if (c.CpuState.p & FlagI) {
        ++c.CpuState.pendingIrq;  // taken later by CLI or RTI
        return;
    }
    EnterInterrupt(c);
    c.CpuState.p = (c.CpuState.p | FlagI) & ~FlagD;
    c.CpuState.pc = ReadVector(c, 0xFFFE);
}

void Reset(Console& c) { c.CpuState.pc = ReadVector(c, 0xFFFC); }

int32_t RunSplitWithIrq(Console& c, uint32_t point, uint32_t lineCycles) {
    return RunSplit(c, point, lineCycles, 7, [&c] { Irq(c); });
}

int32_t RunSplitWithSpriteZeroHit(Console& c, uint8_t* status, uint32_t point, uint32_t lineCycles) {
    return RunSplit(c, point, lineCycles, 0, [status] { *status |= StatusSpriteZero; });
}
