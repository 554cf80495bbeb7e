// The two pulse channels with their sweep units, and the decay envelope
// they share with the noise channel.
#include "console/machine.h"
#include "sound/channel_voice.h"

using namespace synth;

namespace {

// Member pointers let one body of code serve both pulse channels. The sweep register has no
// written flag here because its current value is read on each run, not just after a write.
struct SquareWiring {
    uint8_t ApuRegistersRecord::*control;
    uint8_t ApuRegistersRecord::*sweep;
    uint8_t ApuRegistersRecord::*frq1;
    uint8_t ApuRegistersRecord::*frq2;
    ApuWrittenFlag controlWritten, frq1Written, frq2Written;
    uint8_t bit;  // in channelEnable and channelStatus
};

constexpr SquareWiring Squares[2] = {
    {&ApuRegistersRecord::SQR1CNTL1, &ApuRegistersRecord::SQR1CNTL2, &ApuRegistersRecord::SQR1FRQ1,
     &ApuRegistersRecord::SQR1FRQ2, WrittenSqr1Cntl1, WrittenSqr1Frq1, WrittenSqr1Frq2, ChannelSquare1Bit},
    {&ApuRegistersRecord::SQR2CNTL1, &ApuRegistersRecord::SQR2CNTL2, &ApuRegistersRecord::SQR2FRQ1,
     &ApuRegistersRecord::SQR2FRQ2, WrittenSqr2Cntl1, WrittenSqr2Frq1, WrittenSqr2Frq2, ChannelSquare2Bit},
};

// The mask drops the length index that shares the byte with the period's high bits. With 0x40 in
// the first register and high bits of 1, the period is 64 + 256 = 320.
inline int32_t PeriodOf(Console& c, const SquareWiring& w) {
    return c.ApuRegisters.*w.frq1 + 256 * (c.ApuRegisters.*w.frq2 & FrqPeriodHighBits);
}

// Frames on which a sweep of this rate acts (bits 6-4 of the sweep register).
bool SweepActsThisFrame(int rate, int32_t frame) {
    switch (rate) {
        case 2: return frame % 4 != 1;
        case 3: return frame % 2 == 0;
        case 4: return frame % 6 != 1;
        case 5: return frame % 3 == 0;
        case 6: return frame % 8 != 2;
        case 7: return frame % 4 == 0;
        default: return true;  // 0 and 1
    }
}

// Moves the period by a fraction of itself on each frame where the sweep acts: with a shift of 2,
// a period of 400 becomes 500 going up or 300 going down. A shift of 0 leaves the pitch alone.
void RunSweep(Console& c, ChannelStateRecord& ch, const SquareWiring& w, int voice) {
    const uint8_t sweep = c.ApuRegisters.*w.sweep;
    const int shift = sweep & SweepShiftBits;
    if (shift == 0 || !SweepActsThisFrame((sweep >> SweepRateShift) & SweepRateBits, c.SoundFrameState.frameCount))
        return;
    const int32_t period = PeriodOf(c, w);
    int32_t next;
    if (sweep & SweepNegate) {
        next = period - (period >> shift);
        // A result of 0 is the signal, tested below, that the sweep has ended the note. With a
        // shift of 1, a period of 8 would become 4 and so ends here.
        if (next < 8) next = 0;
    } else {
        next = period + (period >> shift);
        // The limit looks at the period before the step: 1023 with a shift of 1 still moves to
        // 1534, while 1024 ends the note.
        if (period > 1023) next = 0;
    }
    // The swept period goes back into the registers, so a register dump shows it.
    c.ApuRegisters.*w.frq1 = static_cast<uint8_t>(next & 0xFF);
    // The length index in the upper bits must survive. Storing straight into the fields sets no
    // written flag, so the next run does not take a sweep step for a new note.
    c.ApuRegisters.*w.frq2 =
        static_cast<uint8_t>((c.ApuRegisters.*w.frq2 & FrqLengthBits) | ((next >> 8) & FrqPeriodHighBits));
    if (next != 0) {
        SetRate(c, voice, SquareRate(next));
    } else {
        MuteVoice(c, voice);
        ClearStatus(c, w.bit);
        // Also keeps the envelope and volume steps later in the same run from raising the level
        // again.
        ch.active = false;
    }
}

// Begins a note after a write to the second frequency register. A disabled channel is dealt with
// first, so it never loads a length or touches the wave.
void StartSquare(Console& c, ChannelStateRecord& ch, const SquareWiring& w, int voice) {
    // Asked before the voice is touched, so it tells whether the last note's wave is still
    // running.
    const bool idle = VoiceIdle(c, voice);
    const uint8_t control = c.ApuRegisters.*w.control;
    if ((c.ApuRegisters.channelEnable & w.bit) == 0) {
        MuteVoice(c, voice);
        ClearStatus(c, w.bit);
        ch.lengthCounter = 0;
        ch.active = false;
        return;
    }
    const uint8_t duty = control >> CntlDutyShift;
    // A voice already playing this duty keeps its place in the wave; the new note then changes
    // just its level and rate.
    if (duty != ch.lastDuty || idle) StartWave(c, voice, c.SoundOutput.dutyWaves[duty]);
    ch.lastDuty = duty;
    // An envelope note begins at full level, and RunSquare takes its first decay step in the same
    // run.
    ch.level = (control & CntlConstantVolume) ? ConstantVolumeLevel(control) : FullLevel;
    SendLevel(c, voice, ch.level);
    const bool halt = control & CntlLengthHalt;  // the note does not time out
    const int32_t period = PeriodOf(c, w);
    const int32_t length = LengthTable[c.ApuRegisters.*w.frq2 >> FrqLengthShift];
    // Below 8 an untimed note stays active, so later period writes and sweeps still reach it; a
    // timed one goes inactive although its length is loaded below.
    if (period > 7) {
        SetRate(c, voice, SquareRate(period));
        ch.active = true;
    } else {
        // Too high to hear: silent, but a timed note still counts down.
        ch.active = halt;
        SetRate(c, voice, 0);
        MuteVoice(c, voice);
    }
    if (halt) {
        ClearStatus(c, w.bit);
        ch.lengthCounter = 0;
    } else {
        SetStatus(c, w.bit);
        ch.lengthCounter = length;
    }
}

}  // namespace

