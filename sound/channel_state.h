// Per-channel state of the frame-granular synthesis: the sound unit's
// channels become voice starts, rates and levels once per frame.
#pragma once

#include <array>
#include <cstdint>

struct Console;

// Loudness scale of a channel; the voice level sent is level / 90, 0 to 56.
constexpr int32_t FullLevel = 5040;
constexpr int32_t LevelPerVoiceStep = 90;

struct ChannelStateRecord {
    int32_t level;          // 0 to FullLevel
    int32_t lengthCounter;  // frames left; counted while the status bit is set
    bool active;            // register writes still reach the voice
    uint8_t lastDuty;       // squares: duty index of the pulse wave started last
};

// Channel order, which is also the voice order.
enum SoundChannel { Square1Channel, Square2Channel, TriangleChannel, NoiseChannel, DmcChannel };

// Square 1, square 2, triangle, noise.

struct SoundFrameStateRecord {
    bool dmcPlaying;     // a delta-modulation sample started and its end not yet handled
    int32_t frameCount;  // sound frames since start-up
};


// Frames, by the length index of the FRQ2 registers (bits 7-3).
extern const uint8_t LengthTable[32];
// The noise channel's rates by RNDFRQ1 bits 3-0.
extern const int32_t NoiseRateTable[16];
// Delta-modulation playback rates in samples per second, by DMCCNTL bits 3-0.
extern const int32_t DmcRateTable[16];
// [b][j]: the running sum over bits 0..j of b, lowest first, of +12 for a
// set bit and -12 for a clear one.
using DpcmRows = std::array<std::array<int8_t, 8>, 256>;
extern const DpcmRows DpcmStepTable;
// [v]: eight copies of v as a signed byte, the level row the eight-lane
// decoder adds.
extern const DpcmRows DpcmLevelTable;

// The longest delta-modulation sample: 255 x 16 bytes.
constexpr int MaxDmcBytes = 255 * 16;

// The bytes of the delta-modulation sample being started, read from program
// memory; the mixer decodes them as it plays them.
struct DmcDecodeRecord {
    uint8_t sampleBytes[MaxDmcBytes];
};

// Once per frame, after the frame runner.
void SoundFrame(Console& c);
// All channel state, pcmCount and pcmWritesThisFrame to 0.
void ResetChannels(Console& c);

// Decodes n delta-modulation bytes into 8 x n levels, starting from `level`
// (0 at a sample's start, the last output so far when going on).
// The plain and the eight-lane forms give identical bytes.
void DecodeDpcmPlain(const uint8_t* bytes, int n, int8_t* out, int8_t level = 0);
void DecodeDpcmLanes(const uint8_t* bytes, int n, int8_t* out, int8_t level = 0);
