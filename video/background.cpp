// The background pass of one scanline and the procedure that draws a whole
// picture line. Tiles are written whole, 8 pixel bytes at a time, starting
// inside the left margin at the fine-scroll offset; 33 tiles cover any
// horizontal scroll.
#include <cstring>

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "cpu/input.h"
#include "cpu/machine.h"
#include "cpu/wide_loops.h"
#include "mappers/board.h"
#include "mappers/mapper.h"
#include "trace/trace.h"
#include "video/display.h"
#include "video/line_buffer.h"
#include "video/ppu.h"
#include "video/render.h"
#include "video/tile_tables.h"


namespace {

constexpr int AttributeOffset = 0x3C0;  // attribute bytes follow the 30 rows of names
constexpr int ExtendedRam = 0x5C00;     // MMC5 extended RAM inside LowMemory


struct LineSetup {
    const uint8_t* leftTable;
    const uint8_t* rightTable;
    int lineY;        // row within the chosen name table, 0-255
    int coarseX;      // first tile column of the left table
    int patternHalf;  // first pattern window of the background: 0 or 4
    uint8_t* out;     // where the first tile's leftmost pixel goes
    int tiles;        // 33 for a picture line, 64 for a whole strip
};

[[gnu::noinline]] void RebuildAttributeRow(Console& c, const uint8_t* left, const uint8_t* right, int half) {
    const uint8_t* tables[2] = {left, right};
    for (int t = 0; t < 2; ++t)
        for (int j = 0; j < 8; ++j) {
            const AttributeQuadrants& a = AttributeQuadrantTable[tables[t][j]];
            TilePixels* entry = c.RenderCache.attributeRow.row + t * 32 + j * 4;
            entry[0] = entry[1] = a.quadrant[half];
            entry[2] = entry[3] = a.quadrant[half + 1];
        }
}

inline void BuildAttributeRow(Console& c, const LineSetup& line) {
    // An attribute byte covers 32 x 32 pixels; its top or bottom pair of
    // quadrants applies depending on where the row lies in that square.
    const int half = (line.lineY & 31) < 16 ? 0 : 2;
    const int offset = AttributeOffset + (line.lineY >> 5) * 8;
    // A row of attribute bytes serves 16 lines or more; the bytes are
    // compared rather than tracked, so every way of changing them counts.
    uint64_t left;
    uint64_t right;
    std::memcpy(&left, line.leftTable + offset, sizeof left);
    std::memcpy(&right, line.rightTable + offset, sizeof right);
    AttributeRowRecord& source = c.RenderCache.attributeRow;
    if (source.valid && source.half == half && source.left == left && source.right == right) return;
    source.valid = true;
    source.half = half;
    source.left = left;
    source.right = right;
    RebuildAttributeRow(c, line.leftTable + offset, line.rightTable + offset, half);
}


const uint8_t* const* TileStarts(Console& c, int patternHalf) {
    TileStartTable& t = c.RenderCache.tileStarts;
    for (int w = 0; w < 4; ++w) {
        const uint8_t* window = c.ChrBankTable[patternHalf + w];
        if (t.windows[w] == window) continue;
        t.windows[w] = window;
        // 64 tiles of 16 bytes per window; the high plane follows the low one.
        for (int i = 0; i < 64; ++i) t.start[w * 64 + i] = window + i * 16;
    }
    return t.start;
}

// `count` tiles from `names` on: the names are read eight at a time where
// eight remain, sparing the loop a load per tile; `pattern` gives a tile's
// low-plane byte for the line.
template <typename Word, typename Pattern>
inline uint8_t* TileRun(uint8_t* out, const uint8_t* names, int count, const TilePixels*& attribute,
                        Pattern pattern) {
    const auto tile = [&](uint8_t n) {
        const uint8_t* p = pattern(n);
        CombineRow<Word>(out, PlaneLowTable[p[0]], PlaneHighTable[p[8]], *attribute++);
        out += 8;
    };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t eight;
        std::memcpy(&eight, names + i, sizeof eight);
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) tile(static_cast<uint8_t>(eight >> (8 * k)));
    }
    for (; i < count; ++i) tile(names[i]);
    return out;
}

