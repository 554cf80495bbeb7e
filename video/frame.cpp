#include "video/frame.h"

int32_t lineCarry;

void RunGenericFrame() {}
void ClearVblank() {}
void SpriteZeroAtLineStart() {}

FrameRunner FrameRunnerFor(int) { return RunGenericFrame; }
