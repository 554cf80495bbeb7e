// The emulated picture on its way to the host: the built-in palette, the
// host colour tables, per-line colour selection and conversion into the
// 256 x 240 frame surface. The platform layer only supplies the pixel format
// and shows the finished surface (SetPresentHook); everything here is plain
// memory work.
#pragma once

#include <cstdint>

extern const uint32_t BasePalette[64];  // $RRGGBB by colour number

// The display's red mask, as the host reports it: $7C00 means 5-5-5,
// anything else 5-6-5.
extern uint32_t DisplayRedMask;

extern uint16_t NormalColours[64];
extern uint16_t GreyColours[64];
extern uint16_t EmphasisColours[8][64];  // sets 1-7 used
extern uint16_t LineColours[32];

constexpr int FrameSurfaceWidth = 256;
constexpr int FrameSurfaceHeight = 240;
constexpr int ShownLines = 224;
// The frame surface: picture lines 8-231 go to rows 0-223.
extern uint16_t FrameSurface[FrameSurfaceHeight][FrameSurfaceWidth];

void BuildColourTables();
void BuildLineColours();
// BuildLineColours, unless the mask register and the palette are what the
// last build used.
void RefreshLineColours();
void ConvertLine();
// How ConvertLine looks the colours up: plain, 8 pixels a step; with SSSE3
// byte shuffles, 16 a step; with AVX2 shuffles, 32 a step. Every way gives the
// same colours. BestLineConversion is the widest the processor has, found at
// start-up; LineConversion, the one in use, starts there.
enum { ConversionPlain, ConversionShuffled, ConversionWide };
extern const int BestLineConversion;
extern int LineConversion;
// Makes row 0 the display row.
void LockFrameSurface();
// Moves the display row on by one row.
void AdvanceDisplayRow();
// Hands the finished picture to the host.
void PresentFrame();
// Converts the 224 shown rows straight into the host's picture memory, rows
// `pitch` pixels apart, instead of the frame surface; the present hook then
// gets that memory, already filled, for every frame that converted rows.
// Null: back to the frame surface.
void SetFrameTarget(uint16_t* rows, int pitch);

// The host's way to show a finished frame: the 256 x 224 picture rows of the
// surface, `pitch` pixels apart.
using PresentHook = void (*)(const uint16_t* picture, int pitch);
void SetPresentHook(PresentHook hook);