// Columns coarseX-31 of the left table, then the rest of the line's tiles
// from column 0 of the right one.
template <typename Word, typename Pattern>
void NormalTiles(Console& c, const LineSetup& line, Pattern pattern) {
    const int rowStart = (line.lineY >> 3) * 32;
    const TilePixels* attribute = c.RenderCache.attributeRow.row + line.coarseX;
    const int first = 32 - line.coarseX;
    uint8_t* out = TileRun<Word>(line.out, line.leftTable + rowStart + line.coarseX, first, attribute, pattern);
    TileRun<Word>(out, line.rightTable + rowStart, line.tiles - first, attribute, pattern);
}

template <typename Word>
void NormalTiles(Console& c, const LineSetup& line) {
    const int fineY = line.lineY & 7;
    uint8_t* const* w = c.ChrBankTable + line.patternHalf;
    // Mostly the four windows of the half show four pages in a row: then a
    // tile's pattern is an offset from the first, with no table to read.
    const uintptr_t first = reinterpret_cast<uintptr_t>(w[0]);
    if (reinterpret_cast<uintptr_t>(w[1]) == first + 0x400 && reinterpret_cast<uintptr_t>(w[2]) == first + 0x800 &&
        reinterpret_cast<uintptr_t>(w[3]) == first + 0xC00) {
        const uint8_t* base = w[0] + fineY;
        NormalTiles<Word>(c, line, [base](uint8_t n) { return base + n * 16; });
        return;
    }
    const uint8_t* const* starts = TileStarts(c, line.patternHalf);
    NormalTiles<Word>(c, line, [starts, fineY](uint8_t n) { return starts[n] + fineY; });
}

// The same for boards whose pattern latches can move the windows after any
// tile, so each tile goes through the windows as they are.
template <typename Word>
void LatchedTiles(Console& c, const LineSetup& line, void (*latch)(Console&, uint8_t tile)) {
    const int fineY = line.lineY & 7;
    const int rowStart = (line.lineY >> 3) * 32;
    const TilePixels* attribute = c.RenderCache.attributeRow.row + line.coarseX;
    uint8_t* out = line.out;
    const uint8_t* names = line.leftTable + rowStart + line.coarseX;
    int count = 32 - line.coarseX;
    for (int part = 0; part < 2; ++part) {
        for (int i = 0; i < count; ++i) {
            const uint8_t n = names[i];
            // 64 tiles of 16 bytes per 1 KB window; the high plane follows the low one.
            const uint8_t* pattern = c.ChrBankTable[(n >> 6) + line.patternHalf] + (n & 0x3F) * 16 + fineY;
            CombineRow<Word>(out, PlaneLowTable[pattern[0]], PlaneHighTable[pattern[8]], *attribute++);
            out += 8;
            // The latch follows the tile just fetched, so the bank it picks
            // serves the following tiles, not this one.
            latch(c, n);
        }
        names = line.rightTable + rowStart;
        count = line.coarseX + 1;
    }
}

// MMC5 extended attribute mode: each name-table cell has its own extended
// byte, whose bits 0-5 pick a 4 KB bank of the whole pattern ROM and bits
// 6-7 the palette.
template <typename Word>
void ExtendedTiles(Console& c, const LineSetup& line) {
    const int fineY = line.lineY & 7;
    const int row = line.lineY >> 3;
    const uint8_t* chr = c.CartridgeImage.chrBlock;
    // Banks the cartridge does not have wrap around its pattern memory, as
    // its address lines would.
    const uint32_t tileCount = static_cast<uint32_t>(c.CartridgeImage.chrPageCount) * 64;
    const uint8_t* extended = c.LowMemory + ExtendedRam + row * 32;
    uint8_t* out = line.out;
    const uint8_t* names = line.leftTable + row * 32;
    int column = line.coarseX;
    int last = 31;
    for (int part = 0; part < 2; ++part) {
        for (; column <= last; ++column) {
            const uint8_t n = names[column];
            const uint8_t e = extended[column];
            const uint32_t tile = ((static_cast<uint32_t>(e & 0x3F) << 8) | n) % tileCount;
            const uint8_t* pattern = chr + tile * 16 + fineY;
            CombineRow<Word>(out, PlaneLowTable[pattern[0]], PlaneHighTable[pattern[8]],
                             ExtendedAttributeTable[e]);
            out += 8;
        }
        names = line.rightTable + row * 32;
        column = 0;
        last = line.coarseX;
    }
}

