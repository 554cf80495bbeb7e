// The delta-modulation channel: samples from program memory, which the mixer
// decodes as it plays them, and the $4011 writes collected into PCM samples.
#include <algorithm>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "console/machine.h"
#include "cpu/cpu.h"
#include "sound/channel_voice.h"

using namespace synth;

namespace {

constexpr uint16_t DecodedRate = 22050;
// Collected $4011 bytes are played every this many frames, spread over them.
constexpr int32_t PcmFlushFrames = 10;
constexpr int32_t PcmRatePerByte = 6;  // 60 frames a second / 10


inline int8_t Clamp(int v) { return static_cast<int8_t>(v < -128 ? -128 : (v > 127 ? 127 : v)); }

// Eight signed lanes of a 64-bit word added with saturation.
inline uint64_t SaturatingAdd8(uint64_t a, uint64_t b) {
    constexpr uint64_t High = 0x8080808080808080ull;
    constexpr uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t sum = ((a & Low7) + (b & Low7)) ^ ((a ^ b) & High);
    // A lane overflows when both inputs share a sign the sum does not have.
    const uint64_t overflow = ~(a ^ b) & (a ^ sum) & High;
    const uint64_t mask = (overflow >> 7) * 0xFF;
    // $7F for a positive input lane, $80 for a negative one.
    const uint64_t limit = Low7 + ((a & High) >> 7);
    return (sum & ~mask) | (limit & mask);
}

// Program memory from the channel's start address on. The console's sample
// address counter wraps from $FFFF to $8000, and so does this read.
void ReadSampleBytes(Console& c, uint32_t address, int n) {
    // Whole runs at once: up to the end of a window, or of the address space.
    for (int i = 0; i < n;) {
        const int run =
            std::min({n - i, 0x2000 - static_cast<int>(address & 0x1FFF), 0x10000 - static_cast<int>(address)});
        std::memcpy(c.DmcDecode.sampleBytes + i, c.PrgBankTable[(address >> 13) - 3] + (address & 0x1FFF), static_cast<size_t>(run));
        i += run;
        address += static_cast<uint32_t>(run);
        if (address == 0x10000) address = 0x8000;
    }
}

// A sample of the n bytes in DmcDecode.sampleBytes. Games restart the
// channel every frame with a sample of thousands of bytes and play a few
// dozen of them: the mixer decodes only what it plays.
SampleDescriptor* CreateDeltaSample(Console& c, int n, uint16_t format) {
    SampleDescriptor* d = new (std::nothrow) SampleDescriptor{};
    if (d == nullptr) return nullptr;
    d->length = static_cast<uint32_t>(8 * n);
    d->loopStart = 0;
    d->loopEnd = d->length;
    d->sampleRate = DecodedRate;
    d->format = format;
    if (c.AudioLibrary.NewSample(c, d) != 0 || d->data == nullptr ||
        c.AudioLibrary.LoadDeltaBytes(c, d, c.DmcDecode.sampleBytes, static_cast<uint32_t>(n)) != 0) {
        DestroySample(c, d);
        return nullptr;
    }
    return d;
}

void StartDeltaModulationSample(Console& c) {
    const int n = c.ApuRegisters.DMCLEN * 16;
    if (c.SoundOutput.dmcWave != nullptr) {
        c.AudioLibrary.HaltVoice(c, VoiceFor(c, DmcChannel));
        DestroySample(c, c.SoundOutput.dmcWave);
        c.SoundOutput.dmcWave = nullptr;
    }
    ReadSampleBytes(c, 0xC000 + 64 * c.ApuRegisters.DMCADDR, n);
    const uint16_t format = (c.ApuRegisters.DMCCNTL & DmcLoop) ? SampleLooping : SampleOneShot;
    c.SoundOutput.dmcWave = CreateDeltaSample(c, n, format);
}

void FlushPcm(Console& c) {
    ApuRegistersRecord& r = c.ApuRegisters;
    SampleDescriptor* pcm = CreateSample(c, reinterpret_cast<const int8_t*>(r.pcmBuffer),
                                         static_cast<uint32_t>(r.pcmCount), DecodedRate, SampleOneShot);
    if (pcm != nullptr) {
        c.AudioLibrary.PlaySample(c, VoiceFor(c, DmcChannel), pcm);
        c.AudioLibrary.SetVoiceLevel(c, VoiceFor(c, DmcChannel), 64);
        SetRate(c, DmcChannel, r.pcmCount * PcmRatePerByte);
    }
    DestroySample(c, c.SoundOutput.dmcWave);
    r.pcmCount = 0;
    c.SoundOutput.dmcWave = pcm;
}

}  // namespace

