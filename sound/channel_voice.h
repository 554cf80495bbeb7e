// What the channel code of one sound frame says to its voices, and the
// per-channel steps SoundFrame runs in order.
#pragma once

#include <cstdint>

#include "sound/apu.h"
#include "sound/channel_state.h"
#include "sound/sound_output.h"

namespace synth {

inline VoiceHandle VoiceFor(int voice) { return SoundOutput.voices[voice]; }

inline void SetRate(int voice, int32_t rate) { AudioLibrary.SetVoiceRate(VoiceFor(voice), rate); }

// Sends a channel level of the 0-5040 scale.
inline void SendLevel(int voice, int32_t level) {
    AudioLibrary.SetVoiceLevel(VoiceFor(voice), level / LevelPerVoiceStep);
}

inline void MuteVoice(int voice) { AudioLibrary.SetVoiceLevel(VoiceFor(voice), 0); }

inline bool VoiceIdle(int voice) {
    int32_t idle = 1;
    AudioLibrary.IsVoiceIdle(VoiceFor(voice), &idle);
    return idle != 0;
}

// A missing wave starts nothing.
inline void StartWave(int voice, SampleDescriptor* wave) {
    if (wave != nullptr) AudioLibrary.PlaySample(VoiceFor(voice), wave);
}

inline bool Written(ApuWrittenFlag flag) { return ApuRegisters.written[flag]; }

inline bool EnableWrittenClear(uint8_t bit) {
    return Written(WrittenChannelEnable) && (ApuRegisters.channelEnable & bit) == 0;
}

// The 64-byte pulse wave played so that one cycle lasts `period` units of
// 111860 Hz; the triangle plays at half this.
inline int32_t SquareRate(int32_t period) { return (111860 / period) * 64; }

// Bits 3-0 of a control register as a level of the 0-5040 scale.
inline int32_t ConstantVolumeLevel(uint8_t control) { return (control & CntlVolumeBits) * FullLevel / 15; }

inline void SetStatus(uint8_t bit) { ApuRegisters.channelStatus |= bit; }
inline void ClearStatus(uint8_t bit) { ApuRegisters.channelStatus &= static_cast<uint8_t>(~bit); }
inline bool StatusSet(uint8_t bit) { return (ApuRegisters.channelStatus & bit) != 0; }

// One frame of the length counter while the status bit is set.
inline void CountLength(ChannelStateRecord& ch, uint8_t bit, int voice) {
    if (!StatusSet(bit)) return;
    if (--ch.lengthCounter <= 0) {
        MuteVoice(voice);
        ClearStatus(bit);
        ch.active = false;
    }
}

}  // namespace synth

// The decay envelope of the squares and the noise, one step per frame.
void RunEnvelope(ChannelStateRecord& ch, uint8_t control, uint8_t bit, int voice);

void RunSquare(int channel);
void RunTriangle();
void RunNoise();
void RunDeltaModulation();
// Voices 5-8, only when the mapper number is 19.
void RunNamco106Channels();