// Whether `words` 8-byte words at a and b differ.
inline bool WordsDiffer(const uint8_t* a, const uint8_t* b, int words) {
    uint64_t differ = 0;
    for (int i = 0; i < words; ++i) differ |= LoadPixels<uint64_t>(a + 8 * i) ^ LoadPixels<uint64_t>(b + 8 * i);
    return differ != 0;
}

// The line's tiles copied from its row's strip, drawn first if need be;
// false, and the line's sources noted, when the strip was drawn from other
// sources (or none): the line is then drawn tile by tile. `pair` is the
// left and right table of the pair, `horizontal` which of them the line
// starts in.
template <typename Word>
bool DrawFromStrip(Console& c, const LineSetup& line, const uint8_t* const pair[2], int horizontal) {
    // Rows past the foot of a table, which a split can reach, are left to
    // the tiles.
    if (static_cast<unsigned>(line.lineY) >= LineBufferRows) return false;
    const uint8_t* const* windows = c.ChrBankTable + line.patternHalf;
    RenderCacheRecord& cache = c.RenderCache;
    BackgroundStrip& strip = cache.strips[line.lineY];
    const int rowStart = (line.lineY >> 3) * 32;
    const int attributeStart = AttributeOffset + (line.lineY >> 5) * 8;
    const bool same = strip.tables[0] == pair[0] && strip.tables[1] == pair[1] &&
                      strip.generation == cache.patternGeneration &&
                      std::memcmp(strip.windows, windows, sizeof strip.windows) == 0 &&
                      !WordsDiffer(strip.names, pair[0] + rowStart, 4) &&
                      !WordsDiffer(strip.names + 32, pair[1] + rowStart, 4) &&
                      !WordsDiffer(strip.attributes, pair[0] + attributeStart, 1) &&
                      !WordsDiffer(strip.attributes + 8, pair[1] + attributeStart, 1);
    if (!same) {
        // Pattern windows elsewhere (a name-table page shown as patterns)
        // may change with no pattern write: such a row is never kept. A kept
        // row's windows were in pattern memory when it was noted.
        for (int w = 0; w < 4; ++w)
            if (!InPatternMemory(c, windows[w])) {
                strip.tables[0] = nullptr;
                return false;
            }
        strip.tables[0] = pair[0];
        strip.tables[1] = pair[1];
        strip.generation = cache.patternGeneration;
        std::memcpy(strip.windows, windows, sizeof strip.windows);
        std::memcpy(strip.names, pair[0] + rowStart, 32);
        std::memcpy(strip.names + 32, pair[1] + rowStart, 32);
        std::memcpy(strip.attributes, pair[0] + attributeStart, 8);
        std::memcpy(strip.attributes + 8, pair[1] + attributeStart, 8);
        strip.drawn = false;
        return false;
    }
    if (!strip.drawn) {
        LineSetup whole = line;
        whole.leftTable = pair[0];
        whole.rightTable = pair[1];
        whole.coarseX = 0;
        whole.tiles = 64;
        whole.out = strip.pixels;
        BuildAttributeRow(c, whole);
        NormalTiles<Word>(c, whole);
        strip.drawn = true;
    }
    // 33 tiles from the line's first, wrapping from the right table's last
    // tile to the left table's first as the line does.
    const int first = horizontal * 32 + line.coarseX;
#pragma GCC unroll 33
    for (int k = 0; k < 33; ++k)
        StorePixels<uint64_t>(line.out + 8 * k, LoadPixels<uint64_t>(strip.pixels + 8 * ((first + k) & 63)));
    return true;
}

template <typename Word>
void DrawTiles(Console& c, const LineSetup& line, const uint8_t* const pair[2], int horizontal) {
    const BoardRecord& board = *c.CurrentBoard;
    const int32_t* extendedTileMode = BoardPlace<int32_t>(c, board.extendedTileMode);
    if (extendedTileMode && (*extendedTileMode & 1)) {
        ExtendedTiles<Word>(c, line);
        return;
    }
    if (board.tileLatch) {
        // The latch moves with every tile fetched: always drawn.
        BuildAttributeRow(c, line);
        LatchedTiles<Word>(c, line, board.tileLatch);
        return;
    }
    if (DrawFromStrip<Word>(c, line, pair, horizontal)) return;
    BuildAttributeRow(c, line);
    NormalTiles<Word>(c, line);
}

}  // namespace

