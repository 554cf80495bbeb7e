/*
 * Holds the constant tables that turn register fields into note lengths, voice rates and
 * delta-modulation steps, the last built at compile time so that decoding starts from finished
 * rows.
 */
#include "sound/channel_state.h"

const uint8_t LengthTable[32] = {5,  127, 10, 1,  20, 2,  40, 3,  80, 4,  30, 5,  7,  6,  13, 7,
                                 6,  8,   12, 9,  24, 10, 48, 11, 96, 12, 36, 13, 8,  14, 16, 15};

const int32_t NoiseRateTable[16] = {447443, 223722, 111861, 55930, 27965, 18643, 13983, 11186,
                                    8860,   7046,   4710,   3523,  2349,  1762,  880,   875};

const int32_t DmcRateTable[16] = {4182, 4710,  5264,  5593,  6258,  7046,  7919,  8363,
                                  9420, 11186, 12604, 13983, 16885, 21096, 24058, 33144};

namespace {

constexpr DpcmRows MakeStepRows() {
    DpcmRows rows{};
    for (int b = 0; b < 256; ++b) {
        int sum = 0;
        for (int j = 0; j < 8; ++j) {
            // Bit 0 comes first. For b = 1 the row runs 12, 0, -12 and on to -72; the extremes are
            // 96 and -96, so the cast loses nothing.
            sum += (b >> j & 1) ? 12 : -12;
            rows[b][j] = static_cast<int8_t>(sum);
        }
    }
    return rows;
}

constexpr DpcmRows MakeLevelRows() {
    DpcmRows rows{};
    for (int v = 0; v < 256; ++v)
        for (int j = 0; j < 8; ++j) rows[v][j] = static_cast<int8_t>(v);
    return rows;
}

}  // namespace

constexpr DpcmRows DpcmStepTable = MakeStepRows();
constexpr DpcmRows DpcmLevelTable = MakeLevelRows();
