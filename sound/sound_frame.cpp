// The sound frame: once per emulated frame the registers written during the
// frame become voice operations, then the frame's output is mixed.
#include <cstring>

#include "console/machine.h"
#include "mappers/board.h"
#include "sound/channel_voice.h"


void ResetChannels(Console& c) {
    for (ChannelStateRecord& ch : c.ChannelState) ch = ChannelStateRecord{};
    c.SoundFrameState = SoundFrameStateRecord{};
    c.ApuRegisters.pcmCount = 0;
    c.ApuRegisters.pcmWritesThisFrame = 0;
}

void SoundFrame(Console& c) {
    ApuRegistersRecord& r = c.ApuRegisters;
    ++c.SoundFrameState.frameCount;
    // A single stray $4011 write (a level set, not a stream) is dropped.
    if (r.pcmWritesThisFrame < 2 && r.pcmCount < 2) r.pcmCount = 0;
    r.pcmWritesThisFrame = 0;

    RunSquare(c, Square1Channel);
    RunSquare(c, Square2Channel);
    RunTriangle(c);
    RunNoise(c);
    RunDeltaModulation(c);
    if (c.CurrentBoard->soundFrame) c.CurrentBoard->soundFrame(c);

    c.AudioLibrary.MixPending(c);
    std::memset(r.written, 0, sizeof r.written);
}
