// The break check, run for every instruction while a break is armed (the
// loop's slow path, as for tracing), and the switches of that path.
#include "trace/debug_watch.h"

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "trace/trace.h"

namespace {

void CheckBreak(Console& c) {
    DebugWatchRecord& w = c.DebugWatch;
    const uint32_t pc = c.CpuState.pc & 0xFFFF;
    if (pc != w.breakAddress) return;
    const int32_t rom = PrgRomOffset(c, pc);
    // With a ROM offset given, the same address in another bank is passed over; -1 accepts
    // whatever is mapped there.
    if (w.breakRomOffset >= 0 && rom != w.breakRomOffset) return;
    w.breakHit = true;
    w.hitPc = static_cast<uint16_t>(pc);
    w.hitA = static_cast<uint8_t>(c.CpuState.a);
    w.hitX = static_cast<uint8_t>(c.CpuState.x);
    w.hitY = static_cast<uint8_t>(c.CpuState.y);
    w.hitS = static_cast<uint8_t>(c.CpuState.s);
    w.hitP = static_cast<uint8_t>(c.CpuState.p);
    w.hitRomOffset = rom;
    w.hitScanline = c.PpuState.scanline;
    const char* label = w.symbols ? SymbolAt(c, *w.symbols, pc, false) : nullptr;
    w.hitLabel = label ? label : "";
    // The break serves once; disarming also lets the loop leave its slow path unless tracing is
    // on.
    DisarmBreakAt(c);
}

}  // namespace

void ArmBreakAt(Console& c, uint16_t address, int32_t romOffset) {
    DebugWatchRecord& w = c.DebugWatch;
    w.breakArmed = true;
    w.breakAddress = address;
    w.breakRomOffset = romOffset < 0 ? -1 : romOffset;
    w.breakHit = false;
    w.hitLabel.clear();
    // The trace setting is passed back unchanged; the call is made to recompute everyInstruction
    // from the new breakArmed, so it must follow that assignment.
    SetTraceActive(c, c.TraceLog.traceActive);
}

void DisarmBreakAt(Console& c) {
    c.DebugWatch.breakArmed = false;
    SetTraceActive(c, c.TraceLog.traceActive);
}

void WatchBreak(Console& c) {
    if (c.DebugWatch.breakArmed) CheckBreak(c);
}

void WatchInstruction(Console& c) {
    // The trace line comes first, so the instruction at the break is still listed.
    if (c.TraceLog.traceActive) TraceInstruction(c);
    if (c.DebugWatch.breakArmed) CheckBreak(c);
}
