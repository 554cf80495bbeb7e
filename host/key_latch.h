// Key presses between two keyboard reads: a key that went down and came up
// again before the next frame's read would be missed by a look at the
// current state alone; it counts as held in that read.
#pragma once

#include <cstdint>
#include <cstring>

struct KeyLatchRecord {
    uint8_t pressed[256];  // went down since the last read
};

inline void LatchKeyPress(KeyLatchRecord& latch, uint8_t code) { latch.pressed[code] = 0x80; }

// ORs the latched presses into a snapshot of the keys held now and starts
// the next interval.
inline void TakeLatchedKeys(KeyLatchRecord& latch, uint8_t keys[256]) {
    for (int i = 0; i < 256; ++i) keys[i] |= latch.pressed[i];
    std::memset(latch.pressed, 0, sizeof latch.pressed);
}
