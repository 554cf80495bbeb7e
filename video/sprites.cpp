#include "video/render.h"

void RenderSpriteLine() {}
void SpriteZeroProbe() {}
bool QuerySpriteZero() { return false; }
