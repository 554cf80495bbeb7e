// The states' checksum: CRC-32 with the common polynomial, the same by the
// carry-less and the table way for every length and start, carried on from
// piece to piece, and equal to a bit-at-a-time reference.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "save/machine_state.h"

namespace {

// Checks the two checksum routines against a slow reference that handles one bit at a time. The
// reference starts from all ones and inverts the result at the end, so empty input gives 0. Fixed
// strings pin the polynomial and the bit order, and repeatable noise then covers many lengths,
// start offsets and split points.
uint32_t BitwiseCrc(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

// The same seed gives the same bytes on every run, so a failure can be repeated. The top byte is
// taken because the low bits of such a generator repeat quickly.
std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return bytes;
}

TEST(StateCrc, KnownValues) {
    const struct {
        std::string text;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
        {std::string(64, '\0'), 0x758D6336u},
        {std::string(1000, 'x'), BitwiseCrc(reinterpret_cast<const uint8_t*>(std::string(1000, 'x').data()), 1000)},
    };
    for (const auto& c : cases) {
        const auto* p = reinterpret_cast<const uint8_t*>(c.text.data());
        // The length comes from size(), as the text of 64 zero bytes would count as empty if read
        // as a C string.
        EXPECT_EQ(MachineStateCrc(p, c.text.size()), c.crc) << c.text.size() << " bytes";
        EXPECT_EQ(MachineStateCrcPlain(p, c.text.size()), c.crc) << c.text.size() << " bytes";
    }
}

TEST(StateCrc, EveryLengthAndStartAgreesWithTheReference) {
    const std::vector<uint8_t> bytes = Noise(4096 + 64, 7);
    for (size_t start : {0, 1, 3, 8, 15}) {
        for (size_t size = 0; size <= 700; ++size) {
            const uint32_t expected = BitwiseCrc(bytes.data() + start, size);
            ASSERT_EQ(MachineStateCrc(bytes.data() + start, size), expected) << start << "+" << size;
            ASSERT_EQ(MachineStateCrcPlain(bytes.data() + start, size), expected) << start << "+" << size;
        }
    }
    // These lengths go past the 700 tried above; the last takes in the whole buffer.
    for (size_t size : {size_t{4096}, size_t{4096 + 63}, size_t{4096 + 64}})
        EXPECT_EQ(MachineStateCrc(bytes.data(), size), BitwiseCrc(bytes.data(), size)) << size;
}

TEST(StateCrc, ChecksumsCarryOnFromPieceToPiece) {
    const std::vector<uint8_t> bytes = Noise(3000, 11);
    const uint32_t whole = BitwiseCrc(bytes.data(), bytes.size());
    // Cuts 0 and 3000 leave one piece empty: an empty first piece passes on 0, and an empty second
    // piece must return the checksum it was given.
    for (size_t cut : {0, 1, 17, 64, 100, 1500, 2999, 3000}) {
        EXPECT_EQ(MachineStateCrc(bytes.data() + cut, bytes.size() - cut, MachineStateCrc(bytes.data(), cut)), whole)
            << cut;
        EXPECT_EQ(MachineStateCrcPlain(bytes.data() + cut, bytes.size() - cut, MachineStateCrcPlain(bytes.data(), cut)),
                  whole)
            << cut;
    }
}

}  // namespace
