// End-of-frame dumps: sprite 0 with the backdrop, and the sound registers
// bit by bit (the delta-modulation registers are not shown).
#include <cstdio>

#include "console/machine.h"
#include "mappers/board.h"
#include "mappers/mapper_state.h"
#include "sound/apu.h"
#include "trace/trace.h"
#include "video/ppu.h"

namespace {

// Each pair gives the character for a clear bit, then for a set bit, bit 7 first.
void AppendBits(Console& c, const char* format, uint8_t value, const char* pairs) {
    char bits[8];
    // Bit 7 - i picks one of the two characters at 2 * i. With 1F and Enable, i = 3 reads bit 4,
    // which is set, and takes pairs[7], a P.
    for (int i = 0; i < 8; ++i) bits[i] = pairs[2 * i + ((value >> (7 - i)) & 1)];
    // The format must hold exactly eight %c, one per bit.
    TraceAppendFormat(c, format, bits[0], bits[1], bits[2], bits[3], bits[4], bits[5], bits[6], bits[7]);
}

constexpr const char* Plain = "-+-+-+-+-+-+-+-+";
// Bits 7 to 5 have no letter and show as - or +; the lower five show lower case when clear and
// upper case when set.
constexpr const char* Enable = "-+-+-+pPnNtTsSsS";
// Bits 5 and 4 change the letter itself, l or C and e or A.
constexpr const char* SquareControl = "dDdDlCeA-+-+-+-+";
constexpr const char* Sweep = "sS-+-+-+aS-+-+-+";
constexpr const char* NoiseControl = "-+-+lCeA-+-+-+-+";

}  // namespace

void AppendSpriteZeroLine(Console& c) {
    const uint8_t* sprite = c.PpuState.spriteRam;
    // Byte 2 of the sprite is left out; the backdrop is the byte at 3F00 of the video memory.
    TraceAppendFormat(c, "\n\nOBJ#0 V: %02X H: %02X INDEX: %02X\nPalette#0: %02X\n\n", sprite[0], sprite[3], sprite[1],
                      c.PpuState.videoMemory[0x3F00]);
}

// Works from the stored register record, not through CPU reads of the register addresses.
void DumpApuRegisters(Console& c) {
    const ApuRegistersRecord& r = c.ApuRegisters;
    AppendBits(c, "\n    $4015W: %c%c%c%c%c%c%c%c", r.channelEnable, Enable);
    AppendBits(c, "\n    $4015R: %c%c%c%c%c%c%c%c", r.channelStatus, Enable);
    AppendBits(c, "\n\n    SQR1CNTL1: %c%c%c%c%c%c%c%c", r.SQR1CNTL1, SquareControl);
    AppendBits(c, "\n\n    SQR1CNTL2: %c%c%c%c%c%c%c%c", r.SQR1CNTL2, Sweep);
    AppendBits(c, "\n    SQR1FRQ1: %c%c%c%c%c%c%c%c", r.SQR1FRQ1, Plain);
    AppendBits(c, "\n    SQR1FRQ2: %c%c%c%c%c%c%c%c", r.SQR1FRQ2, Plain);
    AppendBits(c, "\n\n    SQR2CNTL1: %c%c%c%c%c%c%c%c", r.SQR2CNTL1, SquareControl);
    AppendBits(c, "\n    SQR2CNTL2: %c%c%c%c%c%c%c%c", r.SQR2CNTL2, Sweep);
    AppendBits(c, "\n    SQR2FRQ1: %c%c%c%c%c%c%c%c", r.SQR2FRQ1, Plain);
    AppendBits(c, "\n    SQR2FRQ2: %c%c%c%c%c%c%c%c", r.SQR2FRQ2, Plain);
    AppendBits(c, "\n\n    TRICNTL1: %c%c%c%c%c%c%c%c", r.TRICNTL1, Plain);
    AppendBits(c, "\n    TRIFRQ1: %c%c%c%c%c%c%c%c", r.TRIFRQ1, Plain);
    AppendBits(c, "\n    TRIFRQ2: %c%c%c%c%c%c%c%c", r.TRIFRQ2, Plain);
    AppendBits(c, "\n\n    RNDCNTL1: %c%c%c%c%c%c%c%c", r.RNDCNTL1, NoiseControl);
    AppendBits(c, "\n    RNDFRQ1: %c%c%c%c%c%c%c%c", r.RNDFRQ1, Plain);
    AppendBits(c, "\n    RNDFRQ2: %c%c%c%c%c%c%c%c", r.RNDFRQ2, Plain);
    // Boards without a dump of their own leave traceDump null and add nothing.
    if (c.CurrentBoard->traceDump) c.CurrentBoard->traceDump(c);
}
