// The MMC3's register decoding, shared by the boards built on it: how a
// pattern register reaches the windows and the name tables is the board's.
#pragma once

#include <cstdint>

struct Console;

struct Mmc3Wiring {
    // Puts the page a pattern register names (R0/R1: each of its two) into a window.
    void (*patternPage)(Console& c, int window, int page);
    // After a pattern register or the inversion changed; null: nothing follows.
    void (*patternMoved)(Console& c);
    // Whether $A000 sets the name tables.
    bool mirroringRegister;
};

extern const Mmc3Wiring Mmc3PlainWiring;

// The MMC3's registers at $8000-$FFFF on a board wired as `wiring` says.
void Mmc3WiredWrite(Console& c, uint8_t value, uint32_t address, const Mmc3Wiring& wiring);
