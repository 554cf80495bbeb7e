// MMC2 (mapper 9) and MMC4 (mapper 10): 4 KB pattern banks switched by the
// tiles the picture unit fetches. The latch is emulated at tile level: the
// background pass reports every tile it has drawn.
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

namespace {

// The pattern-bank registers both boards share. The MMC2's one latch serves
// both halves.
struct LatchedBanks {
    int32_t& fd0;
    int32_t& fe0;
    int32_t& fd1;
    int32_t& fe1;
    const int32_t& latch0;
    const int32_t& latch1;
};

// $B000-$E000 store a half's $FD/$FE bank and show it at once only when the
// latch already selects it; $F000 bit 0 is the mirroring.
void WriteBanksAndMirroring(const LatchedBanks& b, uint8_t value, uint32_t address) {
    switch (address >> 12) {
        case 0xB:  // CHR $FD/0000 bank
            b.fd0 = value;
            if (b.latch0 == 0) MapChr(0, 4, value);
            break;
        case 0xC:  // CHR $FE/0000 bank
            b.fe0 = value;
            if (b.latch0 == 1) MapChr(0, 4, value);
            break;
        case 0xD:  // CHR $FD/1000 bank
            b.fd1 = value;
            if (b.latch1 == 0) MapChr(4, 4, value);
            break;
        case 0xE:  // CHR $FE/1000 bank
            b.fe1 = value;
            if (b.latch1 == 1) MapChr(4, 4, value);
            break;
        case 0xF: SetMirroring(value & 1 ? Horizontal : Vertical); break;
        default: break;
    }
}

}  // namespace

// Registers decode from address bits 12-15; $4020-$9FFF is not decoded.
void Mmc2Write(uint8_t value, uint32_t address) {
    MapperStateRecord& m = MapperState;
    if ((address >> 12) == 0xA) {
        MapPrgPage(1, value);  // PRG bank: 8 KB at $8000
        return;
    }
    WriteBanksAndMirroring({m.mmc2ChrFd0, m.mmc2ChrFe0, m.mmc2ChrFd1, m.mmc2ChrFe1, m.mmc2Latch, m.mmc2Latch}, value,
                           address);
}

void Mmc4Write(uint8_t value, uint32_t address) {
    MapperStateRecord& m = MapperState;
    if ((address >> 12) == 0xA) {
        MapPrg(1, 2, value);  // PRG bank: 16 KB at $8000
        return;
    }
    WriteBanksAndMirroring({m.mmc4ChrFd0, m.mmc4ChrFe0, m.mmc4ChrFd1, m.mmc4ChrFe1, m.mmc4Latch0, m.mmc4Latch1}, value,
                           address);
}
