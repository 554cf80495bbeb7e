// A valid whole-machine state changed by fuzz input, as a hostile frontend
// could hand it over, shared by the targets that load states.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "console/console.h"

// Four bytes per change: a 24-bit offset (little-endian, taken modulo the
// length before the checksum) and the new byte; then the checksum is sealed
// anew. A trailing byte t of one to three: bit 0 leaves the checksum as the
// changes left it, bit 1 appends a nonzero byte, and t >> 2 zero bytes
// follow, as in a frontend's longer buffer.
inline std::vector<uint8_t> PatchedStateBytes(const std::vector<uint8_t>& valid, const uint8_t* data, size_t size) {
    std::vector<uint8_t> state = valid;
    const size_t body = state.size() - sizeof(uint32_t);
    size_t i = 0;
    for (; i + 4 <= size; i += 4)
        state[(data[i] | data[i + 1] << 8 | static_cast<size_t>(data[i + 2]) << 16) % body] = data[i + 3];
    const uint8_t t = i < size ? data[i] : 0;
    if (!(t & 1)) {
        const uint32_t crc = ConsoleChecksum(state.data(), body);
        std::memcpy(state.data() + body, &crc, sizeof crc);
    }
    state.resize(state.size() + (t >> 2), 0);
    if (t & 2) state.push_back(0x5A);
    return state;
}
