// The checksum whole-machine states carry: CRC-32 (the common reflected
// polynomial), folded with carry-less multiplication where the processor has
// it, eight bytes a step by tables elsewhere; every way gives the same value.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "save/machine_state.h"

namespace {

constexpr uint32_t CrcPolynomial = 0xEDB88320u;  // reflected

// Slicing by eight: table k advances a byte by k further bytes of zeros.
constexpr auto CrcTables = [] {
    std::array<std::array<uint32_t, 256>, 8> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? CrcPolynomial ^ (c >> 1) : c >> 1;
        t[0][i] = c;
    }
    for (int k = 1; k < 8; ++k)
        for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}();

// The register (not inverted) over `size` bytes, eight at a time.
uint32_t CrcSliced(uint32_t crc, const uint8_t* data, size_t size) {
    const auto& t = CrcTables;
    for (; size >= 8; data += 8, size -= 8) {
        uint64_t w;
        std::memcpy(&w, data, sizeof w);
        w ^= crc;
        crc = t[7][w & 0xFF] ^ t[6][(w >> 8) & 0xFF] ^ t[5][(w >> 16) & 0xFF] ^ t[4][(w >> 24) & 0xFF] ^
              t[3][(w >> 32) & 0xFF] ^ t[2][(w >> 40) & 0xFF] ^ t[1][(w >> 48) & 0xFF] ^ t[0][w >> 56];
    }
    for (; size > 0; ++data, --size) crc = t[0][(crc ^ *data) & 0xFF] ^ (crc >> 8);
    return crc;
}

#if defined(__x86_64__) || defined(__i386__)
// Carry-less multiplication folds four 16-byte lanes by 64 bytes a step,
// then the lanes into one, then 128 bits to the 32-bit remainder by a
// Barrett reduction. The constants are powers of x modulo the polynomial
// (bit-reflected): x^(512+32) and x^(512-32) for the 64-byte folds, x^(128+32)
// and x^(128-32) for the 16-byte ones, x^64 for 64 to 32 bits, and the
// polynomial with its Barrett quotient. `size` is a multiple of 16, at least 64.
inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

__attribute__((target("pclmul"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11)), next);
}

constexpr long long Far64Low = 0x154442BD4, Far64High = 0x1C6E41596;

// Four lanes holding the folded bytes so far, the last 64 of them at `data`
// - 64: the rest of the bytes folded in, then the remainder.
__attribute__((target("pclmul,sse4.1"))) inline uint32_t CrcFromLanes(__m128i x1, __m128i x2, __m128i x3, __m128i x4,
                                                                      const uint8_t* data, size_t size) {
    const __m128i far = _mm_set_epi64x(Far64High, Far64Low);
    const __m128i near = _mm_set_epi64x(0x0CCAA009E, 0x1751997D0);
    for (; size >= 64; data += 64, size -= 64) {
        x1 = Fold(x1, far, Load(data));
        x2 = Fold(x2, far, Load(data + 16));
        x3 = Fold(x3, far, Load(data + 32));
        x4 = Fold(x4, far, Load(data + 48));
    }
    x1 = Fold(x1, near, x2);
    x1 = Fold(x1, near, x3);
    x1 = Fold(x1, near, x4);
    for (; size >= 16; data += 16, size -= 16) x1 = Fold(x1, near, Load(data));
    // 128 bits to 64, then to 32 with x^64.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, near, 0x10));
    const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4),
                       _mm_clmulepi64_si128(_mm_and_si128(x1, low32), _mm_set_epi64x(0, 0x163CD6124), 0x00));
    // Barrett: quotient estimate by the quotient constant, times the polynomial.
    const __m128i barrett = _mm_set_epi64x(0x1F7011641, 0x1DB710641);
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
    return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

__attribute__((target("pclmul,sse4.1"))) uint32_t CrcFolded(uint32_t crc, const uint8_t* data, size_t size) {
    const __m128i x1 = _mm_xor_si128(Load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
    return CrcFromLanes(x1, Load(data + 16), Load(data + 32), Load(data + 48), data + 64, size - 64);
}

__attribute__((target("avx512f,vpclmulqdq"))) inline __m512i FoldWide(__m512i x, __m512i k, __m512i next) {
    // 0x96: the three-way exclusive or.
    return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00), _mm512_clmulepi64_epi128(x, k, 0x11), next,
                                     0x96);
}

// The same with 64-byte registers: four of them fold by 256 bytes a step
// (x^(2048+32) and x^(2048-32)), then into the last by 64 bytes, whose four
// 16-byte lanes carry on as above. `size` at least 256.
__attribute__((target("avx512f,vpclmulqdq,pclmul,sse4.1"))) uint32_t CrcFoldedWide(uint32_t crc, const uint8_t* data,
                                                                                  size_t size) {
    constexpr long long Far256Low = 0x11542778A, Far256High = 0x1322D1430;
    const __m512i far256 =
        _mm512_set_epi64(Far256High, Far256Low, Far256High, Far256Low, Far256High, Far256Low, Far256High, Far256Low);
    const __m512i far64 =
        _mm512_set_epi64(Far64High, Far64Low, Far64High, Far64Low, Far64High, Far64Low, Far64High, Far64Low);
    __m512i z0 = _mm512_xor_si512(_mm512_loadu_si512(data),
                                  _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int>(crc)));
    __m512i z1 = _mm512_loadu_si512(data + 64), z2 = _mm512_loadu_si512(data + 128), z3 = _mm512_loadu_si512(data + 192);
    data += 256;
    size -= 256;
    for (; size >= 256; data += 256, size -= 256) {
        z0 = FoldWide(z0, far256, _mm512_loadu_si512(data));
        z1 = FoldWide(z1, far256, _mm512_loadu_si512(data + 64));
        z2 = FoldWide(z2, far256, _mm512_loadu_si512(data + 128));
        z3 = FoldWide(z3, far256, _mm512_loadu_si512(data + 192));
    }
    z1 = FoldWide(z0, far64, z1);
    z2 = FoldWide(z1, far64, z2);
    z3 = FoldWide(z2, far64, z3);
    __m128i lanes[4];
    _mm512_storeu_si512(lanes, z3);
    return CrcFromLanes(lanes[0], lanes[1], lanes[2], lanes[3], data, size);
}

bool HaveWideCarrylessMultiply() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("vpclmulqdq");
}

bool HaveCarrylessMultiply() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}
#else
uint32_t CrcFolded(uint32_t crc, const uint8_t* data, size_t size) { return CrcSliced(crc, data, size); }
uint32_t CrcFoldedWide(uint32_t crc, const uint8_t* data, size_t size) { return CrcSliced(crc, data, size); }
bool HaveCarrylessMultiply() { return false; }
bool HaveWideCarrylessMultiply() { return false; }
#endif

}  // namespace

uint32_t MachineStateCrc(const uint8_t* data, size_t size, uint32_t crc) {
    crc = ~crc;
    if (size >= 64 && HaveCarrylessMultiply()) {
        const size_t folded = size & ~size_t{15};
        crc = size >= 256 && HaveWideCarrylessMultiply() ? CrcFoldedWide(crc, data, folded) : CrcFolded(crc, data, folded);
        data += folded;
        size -= folded;
    }
    return ~CrcSliced(crc, data, size);
}

uint32_t MachineStateCrcPlain(const uint8_t* data, size_t size, uint32_t crc) { return ~CrcSliced(~crc, data, size); }
