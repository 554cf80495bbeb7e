// The sprites of one scanline, composited over the background already in the
// line's row, and the sprite-0 probe. Every sprite on the line is drawn (no
// eight-per-line limit); priority comes from drawing order and from the
// front and behind compositing routines.
#include <cstring>

#include "console/machine.h"
#include "cpu/machine.h"
#include "cpu/wide_loops.h"
#include "video/display.h"
#include "video/line_buffer.h"
#include "video/ppu.h"
#include "video/render.h"
#include "video/tile_tables.h"


namespace {

// Sprite attribute bits
constexpr uint8_t BehindBit = 0x20;  // drawn behind opaque background
constexpr uint8_t FlipHBit = 0x40;   // mirrored left to right
constexpr uint8_t FlipVBit = 0x80;   // mirrored top to bottom


// A sprite with top-row byte y covers lines y + 1 to y + height.
inline bool Covers(int y, int line, int height) { return y < line && line < y + height + 1; }

inline int SpriteHeight(uint8_t control1) { return (control1 & CtrlTallSprites) ? 16 : 8; }

// The low-plane byte of the sprite's pattern row for the line; the high
// plane is 8 bytes further. No branch on the flip: sprites flip at random,
// and a mispredicted branch costs more than the arithmetic.
inline const uint8_t* SpritePatternRow(Console& c, const uint8_t* entry, int line, uint8_t control1) {
    const uint8_t tileByte = entry[1];
    const int height = SpriteHeight(control1);
    // A vertical flip reads rows height - 1 down to 0: r XOR (height - 1).
    const int flip = -static_cast<int>((entry[2] & FlipVBit) >> 7) & (height - 1);
    const int r = (line - (entry[0] + 1)) ^ flip;
    int tile;
    int half;
    if (height == 16) {
        // Bit 0 picks the pattern half; the pair is an even tile over the
        // next odd one.
        tile = (tileByte & 0xFE) + (r >> 3);
        half = (tileByte & 1) * 4;
    } else {
        tile = tileByte;
        half = (control1 & CtrlSpriteHalf) ? 4 : 0;
    }
    return c.ChrBankTable[half + (tile >> 6)] + (tile & 0x3F) * 16 + (r & 7);
}

// Per-byte masks in a word of pixel bytes. No byte sum below can carry into
// its neighbour: colour bits add at most 3 + $7F, bits 4-6 at most $70 + $7F.
template <typename Word>
struct Masks {
    static constexpr Word High = EveryByte<Word>(0x80);
    static constexpr Word Seven = EveryByte<Word>(0x7F);
    static constexpr Word Colour = EveryByte<Word>(0x03);
    static constexpr Word Bits4To6 = EveryByte<Word>(0x70);

