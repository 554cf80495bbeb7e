// The frame runners' part of the console's sequences: their cycle carries.
#include "console/machine.h"
#include "console/units.h"
#include "save/state_io.h"
#include "video/frame.h"

namespace {

void ClearCarries(Console& c) { c.LineCarry = {}; }

void CarryState(Console& c, StateIo& io) {
    LineCarryRecord& r = c.LineCarry;
    for (int32_t* carry : {&r.generic, &r.mmc3, &r.mmc5, &r.mmc4, &r.bandai, &r.jaleco, &r.namco, &r.vrc, &r.mapper33,
                           &r.sunsoft, &r.mapper48, &r.rambo1})
        io.Value(*carry);
}

// An overshoot is at most one instruction and an interrupt entry past a line.
bool CarriesValid(const Console& c) {
    const LineCarryRecord& r = c.LineCarry;
    for (int32_t carry : {r.generic, r.mmc3, r.mmc5, r.mmc4, r.bandai, r.jaleco, r.namco, r.vrc, r.mapper33, r.sunsoft,
                          r.mapper48, r.rambo1})
        if (!Within(carry, -1024, 1024)) return false;
    return true;
}

}  // namespace

const UnitRecord FrameUnit = {
    .name = "frame runners",
    .clear = ClearCarries,
    .powerOn = ClearCarries,
    .state = CarryState,
    .stateValid = CarriesValid,
};
