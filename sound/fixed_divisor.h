// Division of 64-bit integers by a divisor that stays the same over many
// divisions, done as a multiplication by its reciprocal. A hardware division
// costs tens of cycles; the mixer makes one per voice and output sample.
#pragma once

#include <cstdint>

class FixedDivisor {
public:
    // divisor > 0
    explicit FixedDivisor(int64_t divisor)
        : divisor_(static_cast<uint64_t>(divisor)), reciprocal_(~uint64_t{0} / divisor_) {}

    // n / divisor, truncated toward zero as the built-in division does, for
    // any n above INT64_MIN. With r = floor((2^64 - 1) / d) and m = |n| < 2^63,
    // floor(m r / 2^64) lies between m / d - 1 and m / d, so it is the
    // quotient or one less, and the remainder test settles which.
    int64_t Divide(int64_t n) const {
        const uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
        uint64_t q = static_cast<uint64_t>((static_cast<unsigned __int128>(magnitude) * reciprocal_) >> 64);
        if (magnitude - q * divisor_ >= divisor_) ++q;
        return n < 0 ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
    }

private:
    uint64_t divisor_;
    uint64_t reciprocal_;
};
