// The delta-modulation channel: samples from program memory decoded whole
// when they start, and the $4011 writes collected into PCM samples.
#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

#include "cpu/cpu.h"
#include "sound/channel_voice.h"

using namespace synth;

namespace {

constexpr uint16_t DecodedRate = 22050;
// Collected $4011 bytes are played every this many frames, spread over them.
constexpr int32_t PcmFlushFrames = 10;
constexpr int32_t PcmRatePerByte = 6;  // 60 frames a second / 10

constexpr int MaxDmcBytes = 255 * 16;

uint8_t SampleBytes[MaxDmcBytes];
int8_t DecodeBuffer[DecodeBufferSize];

// What DecodeBuffer was decoded from. Games restart the channel with the
// same sample again and again, often every frame; the same bytes through the
// same decoder need no second decoding.
struct DecodeSource {
    bool valid;
    bool vectorDecoder;
    int byteCount;
    uint8_t bytes[MaxDmcBytes];
};
DecodeSource decodeSource;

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
void ReadSampleBytes(uint32_t address, int n) {
    // Whole runs at once: up to the end of a window, or of the address space.
    for (int i = 0; i < n;) {
        const int run =
            std::min({n - i, 0x2000 - static_cast<int>(address & 0x1FFF), 0x10000 - static_cast<int>(address)});
        std::memcpy(SampleBytes + i, PrgBankTable[(address >> 13) - 3] + (address & 0x1FFF), static_cast<size_t>(run));
        i += run;
        address += static_cast<uint32_t>(run);
        if (address == 0x10000) address = 0x8000;
    }
}

// The n bytes of SampleBytes decoded into DecodeBuffer.
void Decode(int n) {
    DecodeSource& d = decodeSource;
    if (d.valid && d.byteCount == n && d.vectorDecoder == SoundOutput.vectorDecoder &&
        std::memcmp(d.bytes, SampleBytes, static_cast<size_t>(n)) == 0)
        return;
    if (SoundOutput.vectorDecoder)
        DecodeDpcmLanes(SampleBytes, n, DecodeBuffer);
    else
        DecodeDpcmPlain(SampleBytes, n, DecodeBuffer);
    d.valid = true;
    d.vectorDecoder = SoundOutput.vectorDecoder;
    d.byteCount = n;
    std::memcpy(d.bytes, SampleBytes, static_cast<size_t>(n));
}

void StartDeltaModulationSample() {
    const int n = ApuRegisters.DMCLEN * 16;
    if (SoundOutput.dmcWave != nullptr) {
        AudioLibrary.HaltVoice(VoiceFor(DmcChannel));
        DestroySample(SoundOutput.dmcWave);
        SoundOutput.dmcWave = nullptr;
    }
    ReadSampleBytes(0xC000 + 64 * ApuRegisters.DMCADDR, n);
    Decode(n);
    const uint16_t format = (ApuRegisters.DMCCNTL & DmcLoop) ? SampleLooping : SampleOneShot;
    SoundOutput.dmcWave = CreateSample(DecodeBuffer, static_cast<uint32_t>(8 * n), DecodedRate, format);
}

void FlushPcm() {
    ApuRegistersRecord& r = ApuRegisters;
    SampleDescriptor* pcm = CreateSample(reinterpret_cast<const int8_t*>(r.pcmBuffer),
                                         static_cast<uint32_t>(r.pcmCount), DecodedRate, SampleOneShot);
    if (pcm != nullptr) {
        AudioLibrary.PlaySample(VoiceFor(DmcChannel), pcm);
        AudioLibrary.SetVoiceLevel(VoiceFor(DmcChannel), 64);
        SetRate(DmcChannel, r.pcmCount * PcmRatePerByte);
    }
    DestroySample(SoundOutput.dmcWave);
    r.pcmCount = 0;
    SoundOutput.dmcWave = pcm;
}

}  // namespace

void DecodeDpcmPlain(const uint8_t* bytes, int n, int8_t* out) {
    int level = 0;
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
void DecodeDpcmLanes(const uint8_t* bytes, int n, int8_t* out) {
    __m128i levels = _mm_setzero_si128();
    for (int i = 0; i < n; ++i, out += 8) {
        const __m128i steps = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(DpcmStepTable[bytes[i]].data()));
        const __m128i row = _mm_adds_epi8(steps, levels);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out), row);
        const __m128i last = _mm_srli_epi64(row, 56);  // output 7 alone in byte 0
        levels = _mm_shufflelo_epi16(_mm_unpacklo_epi8(last, last), 0);
    }
}
#else
void DecodeDpcmLanes(const uint8_t* bytes, int n, int8_t* out) {
    uint64_t levels;
    std::memcpy(&levels, DpcmLevelTable[0].data(), 8);
    for (int i = 0; i < n; ++i, out += 8) {
        uint64_t steps;
        std::memcpy(&steps, DpcmStepTable[bytes[i]].data(), 8);
        const uint64_t row = SaturatingAdd8(steps, levels);
        std::memcpy(out, &row, 8);
        std::memcpy(&levels, DpcmLevelTable[static_cast<uint8_t>(out[7])].data(), 8);
    }
}
#endif

void RunDeltaModulation() {
    ApuRegistersRecord& r = ApuRegisters;
    if (r.pcmCount != 0) {
        if (SoundFrameState.frameCount % PcmFlushFrames == 0) FlushPcm();
        return;
    }
    if (Written(WrittenChannelEnable) && (r.channelEnable & ChannelDmcBit)) {
        if (r.DMCLEN == 0) {
            AudioLibrary.HaltVoice(VoiceFor(DmcChannel));
            ClearStatus(ChannelDmcBit | ApuStatusDmcIrq);
            return;
        }
        SoundFrameState.dmcPlaying = true;
        StartDeltaModulationSample();
        if (SoundOutput.dmcWave != nullptr) {
            AudioLibrary.PlaySample(VoiceFor(DmcChannel), SoundOutput.dmcWave);
            AudioLibrary.SetVoiceLevel(VoiceFor(DmcChannel), 64);
            SetRate(DmcChannel, DmcRateTable[r.DMCCNTL & DmcRateBits]);
        }
    } else if (Written(WrittenChannelEnable)) {
        SoundFrameState.dmcPlaying = false;
        if (!VoiceIdle(DmcChannel)) AudioLibrary.HaltVoice(VoiceFor(DmcChannel));
        ClearStatus(ChannelDmcBit | ApuStatusDmcIrq);
    } else if (VoiceIdle(DmcChannel)) {
        ClearStatus(ChannelDmcBit | ApuStatusDmcIrq);
        // A one-shot sample has ended: the channel's end-of-sample interrupt.
        if (SoundFrameState.dmcPlaying && (r.DMCCNTL & DmcIrqEnable)) {
            SetStatus(ApuStatusDmcIrq);
            Irq();
        }
        SoundFrameState.dmcPlaying = false;
    }
}
