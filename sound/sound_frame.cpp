// The sound frame: once per emulated frame the registers written during the
// frame become voice operations, then the frame's output is mixed.
#include <cstring>

#include "mappers/board.h"
#include "sound/channel_voice.h"

ChannelStateRecord ChannelState[4];
SoundFrameStateRecord SoundFrameState;

void ResetChannels() {
    for (ChannelStateRecord& ch : ChannelState) ch = ChannelStateRecord{};
    SoundFrameState = SoundFrameStateRecord{};
    ApuRegisters.pcmCount = 0;
    ApuRegisters.pcmWritesThisFrame = 0;
}

void SoundFrame() {
    ApuRegistersRecord& r = ApuRegisters;
    ++SoundFrameState.frameCount;
    // A single stray $4011 write (a level set, not a stream) is dropped.
    if (r.pcmWritesThisFrame < 2 && r.pcmCount < 2) r.pcmCount = 0;
    r.pcmWritesThisFrame = 0;

    RunSquare(Square1Channel);
    RunSquare(Square2Channel);
    RunTriangle();
    RunNoise();
    RunDeltaModulation();
    if (CurrentBoard->soundFrame) CurrentBoard->soundFrame();

    AudioLibrary.MixPending();
    std::memset(r.written, 0, sizeof r.written);
}
