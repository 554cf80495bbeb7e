// Expansion tables of the tile and sprite loops: a pattern byte, an
// attribute byte or a sprite attribute becomes eight pixel bytes at once, so
// a tile row is three lookups ORed together and never a per-pixel loop.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

// Eight pixel bytes, leftmost pixel first; aligned so the wide loops can
// move one as a single 64-bit word.
struct alignas(8) TilePixels {
    uint8_t bytes[8];
};

// The four quadrants of an attribute byte, each spread over 8 pixel bytes:
// 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
struct AttributeQuadrants {
    TilePixels quadrant[4];
};

using PlaneTable = std::array<TilePixels, 256>;

// Byte k = bit (7 - k) of the pattern byte: bit 7 is the leftmost pixel.
extern const PlaneTable PlaneLowTable;
// Byte k = 2 x bit (7 - k): the high plane is colour bit 1.
extern const PlaneTable PlaneHighTable;
// Mirrored forms for horizontally flipped sprites: byte k = bit k.
extern const PlaneTable PlaneLowFlippedTable;
extern const PlaneTable PlaneHighFlippedTable;
// Quadrant q of attribute byte a: ((a >> 2q) AND 3) x 4 in all 8 bytes.
extern const std::array<AttributeQuadrants, 256> AttributeQuadrantTable;
// MMC5 extended-RAM byte e: bits 6-7 are the palette, (e >> 6) x 4.
extern const PlaneTable ExtendedAttributeTable;
// Sprite attribute a: 16 + (a AND 3) x 4, a sprite pixel with colour 0.
extern const PlaneTable SpritePaletteTable;

// Table rows move as whole words: one 64-bit word in the wide loops, two
// 32-bit halves in the plain ones. Either way the same bytes land.
template <typename Word>
inline Word LoadPixels(const uint8_t* from) {
    Word w;
    std::memcpy(&w, from, sizeof w);
    return w;
}

template <typename Word>
inline void StorePixels(uint8_t* to, Word w) {
    std::memcpy(to, &w, sizeof w);
}

// A word with every byte equal to b.
template <typename Word>
constexpr Word EveryByte(uint8_t b) {
    return static_cast<Word>(~Word(0) / 0xFF * b);
}

// The eight pixel bytes of a background tile row or a sprite row: the two
// plane expansions and the palette bits ORed together.
template <typename Word>
inline void CombineRow(uint8_t* to, const TilePixels& low, const TilePixels& high, const TilePixels& palette) {
    for (unsigned h = 0; h < 8; h += sizeof(Word))
        StorePixels<Word>(to + h, LoadPixels<Word>(low.bytes + h) | LoadPixels<Word>(high.bytes + h) |
                                      LoadPixels<Word>(palette.bytes + h));
}
