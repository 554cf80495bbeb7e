// The mixer's division by a fixed divisor must give exactly what the
// built-in division gives, sign and truncation included.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "sound/fixed_divisor.h"

namespace {

TEST(FixedDivisor, AgreesWithTheBuiltInDivision) {
    std::mt19937_64 random(20261218);
    std::vector<int64_t> divisors = {1, 2, 3, 7, 255, 256, 1 << 24, (1 << 24) + 1, 0x7FFFFFFF, 0x100000000LL,
                                     0x123456789ALL, INT64_MAX / 4};
    for (int i = 0; i < 200; ++i) divisors.push_back(static_cast<int64_t>(random() >> (3 + random() % 60)) + 1);
    for (const int64_t d : divisors) {
        const FixedDivisor divisor(d);
        // Divisors stay below 2^61, so none of these overflow.
        std::vector<int64_t> numerators = {0, 1, -1, d - 1, d, d + 1, -d + 1, -d, -d - 1, INT64_MAX, INT64_MIN + 1,
                                           INT64_MAX - 1, 3 * d, -3 * (d / 2)};
        for (int j = 0; j < 500; ++j) {
            const int64_t n = static_cast<int64_t>(random() >> (1 + random() % 63));  // 0 to 2^63 - 1
            numerators.push_back(n);
            numerators.push_back(-n);
            numerators.push_back(n / d * d);  // exact multiples and their neighbours
            if (n / d * d < INT64_MAX) numerators.push_back(n / d * d + 1);
            numerators.push_back(-(n / d * d) + 1);
        }
        for (const int64_t n : numerators) ASSERT_EQ(divisor.Divide(n), n / d) << n << " / " << d;
    }
}

}  // namespace
