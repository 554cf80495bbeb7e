// Register dumps of the trace: the CPU and picture-unit registers of every
// drawn line.
#include <cstdint>

#include "console/machine.h"
#include "cpu/machine.h"
#include "trace/trace.h"
#include "video/ppu.h"

namespace {

// Eight characters for the bits of `value`, bit 7 first: clear[i] when the
// bit is clear, set[i] when it is set.
void BitLetters(char out[9], uint32_t value, const char* clear, const char* set) {
    for (int i = 0; i < 8; ++i) out[i] = (value >> (7 - i)) & 1 ? set[i] : clear[i];
    out[8] = '\0';
}

}  // namespace

void DumpCpuRegisters(Console& c) {
    char flags[9];
    // N V (unused) B D I Z C, named S O R B D I Z C here.
    BitLetters(flags, c.CpuState.p, "sorbdizc", "SORBDIZC");
    TraceAppendFormat(c, "\n    AC:%02X  X:%02X  Y:%02X  SP:%02X  FLAG: %s", c.CpuState.a, c.CpuState.x, c.CpuState.y,
                      c.CpuState.s & 0xFF, flags);
}

void DumpPpuRegisters(Console& c) {
    const PpuStateRecord& ppu = c.PpuState;
    char bits[9];
    TraceAppendFormat(c, "\n    SCANLINE: %04X", static_cast<unsigned>(ppu.scanline));
    TraceAppendFormat(c, "\n    PPU ADDRESS: %04X", static_cast<unsigned>(ppu.ppuAddress));
    TraceAppendFormat(c, "\n    H SCROLL: %02X", static_cast<unsigned>(ppu.hScroll));
    TraceAppendFormat(c, "\n    V SCROLL: %02X", static_cast<unsigned>(ppu.vScroll));
    BitLetters(bits, ppu.control1, "--------", "++++++++");
    TraceAppendFormat(c, "\n    PPU_CONTROL1: %s", bits);
    BitLetters(bits, ppu.control2, "--------", "++++++++");
    TraceAppendFormat(c, "\n    PPU_CONTROL2: %s", bits);
}
