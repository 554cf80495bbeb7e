// End-of-frame dumps: sprite 0 with the backdrop, and the sound registers
// bit by bit (the delta-modulation registers are not shown).
#include <cstdio>

#include "mappers/board.h"
#include "mappers/mapper_state.h"
#include "sound/apu.h"
#include "trace/trace.h"
#include "video/ppu.h"

namespace {

// Each pair gives the character for a clear bit, then for a set bit, bit 7 first.
void AppendBits(const char* format, uint8_t value, const char* pairs) {
    char bits[8];
    // Pair i describes bit 7 - i and starts at 2 * i; a set bit moves one character on. For 0x1F
    // with Enable, i = 3 tests bit 4, which is set, and takes pairs[7], the P.
    for (int i = 0; i < 8; ++i) bits[i] = pairs[2 * i + ((value >> (7 - i)) & 1)];
    // The format arrives as a variable, so each caller must supply exactly eight %c to match these
    // arguments.
    TraceAppendFormat(format, bits[0], bits[1], bits[2], bits[3], bits[4], bits[5], bits[6], bits[7]);
}

constexpr const char* Plain = "-+-+-+-+-+-+-+-+";
// Bits 7 to 5 have no letter; bits 4 to 0 print P, N, T, S, S, in capitals when set.
constexpr const char* Enable = "-+-+-+pPnNtTsSsS";
constexpr const char* SquareControl = "dDdDlCeA-+-+-+-+";
// Bit 3 changes letter rather than case: 0x80 prints S---a--- and 0x88 prints S---S---.
constexpr const char* Sweep = "sS-+-+-+aS-+-+-+";
constexpr const char* NoiseControl = "-+-+lCeA-+-+-+-+";

}  // namespace

void AppendSpriteZeroLine() {
    const uint8_t* sprite = PpuState.spriteRam;
    // Sprite memory holds Y, tile, attributes and X in that order, so X is byte 3; the attribute
    // byte is not printed.
    TraceAppendFormat("\n\nOBJ#0 V: %02X H: %02X INDEX: %02X\nPalette#0: %02X\n\n", sprite[0], sprite[3], sprite[1],
                      PpuState.videoMemory[0x3F00]);
}

void DumpApuRegisters() {
    const ApuRegistersRecord& r = ApuRegisters;
    AppendBits("\n    $4015W: %c%c%c%c%c%c%c%c", r.channelEnable, Enable);
    AppendBits("\n    $4015R: %c%c%c%c%c%c%c%c", r.channelStatus, Enable);
    AppendBits("\n\n    SQR1CNTL1: %c%c%c%c%c%c%c%c", r.SQR1CNTL1, SquareControl);
    AppendBits("\n\n    SQR1CNTL2: %c%c%c%c%c%c%c%c", r.SQR1CNTL2, Sweep);
    AppendBits("\n    SQR1FRQ1: %c%c%c%c%c%c%c%c", r.SQR1FRQ1, Plain);
    AppendBits("\n    SQR1FRQ2: %c%c%c%c%c%c%c%c", r.SQR1FRQ2, Plain);
    AppendBits("\n\n    SQR2CNTL1: %c%c%c%c%c%c%c%c", r.SQR2CNTL1, SquareControl);
    AppendBits("\n    SQR2CNTL2: %c%c%c%c%c%c%c%c", r.SQR2CNTL2, Sweep);
    AppendBits("\n    SQR2FRQ1: %c%c%c%c%c%c%c%c", r.SQR2FRQ1, Plain);
    AppendBits("\n    SQR2FRQ2: %c%c%c%c%c%c%c%c", r.SQR2FRQ2, Plain);
    AppendBits("\n\n    TRICNTL1: %c%c%c%c%c%c%c%c", r.TRICNTL1, Plain);
    AppendBits("\n    TRIFRQ1: %c%c%c%c%c%c%c%c", r.TRIFRQ1, Plain);
    AppendBits("\n    TRIFRQ2: %c%c%c%c%c%c%c%c", r.TRIFRQ2, Plain);
    AppendBits("\n\n    RNDCNTL1: %c%c%c%c%c%c%c%c", r.RNDCNTL1, NoiseControl);
    AppendBits("\n    RNDFRQ1: %c%c%c%c%c%c%c%c", r.RNDFRQ1, Plain);
    AppendBits("\n    RNDFRQ2: %c%c%c%c%c%c%c%c", r.RNDFRQ2, Plain);
    // The hook is optional; a board that has one adds its own lines after the sound registers.
    if (CurrentBoard->traceDump) CurrentBoard->traceDump();
}
