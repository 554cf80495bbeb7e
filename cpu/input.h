// The controller port: the keyboard snapshot and controller bytes of the
// frame (console/input.h), read through $4016 and $4017. Every reader during
// a frame sees the same snapshot.
#pragma once

#include <cstdint>

#include "console/input.h"

// The $4016 serial port.
struct ControllerPortRecord {
    int32_t readIndex;  // which of controller 1's buttons the next $4016 read reports
};