void DecodeDpcmPlain(const uint8_t* bytes, int n, int8_t* out, int8_t start) {
    int level = start;
    for (int i = 0; i < n; ++i, out += 8) {
        const std::array<int8_t, 8>& steps = DpcmStepTable[bytes[i]];
        for (int j = 0; j < 8; ++j) out[j] = Clamp(level + steps[j]);
        level = out[7];
    }
}

#if defined(__x86_64__)
// Eight lanes in an SSE2 register (there on every x86-64 processor): the
// saturating add is one instruction, and the last output is spread over
// the lanes for the next byte without a trip through memory.
void DecodeDpcmLanes(const uint8_t* bytes, int n, int8_t* out, int8_t level) {
    __m128i levels = _mm_set1_epi8(level);
    for (int i = 0; i < n; ++i, out += 8) {
        const __m128i steps = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(DpcmStepTable[bytes[i]].data()));
        const __m128i row = _mm_adds_epi8(steps, levels);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), row);
        const __m128i last = _mm_srli_epi64(row, 56);  // output 7 alone in byte 0
        levels = _mm_shufflelo_epi16(_mm_unpacklo_epi8(last, last), 0);
    }
}
#else
void DecodeDpcmLanes(const uint8_t* bytes, int n, int8_t* out, int8_t level) {
    uint64_t levels;
    std::memcpy(&levels, DpcmLevelTable[static_cast<uint8_t>(level)].data(), 8);
    for (int i = 0; i < n; ++i, out += 8) {
        uint64_t steps;
        std::memcpy(&steps, DpcmStepTable[bytes[i]].data(), 8);
        const uint64_t row = SaturatingAdd8(steps, levels);
        std::memcpy(out, &row, 8);
        std::memcpy(&levels, DpcmLevelTable[static_cast<uint8_t>(out[7])].data(), 8);
    }
}
#endif

void RunDeltaModulation(Console& c) {
    ApuRegistersRecord& r = c.ApuRegisters;
    if (r.pcmCount != 0) {
        if (c.SoundFrameState.frameCount % PcmFlushFrames == 0) FlushPcm(c);
        return;
    }
    if (Written(c, WrittenChannelEnable) && (r.channelEnable & ChannelDmcBit)) {
        if (r.DMCLEN == 0) {
            c.AudioLibrary.HaltVoice(c, VoiceFor(c, DmcChannel));
            ClearStatus(c, ChannelDmcBit | ApuStatusDmcIrq);
            return;
        }
        c.SoundFrameState.dmcPlaying = true;
        StartDeltaModulationSample(c);
        if (c.SoundOutput.dmcWave != nullptr) {
            c.AudioLibrary.PlaySample(c, VoiceFor(c, DmcChannel), c.SoundOutput.dmcWave);
            c.AudioLibrary.SetVoiceLevel(c, VoiceFor(c, DmcChannel), 64);
            SetRate(c, DmcChannel, DmcRateTable[r.DMCCNTL & DmcRateBits]);
        }
    } else if (Written(c, WrittenChannelEnable)) {
        c.SoundFrameState.dmcPlaying = false;
        if (!VoiceIdle(c, DmcChannel)) c.AudioLibrary.HaltVoice(c, VoiceFor(c, DmcChannel));
        ClearStatus(c, ChannelDmcBit | ApuStatusDmcIrq);
    } else if (VoiceIdle(c, DmcChannel)) {
        ClearStatus(c, ChannelDmcBit | ApuStatusDmcIrq);
        // A one-shot sample has ended: the channel's end-of-sample interrupt.
        if (c.SoundFrameState.dmcPlaying && (r.DMCCNTL & DmcIrqEnable)) {
            SetStatus(c, ApuStatusDmcIrq);
            Irq(c);
        }
        c.SoundFrameState.dmcPlaying = false;
    }
}
