// What a debugging run watches for: the symbol table that names addresses in
// the trace, and a break at an address. Settings of the run, like the trace
// buffer, outside the machine's state: never saved or loaded with it,
// kept across power-on, reset and image loads.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "trace/debug_info.h"

struct Console;

struct DebugWatchRecord {
    std::shared_ptr<const SymbolTable> symbols;  // null: no names
    // The break: at CPU address breakAddress, and when breakRomOffset is not
    // -1 only while that program-ROM offset is mapped there.
    bool breakArmed;
    uint16_t breakAddress;
    int32_t breakRomOffset;
    // The first hit, which disarms the break: the registers before the
    // instruction at the address ran.
    bool breakHit;
    uint16_t hitPc;
    uint8_t hitA, hitX, hitY, hitS, hitP;
    int32_t hitRomOffset;  // program-ROM offset of hitPc, -1: none
    int32_t hitScanline;   // the line the frame runner was on
    std::string hitLabel;  // the instruction's label then; empty: none
};

// Arms the break (replacing any earlier one) and clears the last hit;
// DisarmBreak leaves the last hit as it is.
void ArmBreakAt(Console& c, uint16_t address, int32_t romOffset);
void DisarmBreakAt(Console& c);

// The break check alone, for an instruction run outside the loop (which
// the trace does not list).
void WatchBreak(Console& c);

// The loop's slow step for the instruction at CpuState.pc, taken before it
// runs while TraceLog.everyInstruction is set: its trace line, the break.
void WatchInstruction(Console& c);
