// The Namco 106's four extra channels on voices 5-8, driven from its chip
// RAM every frame. Each channel is played as a plain 50 per cent pulse; the
// chip's own wave bytes in its RAM are not used.
#include "console/machine.h"
#include "mappers/mapper_state.h"
#include "sound/channel_voice.h"

using namespace synth;

namespace {

constexpr int FirstNamcoVoice = 5;
constexpr int NamcoChannels = 4;
// The channel registers of the last four channels: eight bytes each from $60.
constexpr int FirstChannelBase = 0x60;
constexpr int ChannelStride = 8;
constexpr int HalfDutyWave = 2;

}  // namespace

void RunNamco106Channels(Console& c) {
    const uint8_t* ram = c.MapperState.namco.ram;
    for (int i = 0; i < NamcoChannels; ++i) {
        const uint8_t* ch = ram + FirstChannelBase + ChannelStride * i;
        const int voice = FirstNamcoVoice + i;
        // 18-bit frequency: +0 low, +2 middle, bits 1-0 of +4 high.
        const int32_t f = ch[0] + 256 * ch[2] + 65536 * (ch[4] & 3);
        if (VoiceIdle(c, voice)) StartWave(c, voice, c.SoundOutput.dutyWaves[HalfDutyWave]);
        // +7 bits 3-0: the channel's volume, sent as a voice level directly.
        c.AudioLibrary.SetVoiceLevel(c, VoiceFor(c, voice), (ch[7] & 15) * 3);
        SetRate(c, voice, f * 2238 / 1237);
    }
}
