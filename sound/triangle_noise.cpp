// The triangle and noise channels.
#include "sound/channel_voice.h"

using namespace synth;

namespace {

constexpr uint8_t TriangleBit = 0x04;
constexpr uint8_t NoiseBit = 0x08;

inline int32_t TrianglePeriod() { return ApuRegisters.TRIFRQ1 + 256 * (ApuRegisters.TRIFRQ2 & 7); }

// The triangle's 32-step cycle is twice as long as a pulse's at one period.
inline int32_t TriangleRate(int32_t period) { return SquareRate(period) / 2; }

inline int32_t NoiseRate() { return NoiseRateTable[ApuRegisters.RNDFRQ1 & 15] * 8; }

void StartTriangle(ChannelStateRecord& ch) {
    const bool idle = VoiceIdle(TriangleChannel);
    const int32_t period = TrianglePeriod();
    if (period <= 7 || (ApuRegisters.channelEnable & TriangleBit) == 0) {
        MuteVoice(TriangleChannel);
        ClearStatus(TriangleBit);
        ch.active = false;
        return;
    }
    if (idle) StartWave(TriangleChannel, SoundOutput.triangleWave);
    const uint8_t control = ApuRegisters.TRICNTL1;
    const int32_t linear = control & 0x7F;  // linear-counter load
    ch.level = linear != 0 ? FullLevel : 0;
    SendLevel(TriangleChannel, ch.level);
    SetRate(TriangleChannel, TriangleRate(period));
    ch.active = true;
    if (control & 0x80) {  // length halt
        ClearStatus(TriangleBit);
        ch.lengthCounter = 0;
    } else {
        // The linear counter counts quarter frames: whichever runs out first.
        SetStatus(TriangleBit);
        int32_t length = LengthTable[ApuRegisters.TRIFRQ2 >> 3] / 2;
        if (linear / 4 < length) length = linear / 4;
        ch.lengthCounter = length < 1 ? 1 : length;
    }
}

void StartNoise(ChannelStateRecord& ch) {
    const bool idle = VoiceIdle(NoiseChannel);
    if ((ApuRegisters.channelEnable & NoiseBit) == 0) {
        MuteVoice(NoiseChannel);
        ClearStatus(NoiseBit);
        ch.active = false;
        return;
    }
    const uint8_t control = ApuRegisters.RNDCNTL1;
    if (idle) StartWave(NoiseChannel, SoundOutput.noiseWave);
    ch.level = (control & 0x10) ? ConstantVolumeLevel(control) : FullLevel;
    SendLevel(NoiseChannel, ch.level);
    SetRate(NoiseChannel, NoiseRate());
    ch.active = true;
    if (control & 0x20) {  // length halt
        ClearStatus(NoiseBit);
        ch.lengthCounter = 0;
    } else {
        SetStatus(NoiseBit);
        ch.lengthCounter = LengthTable[ApuRegisters.RNDFRQ2 >> 3];
    }
}

}  // namespace

void RunTriangle() {
    ChannelStateRecord& ch = ChannelState[TriangleChannel];
    if (Written(WrittenTriFrq2)) {
        StartTriangle(ch);
    } else if (EnableWrittenClear(TriangleBit)) {
        MuteVoice(TriangleChannel);
        ClearStatus(TriangleBit);
        ch.active = false;
    }
    CountLength(ch, TriangleBit, TriangleChannel);
    if (Written(WrittenTriFrq1) && ch.active) {
        const int32_t period = TrianglePeriod();
        if (period != 0) SetRate(TriangleChannel, TriangleRate(period));
    }
    if (Written(WrittenTriCntl1) && (ApuRegisters.TRICNTL1 & 0x7F) == 0 && ch.active) MuteVoice(TriangleChannel);
}

void RunNoise() {
    ChannelStateRecord& ch = ChannelState[NoiseChannel];
    if (Written(WrittenRndFrq2)) {
        StartNoise(ch);
    } else if (EnableWrittenClear(NoiseBit)) {
        MuteVoice(NoiseChannel);
        ClearStatus(NoiseBit);
        ch.active = false;
    }
    CountLength(ch, NoiseBit, NoiseChannel);
    if (Written(WrittenRndFrq1) && ch.active) SetRate(NoiseChannel, NoiseRate());
    const uint8_t control = ApuRegisters.RNDCNTL1;
    if ((control & 0x10) == 0 && ch.active) RunEnvelope(ch, control, NoiseBit, NoiseChannel);
    if (Written(WrittenRndCntl1) && (control & 0x10) && ch.active) {
        ch.level = ConstantVolumeLevel(control);
        SendLevel(NoiseChannel, ch.level);
    }
}
