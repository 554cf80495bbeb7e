// The triangle and noise channels.
#include "console/machine.h"
#include "sound/channel_voice.h"

using namespace synth;

namespace {

// TRIFRQ2 also holds the length index, which the mask keeps out of the period.
inline int32_t TrianglePeriod(Console& c) { return c.ApuRegisters.TRIFRQ1 + 256 * (c.ApuRegisters.TRIFRQ2 & FrqPeriodHighBits); }

// The triangle's 32-step cycle is twice as long as a pulse's at one period.
inline int32_t TriangleRate(int32_t period) { return SquareRate(period) / 2; }

inline int32_t NoiseRate(Console& c) { return NoiseRateTable[c.ApuRegisters.RNDFRQ1 & NoiseRateBits] * 8; }

// Begins a note after a write to TRIFRQ2. Unlike on the pulse channels, a period of 7 or less ends
// the note outright, just as a disabled channel does, and the length counter keeps its old value
// on that path.
void StartTriangle(Console& c, ChannelStateRecord& ch) {
    const bool idle = VoiceIdle(c, TriangleChannel);
    const int32_t period = TrianglePeriod(c);
    if (period <= 7 || (c.ApuRegisters.channelEnable & ChannelTriangleBit) == 0) {
        MuteVoice(c, TriangleChannel);
        ClearStatus(c, ChannelTriangleBit);
        ch.active = false;
        return;
    }
    // With a single triangle wave there is no duty to compare: a running voice keeps its place, an
    // idle one starts the wave.
    if (idle) StartWave(c, TriangleChannel, c.SoundOutput.triangleWave);
    const uint8_t control = c.ApuRegisters.TRICNTL1;
    const int32_t linear = control & TriLinearLoadBits;
    // The triangle has no volume setting, so the linear load only decides between full level and
    // silence. The note becomes active either way.
    ch.level = linear != 0 ? FullLevel : 0;
    SendLevel(c, TriangleChannel, ch.level);
    SetRate(c, TriangleChannel, TriangleRate(period));
    ch.active = true;
    if (control & TriLengthHalt) {
        ClearStatus(c, ChannelTriangleBit);
        ch.lengthCounter = 0;
    } else {
        // The linear counter counts quarter frames: whichever runs out first.
        SetStatus(c, ChannelTriangleBit);
        int32_t length = LengthTable[c.ApuRegisters.TRIFRQ2 >> FrqLengthShift] / 2;
        if (linear / 4 < length) length = linear / 4;
        // A linear load below 4 divides to 0, so a load of 3 would begin with a counter already
        // spent; the note gets 1 instead. A load of 40 gives 10 unless the halved table length is
        // shorter.
        ch.lengthCounter = length < 1 ? 1 : length;
    }
}

// Begins a note after a write to RNDFRQ2. There is no period limit to check, since the rate comes
// from a table.
void StartNoise(Console& c, ChannelStateRecord& ch) {
    const bool idle = VoiceIdle(c, NoiseChannel);
    if ((c.ApuRegisters.channelEnable & ChannelNoiseBit) == 0) {
        MuteVoice(c, NoiseChannel);
        ClearStatus(c, ChannelNoiseBit);
        ch.active = false;
        return;
    }
    const uint8_t control = c.ApuRegisters.RNDCNTL1;
    if (idle) StartWave(c, NoiseChannel, c.SoundOutput.noiseWave);
    // An envelope note begins at full level; RunNoise then takes the first decay step in the same
    // run.
    ch.level = (control & CntlConstantVolume) ? ConstantVolumeLevel(control) : FullLevel;
    SendLevel(c, NoiseChannel, ch.level);
    SetRate(c, NoiseChannel, NoiseRate(c));
    ch.active = true;
    // The length index in RNDFRQ2 matters only to a timed note. An untimed one holds its counter
    // at 0 and its status bit clear, with the active flag alone marking it as running.
    if (control & CntlLengthHalt) {
        ClearStatus(c, ChannelNoiseBit);
        ch.lengthCounter = 0;
    } else {
        SetStatus(c, ChannelNoiseBit);
        ch.lengthCounter = LengthTable[c.ApuRegisters.RNDFRQ2 >> FrqLengthShift];
    }
}

}  // namespace

// Follows the order of the pulse channels, but has neither sweep nor envelope. The disable test is
// reached only without a TRIFRQ2 write, because StartTriangle checks the enable bit itself.
void RunTriangle(Console& c) {
    ChannelStateRecord& ch = c.ChannelState[TriangleChannel];
    if (Written(c, WrittenTriFrq2)) {
        StartTriangle(c, ch);
    } else if (EnableWrittenClear(c, ChannelTriangleBit)) {
        MuteVoice(c, TriangleChannel);
        ClearStatus(c, ChannelTriangleBit);
        ch.active = false;
    }
    CountLength(c, ch, ChannelTriangleBit, TriangleChannel);
    if (Written(c, WrittenTriFrq1) && ch.active) {
        const int32_t period = TrianglePeriod(c);
        // A period of 0 leaves the last rate in place.
        if (period != 0) SetRate(c, TriangleChannel, TriangleRate(period));
    }
    // Clearing the linear load silences the voice in mid-note, but the note stays active and its
    // status bit is not touched here.
    if (Written(c, WrittenTriCntl1) && (c.ApuRegisters.TRICNTL1 & TriLinearLoadBits) == 0 && ch.active)
        MuteVoice(c, TriangleChannel);
}

// The level steps come last, so a note started, disabled or timed out earlier in the run is
// already reflected in the active flag they test.
void RunNoise(Console& c) {
    ChannelStateRecord& ch = c.ChannelState[NoiseChannel];
    if (Written(c, WrittenRndFrq2)) {
        StartNoise(c, ch);
    } else if (EnableWrittenClear(c, ChannelNoiseBit)) {
        MuteVoice(c, NoiseChannel);
        ClearStatus(c, ChannelNoiseBit);
        ch.active = false;
    }
    CountLength(c, ch, ChannelNoiseBit, NoiseChannel);
    if (Written(c, WrittenRndFrq1) && ch.active) SetRate(c, NoiseChannel, NoiseRate(c));
    const uint8_t control = c.ApuRegisters.RNDCNTL1;
    // Shares the pulse channels' decay, passing the noise channel's own status bit and voice.
    if ((control & CntlConstantVolume) == 0 && ch.active) RunEnvelope(c, ch, control, ChannelNoiseBit, NoiseChannel);
    if (Written(c, WrittenRndCntl1) && (control & CntlConstantVolume) && ch.active) {
        ch.level = ConstantVolumeLevel(control);
        SendLevel(c, NoiseChannel, ch.level);
    }
}
