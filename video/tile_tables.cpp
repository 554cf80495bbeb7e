/*
 * Builds every lookup table at compile time, so no start-up order matters. Small generators fill
 * 256 rows each, and the tables below are their results. The header's extern declarations must
 * come first, or constexpr would give the tables internal linkage.
 */
#include "video/tile_tables.h"

namespace {

constexpr PlaneTable MakePlaneTable(int weight, bool flipped) {
    PlaneTable t{};
    for (int p = 0; p < 256; ++p)
        for (int k = 0; k < 8; ++k) {
            const int bit = flipped ? k : 7 - k;
            // Weights 1 and 2 occupy separate bits, so low and high rows OR without carry.
            t[p].bytes[k] = static_cast<uint8_t>(((p >> bit) & 1) * weight);
        }
    return t;
}

constexpr TilePixels Fill(int value) {
    TilePixels row{};
    for (uint8_t& b : row.bytes) b = static_cast<uint8_t>(value);
    return row;
}

constexpr std::array<AttributeQuadrants, 256> MakeAttributeQuadrantTable() {
    std::array<AttributeQuadrants, 256> t{};
    // Example: a = 0xE4 fills quadrants 0 to 3 with 0, 4, 8 and 12.
    for (int a = 0; a < 256; ++a)
        for (int q = 0; q < 4; ++q) t[a].quadrant[q] = Fill(((a >> (2 * q)) & 3) * 4);
    return t;
}

constexpr PlaneTable MakeFilledTable(int (*rule)(int)) {
    PlaneTable t{};
    for (int i = 0; i < 256; ++i) t[i] = Fill(rule(i));
    return t;
}

}  // namespace

constexpr PlaneTable PlaneLowTable = MakePlaneTable(1, false);
constexpr PlaneTable PlaneHighTable = MakePlaneTable(2, false);
constexpr PlaneTable PlaneLowFlippedTable = MakePlaneTable(1, true);
constexpr PlaneTable PlaneHighFlippedTable = MakePlaneTable(2, true);
constexpr std::array<AttributeQuadrants, 256> AttributeQuadrantTable = MakeAttributeQuadrantTable();
constexpr PlaneTable ExtendedAttributeTable = MakeFilledTable([](int e) { return (e >> 6) * 4; });
// Results are 16, 20, 24 or 28; the low two bits stay clear for the colour.
constexpr PlaneTable SpritePaletteTable = MakeFilledTable([](int a) { return 16 + (a & 3) * 4; });
