// The platform-neutral half of the display: the palette, the host colour
// tables in the display's 16-bit format, the colours of each line and the
// conversion of line-buffer rows into the frame surface.
#include "video/display.h"

#include <bit>
#include <cstddef>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "console/machine.h"
#include "console/units.h"
#include "save/state_io.h"
#include "video/line_buffer.h"
#include "video/ppu.h"


const uint32_t BasePalette[64] = {
    0x7F7F7F, 0x271BAF, 0x0000B7, 0x47009F, 0x8F0077, 0xAB0013, 0xA70000, 0x7F0B00,
    0x532F00, 0x004700, 0x006A00, 0x005A00, 0x1B3F5F, 0x000000, 0x000000, 0x000000,
    0xBCBCBC, 0x0073EF, 0x233BEF, 0x8300F3, 0xBF00BF, 0xE7005B, 0xDB2B00, 0xCB4F0F,
    0x8B7300, 0x009700, 0x00AB00, 0x009F3B, 0x00838B, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0x3FBFFF, 0x6B87FF, 0xA78BFD, 0xF77BFF, 0xFF77B7, 0xFF7763, 0xFF9B3B,
    0xF3BF3F, 0x83D313, 0x4FDF4B, 0x57F797, 0x00EBDB, 0x000000, 0x000000, 0x000000,
    0xFFFFFF, 0xABE7FF, 0xBFD7FF, 0xD7CBFF, 0xFFC7FF, 0xFFC7DB, 0xEFCFAF, 0xFFDBAB,
    0xFFE7A3, 0xE3FFA3, 0xABF3BF, 0xB3FFCB, 0x9FFFF3, 0x000000, 0x000000, 0x000000,
};

namespace {

constexpr uint32_t RedMask555 = 0x7C00;
constexpr int PaletteAddress = 0x3F00;


// 5-bit components into the display's format; in 5-6-5 the 5-bit green
// fills the upper bits of its 6-bit field.
uint16_t Pack(Console& c, int r, int g, int b) {
    if (c.DisplayRedMask == RedMask555) return static_cast<uint16_t>(r << 10 | g << 5 | b);
    return static_cast<uint16_t>(r << 11 | g << 6 | b);
}

int Emphasise(int c, bool emphasised) { return emphasised ? (17 * c + 93) / 20 : 17 * c / 20; }

}  // namespace

void BuildColourTables(Console& c) {
    static constexpr int GreyLevels[4] = {16, 22, 28, 31};
    const int given = c.Display.paletteColours;
    const uint32_t* base = given ? c.Display.palette[0] : BasePalette;
    for (int i = 0; i < 64; ++i) {
        const uint32_t rgb = base[i];
        const int r = static_cast<int>(rgb >> 16 & 0xFF) >> 3;
        const int g = static_cast<int>(rgb >> 8 & 0xFF) >> 3;
        const int b = static_cast<int>(rgb & 0xFF) >> 3;
        c.NormalColours[i] = Pack(c, r, g, b);
        const int level = GreyLevels[i >> 4];
        c.GreyColours[i] = Pack(c, level, level, level);
        for (int e = 1; e < 8; ++e) {
            if (given == 512) {
                const uint32_t set = c.Display.palette[e][i];
                c.EmphasisColours[e][i] = Pack(c, static_cast<int>(set >> 16 & 0xFF) >> 3,
                                               static_cast<int>(set >> 8 & 0xFF) >> 3, static_cast<int>(set & 0xFF) >> 3);
            } else {
                c.EmphasisColours[e][i] = Pack(c, Emphasise(r, e & 4), Emphasise(g, e & 2), Emphasise(b, e & 1));
            }
        }
    }
    c.Display.lineColourSource.valid = false;
}

bool SetDisplayPalette(Console& c, const uint8_t* rgb, size_t count) {
    if (count == 0 || !rgb) {
        c.Display.paletteColours = 0;
    } else if (count == 64 || count == 512) {
        for (size_t i = 0; i < count; ++i, rgb += 3)
            c.Display.palette[i / 64][i % 64] = uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
        c.Display.paletteColours = static_cast<int>(count);
    } else {
        return false;
    }
    BuildColourTables(c);
    return true;
}

void LineColoursFor(const Console& c, const uint8_t palette[32], uint8_t control2, uint16_t colours[32]) {
    const uint16_t* table = c.NormalColours;
    if (control2 & MaskMonochrome)
        table = c.GreyColours;
    else if (control2 >> MaskEmphasisShift)
        table = c.EmphasisColours[control2 >> MaskEmphasisShift];
    // Palette bytes hold colour numbers 0-63; a snapshot can bring back any
    // byte, so the number is masked before it indexes the table.
    for (int i = 0; i < 32; ++i) colours[i] = table[palette[i] & 0x3F];
    // With the background off the backdrop entry shows black; the sprite
    // entries and entries 4, 8 and 12 keep the backdrop colour.
    if (!(control2 & MaskBackground)) colours[0] = 0;
}

