// The emulated picture on its way to the host: the built-in palette, the
// host colour tables, per-line colour selection and conversion into the
// 256 x 240 frame surface. The platform layer only supplies the pixel format
// and shows the finished surface (its present); everything here is plain
// memory work.
#pragma once

#include <cstddef>
#include <cstdint>

#include "video/line_buffer.h"

struct Console;

extern const uint32_t BasePalette[64];  // $RRGGBB by colour number

// The display's red mask, as the host reports it: $7C00 means 5-5-5,
// anything else 5-6-5.


constexpr int FrameSurfaceWidth = 256;
constexpr int FrameSurfaceHeight = 240;
constexpr int ShownLines = 224;
// The frame surface: picture lines 8-231 go to rows 0-223.


// Where the shown rows go: the host's own picture memory when it offers one
// (SetFrameTarget), else the frame surface. Rows past the shown ones always
// stay in the surface.
struct FrameTarget {
    uint16_t* rows;  // null: the frame surface
    int pitch;
    uint16_t* row[FrameSurfaceHeight];
    int converted;  // rows converted since LockFrameSurface
};

// What LineColours was last built from: the mask register and the palette.
// The colour tables count too; building them drops the record.
struct LineColourSource {
    bool valid;
    uint8_t control2;
    uint8_t palette[32];
};

struct DisplayRecord {
    int row;  // the frame-surface row the next converted line goes to
    FrameTarget target;
    LineColourSource lineColourSource;
    // Per line-buffer row, what it was last drawn with in a frame that
    // draws; `valid` clear for a row no such frame has drawn. Frontends
    // read palette indices of the picture through it; kept only when one
    // asks (SetPictureLinesKept), which spares the program the copies.
    bool keepLineSources;
    LineColourSource lineSources[LineBufferRows];
    // A palette given by the frontend (SetConsolePalette), $RRGGBB by
    // emphasis set and colour number: 0 colours, the built-in one; 64, set 0
    // given and the emphasis derived; 512, all eight sets given.
    int paletteColours;
    uint32_t palette[8][64];
};

void BuildColourTables(Console& c);
// 64 or 512 colours of 3 bytes R G B (see DisplayRecord::palette); none (0)
// brings the built-in palette back. False for any other count.
bool SetDisplayPalette(Console& c, const uint8_t* rgb, size_t count);
// The 32 colours of a line drawn with `palette` and the mask register
// `control2`, in the host's format.
void LineColoursFor(const Console& c, const uint8_t palette[32], uint8_t control2, uint16_t colours[32]);
void BuildLineColours(Console& c);
// BuildLineColours, unless the mask register and the palette are what the
// last build used.
void RefreshLineColours(Console& c);
void ConvertLine(Console& c);
// Notes the palette and mask register of the current scanline's row, in a
// frame that draws.
void RecordLineSource(Console& c);
// How ConvertLine looks the colours up: plain, 8 pixels a step; with SSSE3
// byte shuffles, 16 a step; with AVX2 shuffles, 32 a step. Every way gives the
// same colours. BestLineConversion is the widest the processor has, found at
// start-up; LineConversion, the one in use, starts there.
enum { ConversionPlain, ConversionShuffled, ConversionWide };
int BestLineConversion();
// Makes row 0 the display row.
void LockFrameSurface(Console& c);
// Moves the display row on by one row.
void AdvanceDisplayRow(Console& c);
// Hands the finished picture to the host.
void PresentFrame(Console& c);
// Converts the 224 shown rows straight into the host's picture memory, rows
// `pitch` pixels apart, instead of the frame surface; the present hook then
// gets that memory, already filled, for every frame that converted rows.
// Null: back to the frame surface.
void SetFrameTarget(Console& c, uint16_t* rows, int pitch);

// The host's way to show a finished frame: the 256 x 224 picture rows of the
