// CPU accesses that are neither RAM nor program memory: reads of
// $2000-$5FFF and writes at or above $2000, routed to the units.
#pragma once

#include <cstdint>

struct ControllerPortRecord {
    int32_t readIndex;  // which of controller 1's buttons the next $4016 read reports
};

extern ControllerPortRecord ControllerPort;

// address in $2000-$5FFF
uint8_t BusRead(uint32_t address);

// Whether a BusRead of `address` now would change nothing and, until
// something is written or the frame runner steps in, read the same again.
bool BusReadIsQuiet(uint32_t address);

// address in $2000-$FFFF
void BusWrite(uint8_t value, uint32_t address);