// Takes one decay step of 1260 divided by the volume bits plus one: 0 drops the level by 1260, 3
// by 315. The added one keeps the divisor from being 0. The caller must have checked that the note
// is active and not at constant volume.
void RunEnvelope(Console& c, ChannelStateRecord& ch, uint8_t control, uint8_t bit, int voice) {
    const bool loop = control & CntlLengthHalt;
    if (ch.level == 0 && loop) {
        ch.level = FullLevel;  // reaches the voice from the next step on
        return;
    }
    const int32_t next = ch.level - 1260 / ((control & CntlVolumeBits) + 1);
    ch.level = next < 0 ? 0 : next;
    SendLevel(c, voice, ch.level);
    // Only an exact landing on 0 ends the note; an overshoot stays active.
    if (next == 0 && !loop) {
        ClearStatus(c, bit);
        ch.active = false;
    }
}

// The channel number, 0 or 1, also picks the wiring and the voice. Note start or disable comes
// first, then length, period, sweep and level, because the later steps depend on the active flag
// that earlier ones may change.
void RunSquare(Console& c, int channel) {
    ChannelStateRecord& ch = c.ChannelState[channel];
    const SquareWiring& w = Squares[channel];
    const int voice = channel;
    if (Written(c, w.frq2Written)) {
        StartSquare(c, ch, w, voice);
    } else if (EnableWrittenClear(c, w.bit)) {
        MuteVoice(c, voice);
        ClearStatus(c, w.bit);
        ch.active = false;
    }
    CountLength(c, ch, w.bit, voice);
    if (Written(c, w.frq1Written) && ch.active) {
        // A period of 0 gives no usable rate, so the voice keeps its last one.
        const int32_t period = PeriodOf(c, w);
        if (period != 0) SetRate(c, voice, SquareRate(period));
    }
    const uint8_t control = c.ApuRegisters.*w.control;
    // Follows the period write, so a sweep step in the same run starts from the new pitch and its
    // rate is the one that stays.
    if ((c.ApuRegisters.*w.sweep & SweepEnable) && ch.active) RunSweep(c, ch, w, voice);
    if ((control & CntlConstantVolume) == 0 && ch.active) RunEnvelope(c, ch, control, w.bit, voice);
    // Applies a new constant volume in mid-note. When the envelope is on instead, RunEnvelope
    // carries on from the current level.
    if (Written(c, w.controlWritten) && (control & CntlConstantVolume) && ch.active) {
        ch.level = ConstantVolumeLevel(control);
        SendLevel(c, voice, ch.level);
    }
}
