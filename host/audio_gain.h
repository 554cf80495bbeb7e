// The output level: each mixed block is scaled on its way to the device,
// never in the mixer itself.
#pragma once

#include <cstdint>

// Q16 gain of a volume in percent (clamped to 0-100); muted is silence.
constexpr int32_t AudioGainQ16(int volume, bool muted) {
    if (muted || volume <= 0) return 0;
    if (volume >= 100) return 65536;
    return volume * 65536 / 100;
}

// out[i] = in[i] * gain; a full gain copies the block unchanged, and no
// product leaves the 16-bit range since the gain is at most 1.
inline void ScaleAudioBlock(const int16_t* in, int16_t* out, int count, int32_t gainQ16) {
    for (int i = 0; i < count; ++i) out[i] = static_cast<int16_t>((in[i] * gainQ16) >> 16);
}
