#include "video/display.h"

uint32_t MmxAvailable;
uint32_t DisplayRedMask;
uint16_t NormalColours[64];
uint16_t GreyColours[64];
uint16_t EmphasisColours[8][64];
uint16_t LineColours[32];
uint16_t FrameSurface[FrameSurfaceHeight][FrameSurfaceWidth];
const uint32_t BasePalette[64] = {};

uint32_t DetectMmx() { return 1; }
void BuildColourTables() {}
void BuildLineColours() {}
void ConvertLine() {}
void LockFrameSurface() {}
void AdvanceDisplayRow() {}
void PresentFrame() {}
void SetPresentHook(PresentHook) {}
