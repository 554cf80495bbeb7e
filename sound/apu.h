// The sound unit's registers as the CPU writes them; the channels are
// synthesised from this record once per frame.
#pragma once

#include <cstdint>

struct Console;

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


// $4000/$4004 SQRxCNTL1 and $400C RNDCNTL1
constexpr int CntlDutyShift = 6;              // bits 7-6: pulse duty (squares)
constexpr uint8_t CntlLengthHalt = 0x20;      // length counter halted; the envelope loops
constexpr uint8_t CntlConstantVolume = 0x10;  // bits 3-0 are the volume, no envelope
constexpr uint8_t CntlVolumeBits = 0x0F;      // volume, or the envelope's rate
// $4008 TRICNTL1
constexpr uint8_t TriLengthHalt = 0x80;      // length counter halted
constexpr uint8_t TriLinearLoadBits = 0x7F;  // linear-counter load
// $4001/$4005 SQRxCNTL2, the sweep unit
constexpr uint8_t SweepEnable = 0x80;     // the sweep unit runs
constexpr int SweepRateShift = 4;         // bits 6-4: how often the sweep acts
constexpr uint8_t SweepRateBits = 0x07;   // the rate, once shifted down
constexpr uint8_t SweepNegate = 0x08;     // the period falls rather than rises
constexpr uint8_t SweepShiftBits = 0x07;  // the period moves by period >> shift
// $4003/$4007 SQRxFRQ2, $400B TRIFRQ2 and $400F RNDFRQ2
constexpr int FrqLengthShift = 3;            // bits 7-3: length index
constexpr uint8_t FrqLengthBits = 0xF8;      // the length index in place
constexpr uint8_t FrqPeriodHighBits = 0x07;  // period bits 10-8
// $400E RNDFRQ1
constexpr uint8_t NoiseRateBits = 0x0F;  // rate index
// $4010 DMCCNTL
constexpr uint8_t DmcIrqEnable = 0x80;  // interrupt at the end of a one-shot sample
constexpr uint8_t DmcLoop = 0x40;       // the sample repeats
constexpr uint8_t DmcRateBits = 0x0F;   // rate index
// $4011
constexpr uint8_t DmcLevelBits = 0x7F;  // the 7-bit direct output level
// $4015 channelEnable: the channel is enabled; channelStatus (bits 0-3): its
// length counter runs
constexpr uint8_t ChannelSquare1Bit = 0x01;
constexpr uint8_t ChannelSquare2Bit = 0x02;
constexpr uint8_t ChannelTriangleBit = 0x04;
constexpr uint8_t ChannelNoiseBit = 0x08;
constexpr uint8_t ChannelDmcBit = 0x10;
// $4015 read
constexpr uint8_t ApuStatusFrameIrq = 0x40;  // frame-counter interrupt; frameIrqFlag holds it
constexpr uint8_t ApuStatusDmcIrq = 0x80;    // DMC interrupt, kept in channelStatus
// $4017 frame counter
constexpr uint8_t FrameCounterFiveStep = 0x80;    // five-step sequence: never interrupts
constexpr uint8_t FrameCounterIrqInhibit = 0x40;  // no frame interrupt

// $4000-$4013, $4015, $4017.
void ApuWrite(Console& c, uint8_t value, uint32_t address);
// The $4015 read.
uint8_t ApuStatusRead(Console& c);
