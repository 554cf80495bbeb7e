// CPU writes to the sound unit only record the byte and mark the register;
// the sound frame reacts to the marks once per frame.
#include "sound/apu.h"

#include <cstring>

#include "console/machine.h"
#include "console/units.h"
#include "save/state_io.h"


namespace {

// Keeps the byte and its mark together. The mark is set even when the value equals the old one, so
// a rewrite of the same byte still counts as a write; nothing here takes a mark back.
inline void Store(Console& c, uint8_t& field, ApuWrittenFlag flag, uint8_t value) {
    field = value;
    c.ApuRegisters.written[flag] = true;
}

}  // namespace

// Matches the full address, so an address outside the listed ones changes nothing. Registers
// stored without Store have no entry in ApuWrittenFlag: a write to them shows only in the value
// itself.
void ApuWrite(Console& c, uint8_t value, uint32_t address) {
    ApuRegistersRecord& r = c.ApuRegisters;
    switch (address) {
        case 0x4000: Store(c, r.SQR1CNTL1, WrittenSqr1Cntl1, value); break;
        case 0x4001: r.SQR1CNTL2 = value; break;
        case 0x4002: Store(c, r.SQR1FRQ1, WrittenSqr1Frq1, value); break;
        case 0x4003: Store(c, r.SQR1FRQ2, WrittenSqr1Frq2, value); break;
        case 0x4004: Store(c, r.SQR2CNTL1, WrittenSqr2Cntl1, value); break;
        case 0x4005: r.SQR2CNTL2 = value; break;
        case 0x4006: Store(c, r.SQR2FRQ1, WrittenSqr2Frq1, value); break;
        case 0x4007: Store(c, r.SQR2FRQ2, WrittenSqr2Frq2, value); break;
        case 0x4008: Store(c, r.TRICNTL1, WrittenTriCntl1, value); break;
        case 0x400A: Store(c, r.TRIFRQ1, WrittenTriFrq1, value); break;
        case 0x400B: Store(c, r.TRIFRQ2, WrittenTriFrq2, value); break;
        case 0x400C: Store(c, r.RNDCNTL1, WrittenRndCntl1, value); break;
        case 0x400E: Store(c, r.RNDFRQ1, WrittenRndFrq1, value); break;
        case 0x400F: Store(c, r.RNDFRQ2, WrittenRndFrq2, value); break;
        case 0x4010: r.DMCCNTL = value; break;
        case 0x4011:
            // $4011 is the DMC's direct level; its writes are collected and
            // played back as one sample. Bytes beyond the buffer are dropped.
            if (r.pcmCount < PcmBufferSize) r.pcmBuffer[r.pcmCount++] = value & DmcLevelBits;
            // Counts dropped bytes too, so with a full buffer this count goes on rising while
            // pcmCount stays at PcmBufferSize.
            ++r.pcmWritesThisFrame;
            break;
        case 0x4012: r.DMCADDR = value; break;
        case 0x4013: r.DMCLEN = value; break;
        case 0x4015: Store(c, r.channelEnable, WrittenChannelEnable, value); break;
        // For example $00 enables the frame interrupt, while $40, $80 and $C0 all disable it.
        case 0x4017:
            // Bit 7 (five-step sequence) never interrupts; otherwise bit 6
            // is the interrupt inhibit. Either write acknowledges the flag.
            if (value & FrameCounterFiveStep)
                r.frameIrqEnabled = 0;
            else
                r.frameIrqEnabled = (value & FrameCounterIrqInhibit) ? 0 : 1;
            r.frameIrqFlag = 0;
            break;
        default: break;  // $4009, $400D: unused
    }
}

// Bit 6 comes from frameIrqFlag alone and the other bits from channelStatus: a flag of $40 with a
// status of $85 reads as $C5.
uint8_t ApuStatusRead(Console& c) {
    return static_cast<uint8_t>((c.ApuRegisters.frameIrqFlag & ApuStatusFrameIrq) |
                                (c.ApuRegisters.channelStatus & ~ApuStatusFrameIrq));
}

namespace {

void ClearSoundRegisters(Console& c) { std::memset(&c.ApuRegisters, 0, sizeof c.ApuRegisters); }

// The channels start silent, the frame interrupt off.
void PowerOnSoundRegisters(Console& c) {
    c.ApuRegisters.channelStatus = 0;
    c.ApuRegisters.frameIrqFlag = 0;
    c.ApuRegisters.frameIrqEnabled = 0;
}

// The order and width of these calls make up the saved layout, so moving, adding or dropping one
// changes how existing states are read.
void SoundRegistersState(Console& c, StateIo& io) {
    ApuRegistersRecord& a = c.ApuRegisters;
    io.Value(a.SQR1CNTL1), io.Value(a.SQR1CNTL2), io.Value(a.SQR1FRQ1), io.Value(a.SQR1FRQ2);
    io.Value(a.SQR2CNTL1), io.Value(a.SQR2CNTL2), io.Value(a.SQR2FRQ1), io.Value(a.SQR2FRQ2);
    io.Value(a.TRICNTL1), io.Value(a.TRIFRQ1), io.Value(a.TRIFRQ2);
    io.Value(a.RNDCNTL1), io.Value(a.RNDFRQ1), io.Value(a.RNDFRQ2);
    io.Value(a.DMCCNTL), io.Value(a.DMCADDR), io.Value(a.DMCLEN);
    io.Value(a.channelEnable), io.Value(a.channelStatus);
    for (bool& w : a.written) io.Flag(w);
    // The whole buffer goes through, not just the first pcmCount bytes, which keeps the size of
    // this part constant.
    io.Raw(a.pcmBuffer, sizeof a.pcmBuffer);
    io.Value(a.pcmCount), io.Value(a.pcmWritesThisFrame), io.Value(a.frameIrqEnabled), io.Value(a.frameIrqFlag);
}

// ApuWrite uses pcmCount as an index and tests only its upper end, so a negative count from a
// state would write in front of the buffer. A count equal to PcmBufferSize is legitimate: the
// buffer is full.
bool SoundRegistersValid(const Console& c) {
    return Within(c.ApuRegisters.pcmCount, 0, PcmBufferSize) &&
           Within(c.ApuRegisters.pcmWritesThisFrame, 0, RegisterBound);
}

}  // namespace

// The four functions are local to this source file and are reached from outside through this
// table.
const UnitRecord SoundRegistersUnit = {
    .name = "sound registers",
    .clear = ClearSoundRegisters,
    .powerOn = PowerOnSoundRegisters,
    .state = SoundRegistersState,
    .stateValid = SoundRegistersValid,
};
