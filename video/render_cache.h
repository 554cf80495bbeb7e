// What the tile and sprite loops keep between lines so that they need not
// work the same thing out again: each cache notes what it was built from
// and is rebuilt when that has changed.
#pragma once

#include <cstdint>

#include "video/line_buffer.h"
#include "video/tile_tables.h"

constexpr int SpriteCount = 64;

// The sprites of one line, split into those in front and those behind the
// background, each list with higher indices first, as a scan from sprite 63
// down finds them. frontAbove[k]: a front sprite of higher index than
// behind[k] is on the line.
struct LineSprites {
    uint8_t frontCount;
    uint8_t behindCount;
    uint8_t front[SpriteCount];
    uint8_t behind[SpriteCount];
    bool frontAbove[SpriteCount];
};

// The lists of every line, and the sprite memory and sprite height they were
// built from. Sprite memory mostly changes once a frame, by DMA; comparing
// it rather than tracking writes catches every way it can change.
struct SpriteLists {
    bool valid;  // cleared by every writer of sprite memory
    int height;
    const uint8_t* source;  // the sprite memory they were built from
    LineSprites lines[LineBufferRows];
};

// Palette bits of the 64 tile columns of the 512-pixel strip: entries 0-31
// for the left name table, 32-63 for the right one, and the attribute bytes
// and quadrant pair they were built from.
struct AttributeRowRecord {
    TilePixels row[64];
    bool valid;
    int half;
    uint64_t left;
    uint64_t right;
};

// Where each of the 256 tiles of the background half starts, row 0 of its low
// plane, and the four 1 KB windows that was worked out from. Windows move
// rarely, mostly between frames; a quarter of the table is redone when its
// window has moved.
struct TileStartTable {
    const uint8_t* windows[4];
    const uint8_t* start[256];
};

// One row of background pixels as a pair of name tables gives it side by
// side (tiles 0-31 of the left table, then 0-31 of the right one), and what
// it was drawn from. A line shows the same row frame after frame, whatever
// the horizontal scroll picks from it; while its sources compare equal the
// line is copied from here rather than drawn tile by tile. A strip is drawn
// the second time its sources are seen alike, so a row that changes every
// frame never costs two rows of tiles.
struct BackgroundStrip {
    const uint8_t* tables[2];   // the pair's name tables; null: nothing seen
    const uint8_t* windows[4];  // the background's pattern windows
    uint64_t generation;        // RenderCacheRecord::patternGeneration then
    bool drawn;                 // pixels hold the row
    uint8_t names[64];          // the row's tile numbers, left table first
    uint8_t attributes[16];     // the attribute bytes of the row, left table first
    alignas(8) uint8_t pixels[512];
};

struct RenderCacheRecord {
    AttributeRowRecord attributeRow;
    TileStartTable tileStarts;
    SpriteLists spriteLists;
    // Moves on with every write that may reach pattern memory and whenever
    // the picture's memories are replaced wholesale (an image, a state, a
    // snapshot, power-on): no strip drawn before matches after it.
    uint64_t patternGeneration;
    BackgroundStrip strips[LineBufferRows];  // by row within the pair, 0-239
};
