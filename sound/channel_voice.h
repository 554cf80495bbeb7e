// What the channel code of one sound frame says to its voices, and the
// per-channel steps SoundFrame runs in order.
#pragma once

#include <cstdint>

#include "console/machine.h"
#include "sound/apu.h"
#include "sound/channel_state.h"
#include "sound/sound_output.h"

namespace synth {

inline VoiceHandle VoiceFor(Console& c, int voice) { return c.SoundOutput.voices[voice]; }

inline void SetRate(Console& c, int voice, int32_t rate) { c.AudioLibrary.SetVoiceRate(c, VoiceFor(c, voice), rate); }

// Sends a channel level of the 0-5040 scale.
inline void SendLevel(Console& c, int voice, int32_t level) {
    c.AudioLibrary.SetVoiceLevel(c, VoiceFor(c, voice), level / LevelPerVoiceStep);
}

inline void MuteVoice(Console& c, int voice) { c.AudioLibrary.SetVoiceLevel(c, VoiceFor(c, voice), 0); }

inline bool VoiceIdle(Console& c, int voice) {
    int32_t idle = 1;
    c.AudioLibrary.IsVoiceIdle(c, VoiceFor(c, voice), &idle);
    return idle != 0;
}

// A missing wave starts nothing.
inline void StartWave(Console& c, int voice, SampleDescriptor* wave) {
    if (wave != nullptr) c.AudioLibrary.PlaySample(c, VoiceFor(c, voice), wave);
}

inline bool Written(Console& c, ApuWrittenFlag flag) { return c.ApuRegisters.written[flag]; }

inline bool EnableWrittenClear(Console& c, uint8_t bit) {
    return Written(c, WrittenChannelEnable) && (c.ApuRegisters.channelEnable & bit) == 0;
}

// The 64-byte pulse wave played so that one cycle lasts `period` units of
// 111860 Hz; the triangle plays at half this.
inline int32_t SquareRate(int32_t period) { return (111860 / period) * 64; }

// Bits 3-0 of a control register as a level of the 0-5040 scale.
inline int32_t ConstantVolumeLevel(uint8_t control) { return (control & CntlVolumeBits) * FullLevel / 15; }

inline void SetStatus(Console& c, uint8_t bit) { c.ApuRegisters.channelStatus |= bit; }
inline void ClearStatus(Console& c, uint8_t bit) { c.ApuRegisters.channelStatus &= static_cast<uint8_t>(~bit); }
inline bool StatusSet(Console& c, uint8_t bit) { return (c.ApuRegisters.channelStatus & bit) != 0; }

// One frame of the length counter while the status bit is set.
inline void CountLength(Console& c, ChannelStateRecord& ch, uint8_t bit, int voice) {
    if (!StatusSet(c, bit)) return;
    if (--ch.lengthCounter <= 0) {
        MuteVoice(c, voice);
        ClearStatus(c, bit);
        ch.active = false;
    }
}

}  // namespace synth

// The decay envelope of the squares and the noise, one step per frame.
void RunEnvelope(Console& c, ChannelStateRecord& ch, uint8_t control, uint8_t bit, int voice);

void RunSquare(Console& c, int channel);
void RunTriangle(Console& c);
void RunNoise(Console& c);
void RunDeltaModulation(Console& c);
// Voices 5-8, only when the mapper number is 19.
void RunNamco106Channels(Console& c);
