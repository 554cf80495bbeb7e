// The picture unit as the CPU sees it: registers $2000-$2007, sprite DMA,
// the 16 KB PPU address space and the sprite memory.
#pragma once

#include <cstdint>

#include "console/machine.h"
#include "video/ppu_state.h"

// Rendering is on while the background or the sprites are enabled.
inline bool RenderingOn(Console& c) { return (c.PpuState.control2 & MaskRenderBits) != 0; }
inline bool NmiEnabled(Console& c) { return (c.PpuState.control1 & CtrlNmi) != 0; }

// $2000-$2007, exact addresses.
void PpuRegisterWrite(Console& c, uint8_t value, uint32_t address);
// $2002 and $2007.
uint8_t PpuRegisterRead(Console& c, uint32_t address);
// Whether a $2002 read now would leave everything as it is: the vertical-blank
// flag and both write toggles already clear.
bool PpuStatusReadIsQuiet(Console& c);
// The $4014 write: copies CPU page `page` to sprite memory.
void SpriteDma(Console& c, uint8_t page);
// Every writer of sprite memory calls this: the per-line sprite lists are
// built again from it at the next line drawn.
inline void SpriteMemoryWritten(Console& c) { c.RenderCache.spriteLists.valid = false; }
// Every write that may change pattern memory calls this: no background strip
// drawn before is used again.
inline void PatternMemoryWritten(Console& c) { ++c.RenderCache.patternGeneration; }
// Whether a 1 KB page lies in pattern memory: the image's pattern ROM or RAM,
// or the first 8 KB of video memory, which pattern RAM may use.
inline bool InPatternMemory(const Console& c, const uint8_t* page) {
    const auto at = reinterpret_cast<uintptr_t>(page);
    return at >= reinterpret_cast<uintptr_t>(c.CartridgeImage.chrBlock) &&
           at + 0x400 <= reinterpret_cast<uintptr_t>(c.PpuState.videoMemory) + 0x2000;
}
// Sprite, pattern and name-table memory replaced at once (an image loaded,
// a state or a snapshot restored, power-on).
inline void PictureMemoryReplaced(Console& c) {
    SpriteMemoryWritten(c);
    PatternMemoryWritten(c);
}

// One byte of the PPU address space, through the pattern and name-table windows.
uint8_t VramRead(Console& c, uint32_t address);
void VramWrite(Console& c, uint8_t value, uint32_t address);
