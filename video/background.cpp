#include "video/line_buffer.h"
#include "video/render.h"

uint8_t LineBuffer[LineBufferRows][LineBufferWidth];

void DrawPictureLine() {}
void RenderBackgroundLine() {}