void BuildLineColours(Console& c) {
    const uint8_t control2 = c.PpuState.control2;
    const uint8_t* palette = c.PpuState.videoMemory + PaletteAddress;
    LineColoursFor(c, palette, control2, c.LineColours);
    c.Display.lineColourSource.valid = true;
    c.Display.lineColourSource.control2 = control2;
    std::memcpy(c.Display.lineColourSource.palette, palette, sizeof c.Display.lineColourSource.palette);
}

void RefreshLineColours(Console& c) {
    // Most lines have the colours of the line before; the palette bytes are
    // compared rather than tracked, so every way of changing them counts.
    const uint8_t* palette = c.PpuState.videoMemory + PaletteAddress;
    if (c.Display.lineColourSource.valid && c.Display.lineColourSource.control2 == c.PpuState.control2 &&
        std::memcmp(c.Display.lineColourSource.palette, palette, sizeof c.Display.lineColourSource.palette) == 0)
        return;
    BuildLineColours(c);
}

// Pixel x of an 8-byte group is its byte x: the word tricks assume little endian.
static_assert(std::endian::native == std::endian::little);

namespace {

// Bits 0-4 pick the colour; the priority mark in bit 7 is dropped. Eight
// pixel bytes are read at once and four colours stored per 64-bit word.
void ConvertPixelsPlain(Console& c, const uint8_t* pixels, uint16_t* out) {
    for (int x = 0; x < LinePixels; x += 8) {
        uint64_t p;
        std::memcpy(&p, pixels + x, sizeof p);
        const uint64_t first = uint64_t{c.LineColours[p & 31]} | uint64_t{c.LineColours[(p >> 8) & 31]} << 16 |
                               uint64_t{c.LineColours[(p >> 16) & 31]} << 32 | uint64_t{c.LineColours[(p >> 24) & 31]} << 48;
        const uint64_t second = uint64_t{c.LineColours[(p >> 32) & 31]} | uint64_t{c.LineColours[(p >> 40) & 31]} << 16 |
                                uint64_t{c.LineColours[(p >> 48) & 31]} << 32 | uint64_t{c.LineColours[(p >> 56) & 31]} << 48;
        std::memcpy(out + x, &first, sizeof first);
        std::memcpy(out + x + 4, &second, sizeof second);
    }
}

#if defined(__x86_64__) || defined(__i386__)
// The same lookup with byte shuffles. The 32 colours are split into four
// 16-byte tables: low and high bytes of entries 0-15 and of entries 16-31. A
// shuffle index with bit 7 set yields 0, so adding $70 to the 5-bit colour
// index leaves bit 7 clear exactly for entries 0-15, and flipping bit 7
// selects entries 16-31; the two halves are ORed together.
struct ShuffleTables {
    __m128i lowFirst, highFirst, lowSecond, highSecond;
};

__attribute__((target("ssse3"))) ShuffleTables SplitLineColours(Console& c) {
    // Even bytes (the low bytes of the colours) to the first 8, odd bytes to the last 8.
    const __m128i split = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    const __m128i* colours = reinterpret_cast<const __m128i*>(c.LineColours);
    const __m128i c0 = _mm_shuffle_epi8(_mm_loadu_si128(colours + 0), split);  // entries 0-7
    const __m128i c1 = _mm_shuffle_epi8(_mm_loadu_si128(colours + 1), split);  // 8-15
    const __m128i c2 = _mm_shuffle_epi8(_mm_loadu_si128(colours + 2), split);  // 16-23
    const __m128i c3 = _mm_shuffle_epi8(_mm_loadu_si128(colours + 3), split);  // 24-31
    return {_mm_unpacklo_epi64(c0, c1), _mm_unpackhi_epi64(c0, c1), _mm_unpacklo_epi64(c2, c3),
            _mm_unpackhi_epi64(c2, c3)};
}

// Sixteen pixels a step.
__attribute__((target("ssse3"))) void ConvertPixelsShuffled(Console& c, const uint8_t* pixels, uint16_t* out) {
    const ShuffleTables t = SplitLineColours(c);
    const __m128i indexBits = _mm_set1_epi8(31);
    const __m128i toFirst = _mm_set1_epi8(0x70);
    const __m128i toSecond = _mm_set1_epi8(static_cast<char>(0x80));
    for (int x = 0; x < LinePixels; x += 16) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x));
        const __m128i first = _mm_add_epi8(_mm_and_si128(p, indexBits), toFirst);
        const __m128i second = _mm_xor_si128(first, toSecond);
        const __m128i low = _mm_or_si128(_mm_shuffle_epi8(t.lowFirst, first), _mm_shuffle_epi8(t.lowSecond, second));
        const __m128i high =
            _mm_or_si128(_mm_shuffle_epi8(t.highFirst, first), _mm_shuffle_epi8(t.highSecond, second));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_unpacklo_epi8(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 8), _mm_unpackhi_epi8(low, high));
    }
}

