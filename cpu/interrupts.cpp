// Interrupt entries and the split line runs. Entries charge no cycles: the
// frame runner that raises an interrupt adds 7 to its own carry.
#include "cpu/cpu.h"
#include "video/ppu.h"

namespace {

inline void Push(uint32_t v) {
    LowMemory[CpuState.s] = static_cast<uint8_t>(v);
    CpuState.s = 0x100 | ((CpuState.s - 1) & 0xFF);
}

inline uint32_t ReadVector(uint32_t address) {
    return CpuRead(address) | (CpuRead(address + 1) << 8);
}

void EnterInterrupt() {
    Push(CpuState.pc >> 8);
    Push(CpuState.pc & 0xFF);
    CpuState.p &= ~FlagB;
    Push(CpuState.p);
}

// Runs a line of lineCycles with `event` happening at cycle `point`; an event
// that enters an interrupt is charged `entryCycles` in the carry.
template <class Event>
int32_t RunSplit(uint32_t point, uint32_t lineCycles, int32_t entryCycles, Event event) {
    int32_t r;
    if (point < lineCycles) {
        CpuState.splitPoint = static_cast<int32_t>(point);
        r = RunCycles(static_cast<int32_t>(point));
        event();
        r += entryCycles;
        // A first part that overshoots past the line's end returns its own
        // overshoot, measured from the split point.
        if (static_cast<int64_t>(r) + point < lineCycles)
            r = RunCycles(static_cast<int32_t>(lineCycles - point) - r);
    } else {
        CpuState.splitPoint = static_cast<int32_t>(lineCycles);
        r = RunCycles(static_cast<int32_t>(lineCycles));
        event();
    }
    CpuState.splitPoint = 0;
    return r;
}

}  // namespace

void Nmi() {
    EnterInterrupt();
    // I is left alone: an IRQ can interrupt an NMI handler.
    CpuState.p &= ~FlagD;
    CpuState.pc = ReadVector(0xFFFA);
}

void Irq() {
    if (CpuState.p & FlagI) {
        ++CpuState.pendingIrq;  // taken later by CLI or RTI
        return;
    }
    EnterInterrupt();
    CpuState.p = (CpuState.p | FlagI) & ~FlagD;
    CpuState.pc = ReadVector(0xFFFE);
}

void Reset() { CpuState.pc = ReadVector(0xFFFC); }

int32_t RunSplitWithIrq(uint32_t point, uint32_t lineCycles) {
    return RunSplit(point, lineCycles, 7, [] { Irq(); });
}

int32_t RunSplitWithSpriteZeroHit(uint8_t* status, uint32_t point, uint32_t lineCycles) {
    return RunSplit(point, lineCycles, 0, [status] { *status |= StatusSpriteZero; });
}
