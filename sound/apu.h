// The sound unit's registers as the CPU writes them; the channels are
// synthesised from this record once per frame.
#pragma once

#include <cstdint>

constexpr int PcmBufferSize = 65536;

// Registers that carry a written flag, as indexes of ApuRegistersRecord::written.
enum ApuWrittenFlag {
    WrittenSqr1Cntl1, WrittenSqr1Frq1, WrittenSqr1Frq2,
    WrittenSqr2Cntl1, WrittenSqr2Frq1, WrittenSqr2Frq2,
    WrittenTriCntl1, WrittenTriFrq1, WrittenTriFrq2,
    WrittenRndCntl1, WrittenRndFrq1, WrittenRndFrq2,
    WrittenChannelEnable,
    WrittenFlagCount
};

struct ApuRegistersRecord {
    uint8_t SQR1CNTL1;  // $4000: duty, halt/loop, constant volume, volume/rate
    uint8_t SQR1CNTL2;  // $4001: sweep enable, rate, negate, shift
    uint8_t SQR1FRQ1;   // $4002: period low
    uint8_t SQR1FRQ2;   // $4003: length index, period high
    uint8_t SQR2CNTL1;  // $4004
    uint8_t SQR2CNTL2;  // $4005
    uint8_t SQR2FRQ1;   // $4006
    uint8_t SQR2FRQ2;   // $4007
    uint8_t TRICNTL1;   // $4008: halt, linear-counter load
    uint8_t TRIFRQ1;    // $400A: period low
    uint8_t TRIFRQ2;    // $400B: length index, period high
    uint8_t RNDCNTL1;   // $400C: halt/loop, constant volume, volume/rate
    uint8_t RNDFRQ1;    // $400E: rate index
    uint8_t RNDFRQ2;    // $400F: length index
    uint8_t DMCCNTL;    // $4010: IRQ enable, loop, rate index
    uint8_t DMCADDR;    // $4012: sample at $C000 + 64 x value
    uint8_t DMCLEN;     // $4013: 16 x value bytes
    uint8_t channelEnable;  // $4015 write
    uint8_t channelStatus;  // length counters running; bit 7 DMC interrupt
    bool written[WrittenFlagCount];
    uint8_t pcmBuffer[PcmBufferSize];  // $4011 values in order
    int32_t pcmCount;
    int32_t pcmWritesThisFrame;
    uint8_t frameIrqEnabled;  // 0 or 1
    uint8_t frameIrqFlag;     // 0 or $40
};

extern ApuRegistersRecord ApuRegisters;

// $4000-$4013, $4015, $4017.
void ApuWrite(uint8_t value, uint32_t address);
// The $4015 read.
uint8_t ApuStatusRead();
