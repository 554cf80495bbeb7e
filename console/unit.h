// What each unit of the machine does at the console's turning points, as one
// record like a board's: the console runs the same sequence over every unit
// (console/units.cpp), so a unit's new state is added in the unit alone.
#pragma once

struct Console;
struct StateIo;

struct UnitRecord {
    const char* name;
    // Back to a fresh console's values, with no image (the cartridge memory
    // is released already).
    void (*clear)(Console& c) = nullptr;
    // Its power-on values, once the cartridge is in place.
    void (*powerOn)(Console& c) = nullptr;
    // What the console's reset button does to it.
    void (*reset)(Console& c) = nullptr;
    // Its section of a whole-machine state (save/state_io.h).
    void (*state)(Console& c, StateIo& io) = nullptr;
    // After a state is loaded: whether the unit holds only values the
    // machine itself can reach.
    bool (*stateValid)(const Console& c) = nullptr;
};