// Thirty-two pixels a step: the tables in both 128-bit halves, since the
// wide shuffles stay within their half; the halves of the interleaved
// results are put back in pixel order before the stores.
__attribute__((target("avx2"))) void ConvertPixelsWide(Console& c, const uint8_t* pixels, uint16_t* out) {
    const ShuffleTables t = SplitLineColours(c);
    const __m256i lowFirst = _mm256_broadcastsi128_si256(t.lowFirst);
    const __m256i highFirst = _mm256_broadcastsi128_si256(t.highFirst);
    const __m256i lowSecond = _mm256_broadcastsi128_si256(t.lowSecond);
    const __m256i highSecond = _mm256_broadcastsi128_si256(t.highSecond);
    const __m256i indexBits = _mm256_set1_epi8(31);
    const __m256i toFirst = _mm256_set1_epi8(0x70);
    const __m256i toSecond = _mm256_set1_epi8(static_cast<char>(0x80));
    for (int x = 0; x < LinePixels; x += 32) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + x));
        const __m256i first = _mm256_add_epi8(_mm256_and_si256(p, indexBits), toFirst);
        const __m256i second = _mm256_xor_si256(first, toSecond);
        const __m256i low =
            _mm256_or_si256(_mm256_shuffle_epi8(lowFirst, first), _mm256_shuffle_epi8(lowSecond, second));
        const __m256i high =
            _mm256_or_si256(_mm256_shuffle_epi8(highFirst, first), _mm256_shuffle_epi8(highSecond, second));
        // Per half: pixels 0-7 and 16-23 in the first, 8-15 and 24-31 in the second.
        const __m256i a = _mm256_unpacklo_epi8(low, high);
        const __m256i b = _mm256_unpackhi_epi8(low, high);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_permute2x128_si256(a, b, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 16), _mm256_permute2x128_si256(a, b, 0x31));
    }
}

int HostConversion() {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return ConversionWide;
    if (__builtin_cpu_supports("ssse3")) return ConversionShuffled;
    return ConversionPlain;
}
#else
void ConvertPixelsShuffled(Console& c, const uint8_t* pixels, uint16_t* out) { ConvertPixelsPlain(c, pixels, out); }
void ConvertPixelsWide(Console& c, const uint8_t* pixels, uint16_t* out) { ConvertPixelsPlain(c, pixels, out); }
int HostConversion() { return ConversionPlain; }
#endif

}  // namespace

int BestLineConversion() { return HostConversion(); }

void ConvertLine(Console& c) {
    if (c.Display.row >= FrameSurfaceHeight) return;
    const uint8_t* pixels = c.LineBuffer[c.PpuState.scanline] + LineMargin;
    uint16_t* out = c.Display.target.row[c.Display.row];
    ++c.Display.target.converted;
    switch (c.LineConversion) {
        case ConversionWide: ConvertPixelsWide(c, pixels, out); break;
        case ConversionShuffled: ConvertPixelsShuffled(c, pixels, out); break;
        default: ConvertPixelsPlain(c, pixels, out); break;
    }
}

void RecordLineSource(Console& c) {
    LineColourSource& source = c.Display.lineSources[c.PpuState.scanline];
    source.valid = true;
    source.control2 = c.PpuState.control2;
    std::memcpy(source.palette, c.PpuState.videoMemory + PaletteAddress, sizeof source.palette);
}

void LockFrameSurface(Console& c) {
    c.Display.row = 0;
    c.Display.target.converted = 0;
}

void AdvanceDisplayRow(Console& c) {
    // A frame draws 224 rows; the surface's end is a hard stop for a runner
    // that draws more without presenting.
    if (c.Display.row < FrameSurfaceHeight) ++c.Display.row;
}

void PresentFrame(Console& c) {
    if (c.SkipDrawing || !c.Host || !c.Host->present) return;
    // A frame converted into the host's memory is already there; one that
    // converted nothing presents the surface as it stands.
    if (c.Display.target.rows && c.Display.target.converted > 0)
        c.Host->present(c.Display.target.rows, c.Display.target.pitch);
    else
        c.Host->present(&c.FrameSurface[0][0], FrameSurfaceWidth);
}

void SetFrameTarget(Console& c, uint16_t* rows, int pitch) {
    c.Display.target.rows = rows;
    c.Display.target.pitch = rows ? pitch : FrameSurfaceWidth;
    for (int y = 0; y < FrameSurfaceHeight; ++y)
        c.Display.target.row[y] = rows && y < ShownLines ? rows + static_cast<ptrdiff_t>(y) * pitch : c.FrameSurface[y];
}


namespace {

void ClearDisplay(Console& c) {
    std::memset(c.LineBuffer, 0, sizeof c.LineBuffer);
    std::memset(c.FrameSurface, 0, sizeof c.FrameSurface);
    std::memset(c.Display.lineSources, 0, sizeof c.Display.lineSources);
}

}  // namespace

// Nothing of the display is in a state: every frame draws it anew.
const UnitRecord DisplayUnit = {
    .name = "display",
    .clear = ClearDisplay,
    .powerOn = BuildColourTables,
};
