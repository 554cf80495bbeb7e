// The units of the machine, each defined beside its own records, and the
// sequences the console runs over them in this order.
#pragma once

#include "console/unit.h"

extern const UnitRecord CpuUnit, MemoryUnit, ControllerPortUnit;  // cpu/
extern const UnitRecord CartridgeUnit;                            // cartridge/
extern const UnitRecord BoardUnit;                                // mappers/
extern const UnitRecord PictureUnit, FrameUnit, DisplayUnit;      // video/
extern const UnitRecord SoundRegistersUnit, SoundUnit;            // sound/
extern const UnitRecord DiskUnit;                                 // disk/
extern const UnitRecord TraceUnit;                                // trace/
extern const UnitRecord CheatUnit;                                // cheats/

// Every unit, in the order of the sequences.
constexpr int UnitCount = 13;
extern const UnitRecord* const Units[UnitCount];

// The units with a state section, in the order of a state's sections: the
// CPU first, then memory and the cartridge, the board, the rest.
constexpr int StateSectionCount = 10;
extern const UnitRecord* const StateSections[StateSectionCount];

void ClearUnits(Console& c);
void PowerOnUnits(Console& c);
void ResetUnits(Console& c);
