// The triangle and noise channels.
#include "sound/channel_voice.h"

using namespace synth;

namespace {

inline int32_t TrianglePeriod() { return ApuRegisters.TRIFRQ1 + 256 * (ApuRegisters.TRIFRQ2 & FrqPeriodHighBits); }

// The triangle's 32-step cycle is twice as long as a pulse's at one period.
inline int32_t TriangleRate(int32_t period) { return SquareRate(period) / 2; }

inline int32_t NoiseRate() { return NoiseRateTable[ApuRegisters.RNDFRQ1 & NoiseRateBits] * 8; }

void StartTriangle(ChannelStateRecord& ch) {
    const bool idle = VoiceIdle(TriangleChannel);
    const int32_t period = TrianglePeriod();
    // Tested before any division by the period. The old lengthCounter may stay, since CountLength
    // ignores it once the status bit is clear.
    if (period <= 7 || (ApuRegisters.channelEnable & ChannelTriangleBit) == 0) {
        MuteVoice(TriangleChannel);
        ClearStatus(ChannelTriangleBit);
        ch.active = false;
        return;
    }
    if (idle) StartWave(TriangleChannel, SoundOutput.triangleWave);
    const uint8_t control = ApuRegisters.TRICNTL1;
    const int32_t linear = control & TriLinearLoadBits;
    // A linear load of 0 starts the note silent but active; if timed, it ends in this same frame.
    ch.level = linear != 0 ? FullLevel : 0;
    SendLevel(TriangleChannel, ch.level);
    SetRate(TriangleChannel, TriangleRate(period));
    ch.active = true;
    if (control & TriLengthHalt) {
        ClearStatus(ChannelTriangleBit);
        ch.lengthCounter = 0;
    } else {
        // The linear counter counts quarter frames: whichever runs out first.
        SetStatus(ChannelTriangleBit);
        // Length index 1 gives 127 / 2 = 63 and a linear load of 40 gives 10, so the note gets 10
        // frames. CountLength uses up the first of them in the starting frame.
        int32_t length = LengthTable[ApuRegisters.TRIFRQ2 >> FrqLengthShift] / 2;
        if (linear / 4 < length) length = linear / 4;
        ch.lengthCounter = length < 1 ? 1 : length;
    }
}

void StartNoise(ChannelStateRecord& ch) {
    const bool idle = VoiceIdle(NoiseChannel);
    if ((ApuRegisters.channelEnable & ChannelNoiseBit) == 0) {
        MuteVoice(NoiseChannel);
        ClearStatus(ChannelNoiseBit);
        ch.active = false;
        return;
    }
    const uint8_t control = ApuRegisters.RNDCNTL1;
    if (idle) StartWave(NoiseChannel, SoundOutput.noiseWave);
    ch.level = (control & CntlConstantVolume) ? ConstantVolumeLevel(control) : FullLevel;
    SendLevel(NoiseChannel, ch.level);
    SetRate(NoiseChannel, NoiseRate());
    ch.active = true;
    // The same bit makes RunEnvelope loop, so while it stays set the note has no end of its own.
    if (control & CntlLengthHalt) {
        ClearStatus(ChannelNoiseBit);
        ch.lengthCounter = 0;
    } else {
        SetStatus(ChannelNoiseBit);
        ch.lengthCounter = LengthTable[ApuRegisters.RNDFRQ2 >> FrqLengthShift];
    }
}

}  // namespace

void RunTriangle() {
    ChannelStateRecord& ch = ChannelState[TriangleChannel];
    // The start checks the enable bit itself, so the second branch is needed just for an enable
    // write that comes without one.
    if (Written(WrittenTriFrq2)) {
        StartTriangle(ch);
    } else if (EnableWrittenClear(ChannelTriangleBit)) {
        MuteVoice(TriangleChannel);
        ClearStatus(ChannelTriangleBit);
        ch.active = false;
    }
    CountLength(ch, ChannelTriangleBit, TriangleChannel);
    if (Written(WrittenTriFrq1) && ch.active) {
        const int32_t period = TrianglePeriod();
        if (period != 0) SetRate(TriangleChannel, TriangleRate(period));
    }
    // Mutes without ending the note: the counter runs on, and a later frequency write changes the
    // rate but not the level. The sound returns with the next StartTriangle that finds a nonzero
    // load.
    if (Written(WrittenTriCntl1) && (ApuRegisters.TRICNTL1 & TriLinearLoadBits) == 0 && ch.active)
        MuteVoice(TriangleChannel);
}

void RunNoise() {
    ChannelStateRecord& ch = ChannelState[NoiseChannel];
    if (Written(WrittenRndFrq2)) {
        StartNoise(ch);
    } else if (EnableWrittenClear(ChannelNoiseBit)) {
        MuteVoice(NoiseChannel);
        ClearStatus(ChannelNoiseBit);
        ch.active = false;
    }
    CountLength(ch, ChannelNoiseBit, NoiseChannel);
    if (Written(WrittenRndFrq1) && ch.active) SetRate(NoiseChannel, NoiseRate());
    const uint8_t control = ApuRegisters.RNDCNTL1;
    if ((control & CntlConstantVolume) == 0 && ch.active) RunEnvelope(ch, control, ChannelNoiseBit, NoiseChannel);
    // The envelope works frame by frame, whereas a constant level is sent at the start and again
    // when the control register is written. Neither brings back a note that has ended.
    if (Written(WrittenRndCntl1) && (control & CntlConstantVolume) && ch.active) {
        ch.level = ConstantVolumeLevel(control);
        SendLevel(NoiseChannel, ch.level);
    }
}