    // Bit 7 of each byte set where that byte's colour is non-zero.
    static Word Opaque(Word w) { return ((w & Colour) + Seven) & High; }
    // Bit 7 of each byte set where the byte, read as signed, is below 16:
    // a background pixel or one already marked.
    static Word BelowSixteen(Word w) { return (w & High) | (~((w & Bits4To6) + Seven) & High); }
    // Bit 7 of each byte widened to the whole byte.
    static Word Widen(Word highBits) { return (highBits >> 7) * 0xFF; }
};

// Sprites in front: opaque sprite pixels replace the row. The wide form also
// spares marked pixels, background that a behind sprite of lower index keeps
// above every front sprite.
template <typename Word>
inline void Front(uint8_t* row, const uint8_t* sprite) {
    using M = Masks<Word>;
    for (unsigned h = 0; h < 8; h += sizeof(Word)) {
        const Word s = LoadPixels<Word>(sprite + h);
        const Word r = LoadPixels<Word>(row + h);
        Word take = M::Opaque(s);
        if constexpr (sizeof(Word) == 8) take &= ~(r & M::High);
        const Word m = M::Widen(take);
        StorePixels<Word>(row + h, (r & ~m) | (s & m));
    }
}

// Sprites behind: the sprite fills every transparent row pixel, transparent
// sprite pixels included (they then show the backdrop through palette
// entries 16 + 4p). The wide form marks opaque background pixels it covers
// with an opaque pixel when a front sprite of higher index shares the line.
template <typename Word>
inline void Behind(uint8_t* row, const uint8_t* sprite, bool frontAbove) {
    using M = Masks<Word>;
    for (unsigned h = 0; h < 8; h += sizeof(Word)) {
        const Word s = LoadPixels<Word>(sprite + h);
        const Word r = LoadPixels<Word>(row + h);
        const Word keep = M::Opaque(r);
        const Word m = M::Widen(keep);
        Word out = (r & m) | (s & ~m);
        if constexpr (sizeof(Word) == 8) {
            if (frontAbove) out |= keep & M::Opaque(s) & M::BelowSixteen(r);
        }
        StorePixels<Word>(row + h, out);
    }
}

template <typename Word>
void SpritePixels(Console& c, TilePixels& pixels, const uint8_t* entry, int line, uint8_t control1) {
    const uint8_t* pattern = SpritePatternRow(c, entry, line, control1);
    const bool flipH = entry[2] & FlipHBit;
    const PlaneTable& low = flipH ? PlaneLowFlippedTable : PlaneLowTable;
    const PlaneTable& high = flipH ? PlaneHighFlippedTable : PlaneHighTable;
    CombineRow<Word>(pixels.bytes, low[pattern[0]], high[pattern[8]], SpritePaletteTable[entry[2]]);
}


void BuildSpriteLists(Console& c, const uint8_t* ram, int height) {
    SpriteLists& lists = c.RenderCache.spriteLists;
    lists.valid = true;
    lists.height = height;
    lists.source = ram;
    for (LineSprites& l : lists.lines) l.frontCount = l.behindCount = 0;
    for (int i = SpriteCount - 1; i >= 0; --i) {
        const int y = ram[i * 4];
        // An 8x8 sprite at Y = 0 is never drawn.
        if (height == 8 && y == 0) continue;
        const bool behind = ram[i * 4 + 2] & BehindBit;
        // Covers: lines y + 1 to y + height.
        const int last = y + height < LineBufferRows ? y + height : LineBufferRows - 1;
        for (int line = y + 1; line <= last; ++line) {
            LineSprites& l = lists.lines[line];
            if (behind) {
                l.frontAbove[l.behindCount] = l.frontCount != 0;
                l.behind[l.behindCount++] = static_cast<uint8_t>(i);
            } else {
                l.front[l.frontCount++] = static_cast<uint8_t>(i);
            }
        }
    }
}

const LineSprites& SpritesOfLine(Console& c, const uint8_t* ram, int line, int height) {
    const SpriteLists& lists = c.RenderCache.spriteLists;
    if (!lists.valid || lists.height != height || lists.source != ram)
        BuildSpriteLists(c, ram, height);
    return lists.lines[line];
}

template <typename Word>
void DrawSprites(Console& c) {
    const PpuStateRecord& ppu = c.PpuState;
    const int line = ppu.scanline;
    const uint8_t control1 = ppu.control1;
    const uint8_t* ram = ppu.spriteRam;
    uint8_t* row = c.LineBuffer[line] + LineMargin;
    const LineSprites& sprites = SpritesOfLine(c, ram, line, SpriteHeight(control1));

    // Lowest index last, so it ends on top within each group.
    TilePixels pixels;
    for (int k = sprites.behindCount - 1; k >= 0; --k) {
        const uint8_t* entry = ram + sprites.behind[k] * 4;
        SpritePixels<Word>(c, pixels, entry, line, control1);
        Behind<Word>(row + entry[3], pixels.bytes, sprites.frontAbove[k]);
    }
    for (int k = 0; k < sprites.frontCount; ++k) {
        const uint8_t* entry = ram + sprites.front[k] * 4;
        SpritePixels<Word>(c, pixels, entry, line, control1);
        Front<Word>(row + entry[3], pixels.bytes);
    }
}

}  // namespace

void RenderSpriteLine(Console& c) {
    SpriteZeroProbe(c);
    if (c.MmxAvailable)
        DrawSprites<uint64_t>(c);
    else
        DrawSprites<uint32_t>(c);
    if (!(c.PpuState.control2 & MaskShowLeftColumn)) std::memset(c.LineBuffer[c.PpuState.scanline] + LineMargin, 0, 8);
}

void SpriteZeroProbe(Console& c) {
    PpuStateRecord& ppu = c.PpuState;
    ppu.renderLine = ppu.scanline;
    const uint8_t* entry = ppu.spriteRam;
    // The probe ignores the Y = 0 rule of 8x8 sprites.
    if (!Covers(entry[0], ppu.scanline, SpriteHeight(ppu.control1))) {
        c.spriteZeroOnLine = false;
        return;
    }
    const uint8_t* pattern = SpritePatternRow(c, entry, ppu.scanline, ppu.control1);
    // Whole bytes, not pixels: any set pattern bit and any non-zero
    // background byte under the sprite, even a transparent one with palette
    // bits, make a hit.
    const uint64_t under = LoadPixels<uint64_t>(c.LineBuffer[ppu.scanline] + LineMargin + entry[3]);
    c.spriteZeroOnLine = (pattern[0] | pattern[8]) != 0 && under != 0;
}

bool QuerySpriteZero(Console& c) {
    c.PpuState.renderLine = c.PpuState.scanline;
    return c.spriteZeroOnLine;
}
