// MMC2 (mapper 9) and MMC4 (mapper 10): 4 KB pattern banks switched by the
// tiles the picture unit fetches. The latch is emulated at tile level: the
// background pass reports every tile it has drawn. The register handlers
// join this file with the boards.
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "video/ppu.h"

namespace {

constexpr uint8_t TileFd = 0xFD;  // selects the $FD bank of a half
constexpr uint8_t TileFe = 0xFE;  // selects the $FE bank of a half
constexpr uint8_t BackgroundHalfBit = 0x10;  // $2000 bit 4: background patterns at $1000

}  // namespace

// The MMC2 keeps one latch and its tiles only ever move the $1000 half; the
// $0000 half follows the latch at register writes only.
void Mmc2LatchHook(uint8_t tile) {
    MapperStateRecord& m = MapperState;
    if (tile == TileFd) {
        m.mmc2Latch = 0;
        MapChr(4, 4, m.mmc2ChrFd1);
    } else if (tile == TileFe) {
        m.mmc2Latch = 1;
        MapChr(4, 4, m.mmc2ChrFe1);
    }
}

// The MMC4 keeps a latch per half and moves the half the background is
// fetched from.
void Mmc4LatchHook(uint8_t tile) {
    MapperStateRecord& m = MapperState;
    if (tile != TileFd && tile != TileFe) return;
    const int32_t latch = tile == TileFe ? 1 : 0;
    if (PpuState.control1 & BackgroundHalfBit) {
        m.mmc4Latch1 = latch;
        MapChr(4, 4, latch ? m.mmc4ChrFe1 : m.mmc4ChrFd1);
    } else {
        m.mmc4Latch0 = latch;
        MapChr(0, 4, latch ? m.mmc4ChrFe0 : m.mmc4ChrFd0);
    }
}

void Mmc2Write(uint8_t, uint32_t) {}
void Mmc4Write(uint8_t, uint32_t) {}