void RenderBackgroundLine(Console& c) {
    PpuStateRecord& ppu = c.PpuState;
    const BoardRecord& board = *c.CurrentBoard;

    // With 8x16 sprites the MMC5 keeps a separate set of four background
    // pattern pages; they stand in for all eight windows during the pass.
    uint8_t* spriteWindows[8];
    uint8_t* const* backgroundPages = BoardPlace<uint8_t*>(c, board.tallSpriteBackgroundPages);
    const bool swapWindows = backgroundPages && (ppu.control1 & CtrlTallSprites);
    if (swapWindows) {
        std::memcpy(spriteWindows, c.ChrBankTable, sizeof spriteWindows);
        for (int i = 0; i < 8; ++i) c.ChrBankTable[i] = backgroundPages[i & 3];
    }

    // Values above 240 stand for rows at the foot of the table above.
    int scroll = ppu.vScroll;
    uint8_t effectiveControl = ppu.control1;
    if (scroll > 240) {
        scroll -= 16;
        effectiveControl ^= CtrlVerticalTable;
    }
    ppu.renderLine = ppu.scanline;
    int lineY = ppu.scanline + scroll;
    int vertical;
    int horizontal;
    if (ppu.splitLine == 0) {
        vertical = (effectiveControl & CtrlVerticalTable) ? 1 : 0;
        horizontal = effectiveControl & CtrlHorizontalTable;
        if (lineY >= 240) {
            lineY -= 240;
            vertical ^= 1;
        }
    } else {
        // After a $2006 write the address names the table and the row the
        // picture continues from, counted from the line of the write.
        const int v = ppu.ppuAddress & 0xFFF;
        const int table = v >> 10;
        const int offset = v & 0x3FF;
        lineY = ppu.scanline - 1 - ppu.splitLine + (board.tileRowSplit ? (offset >> 5) * 8 : offset >> 2);
        vertical = table >> 1;
        horizontal = (table & 1) | (ppu.control1 & CtrlHorizontalTable);
        if (lineY > 239) {
            lineY -= 240;
            vertical ^= 1;
        }
    }

    LineSetup line;
    line.leftTable = c.NameTableWindows[vertical * 2 + horizontal];
    line.rightTable = c.NameTableWindows[vertical * 2 + (horizontal ^ 1)];
    line.lineY = lineY;
    line.coarseX = ppu.hScroll >> 3;
    line.patternHalf = (effectiveControl & CtrlBackgroundHalf) ? 4 : 0;
    uint8_t* row = c.LineBuffer[ppu.scanline];
    line.out = row + LineMargin - (ppu.hScroll & 7);
    line.tiles = 33;
    const uint8_t* const pair[2] = {c.NameTableWindows[vertical * 2], c.NameTableWindows[vertical * 2 + 1]};

    if (c.MmxAvailable)
        DrawTiles<uint64_t>(c, line, pair, horizontal);
    else
        DrawTiles<uint32_t>(c, line, pair, horizontal);

    if (!(ppu.control2 & MaskShowLeftColumn)) std::memset(row + LineMargin, 0, 8);

    if (swapWindows) std::memcpy(c.ChrBankTable, spriteWindows, sizeof spriteWindows);
    if (c.Display.keepLineSources && !c.SkipDrawing) RecordLineSource(c);
}

void DrawPictureLine(Console& c) {
    if (c.TraceLog.traceActive) {
        DumpCpuRegisters(c);
        DumpPpuRegisters(c);
    }
    PpuStateRecord& ppu = c.PpuState;
    if (ppu.control2 & MaskBackground) {
        RenderBackgroundLine(c);
        // Holding S hides the sprites of shown lines, a debugging aid.
        if ((ppu.control2 & MaskSprites) && !(c.InputState.keys[ScanCode::S] & 0x80)) RenderSpriteLine(c);
    } else {
        ppu.renderLine = ppu.scanline;
        std::memset(c.LineBuffer[ppu.scanline] + LineMargin, 0, LinePixels);
        if (ppu.control2 & MaskSprites) RenderSpriteLine(c);
        if (c.Display.keepLineSources && !c.SkipDrawing) RecordLineSource(c);
    }
    if (!c.SkipConversion) {
        RefreshLineColours(c);
        ConvertLine(c);
    }
    AdvanceDisplayRow(c);
}
