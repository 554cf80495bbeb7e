#include "console/units.h"

// The cartridge and the board come first: the others' power-on values may
// read through the windows they set.
const UnitRecord* const Units[UnitCount] = {
    &CartridgeUnit,      &BoardUnit,  &MemoryUnit, &CpuUnit,  &ControllerPortUnit, &PictureUnit,
    &FrameUnit,          &DisplayUnit, &SoundRegistersUnit, &SoundUnit, &DiskUnit, &TraceUnit,
    &CheatUnit,
};

const UnitRecord* const StateSections[StateSectionCount] = {
    &CpuUnit,  &PictureUnit, &MemoryUnit,         &CartridgeUnit, &BoardUnit,
    &FrameUnit, &ControllerPortUnit, &DiskUnit, &SoundRegistersUnit, &SoundUnit,
};

void ClearUnits(Console& c) {
    for (const UnitRecord* unit : Units)
        if (unit->clear) unit->clear(c);
}

void PowerOnUnits(Console& c) {
    for (const UnitRecord* unit : Units)
        if (unit->powerOn) unit->powerOn(c);
}

void ResetUnits(Console& c) {
    for (const UnitRecord* unit : Units)
        if (unit->reset) unit->reset(c);
}
