// MMC2 (mapper 9) and MMC4 (mapper 10): 4 KB pattern banks switched by the
// tiles the picture unit fetches. The latch is emulated at tile level: the
// background pass reports every tile it has drawn. The MMC4 frame runner, at
// the end, resets the latches in every frame.
#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "video/frame.h"
#include "video/frame_steps.h"
#include "video/ppu.h"

using namespace frame_steps;

namespace {

constexpr uint8_t TileFd = 0xFD;  // selects the $FD bank of a half
constexpr uint8_t TileFe = 0xFE;  // selects the $FE bank of a half

}  // namespace

// The MMC2 keeps one latch and its tiles only ever move the $1000 half; the
// $0000 half follows the latch at register writes only.
void Mmc2LatchHook(Console& c, uint8_t tile) {
    PatternLatchRegisters& l = c.MapperState.latches;
    if (tile == TileFd) {
        l.latch0 = l.latch1 = 0;
        MapChr(c, 4, 4, l.chrFd1);
    } else if (tile == TileFe) {
        l.latch0 = l.latch1 = 1;
        MapChr(c, 4, 4, l.chrFe1);
    }
}

// The MMC4 keeps a latch per half and moves the half the background is
// fetched from.
void Mmc4LatchHook(Console& c, uint8_t tile) {
    PatternLatchRegisters& l = c.MapperState.latches;
    if (tile != TileFd && tile != TileFe) return;
    const int32_t latch = tile == TileFe ? 1 : 0;
    if (c.PpuState.control1 & CtrlBackgroundHalf) {
        l.latch1 = latch;
        MapChr(c, 4, 4, latch ? l.chrFe1 : l.chrFd1);
    } else {
        l.latch0 = latch;
        MapChr(c, 0, 4, latch ? l.chrFe0 : l.chrFd0);
    }
}

namespace {

// $B000-$E000 store a half's $FD/$FE bank and show it at once only when the
// latch already selects it; $F000 bit 0 is the mirroring.
void WriteBanksAndMirroring(Console& c, uint8_t value, uint32_t address) {
    PatternLatchRegisters& l = c.MapperState.latches;
    switch (address >> 12) {
        case 0xB:  // CHR $FD/0000 bank
            l.chrFd0 = value;
            if (l.latch0 == 0) MapChr(c, 0, 4, value);
            break;
        case 0xC:  // CHR $FE/0000 bank
            l.chrFe0 = value;
            if (l.latch0 == 1) MapChr(c, 0, 4, value);
            break;
        case 0xD:  // CHR $FD/1000 bank
            l.chrFd1 = value;
            if (l.latch1 == 0) MapChr(c, 4, 4, value);
            break;
        case 0xE:  // CHR $FE/1000 bank
            l.chrFe1 = value;
            if (l.latch1 == 1) MapChr(c, 4, 4, value);
            break;
        case 0xF: SetMirroring(c, value & 1 ? Horizontal : Vertical); break;
        default: break;
    }
}

}  // namespace

// Registers decode from address bits 12-15; $4020-$9FFF is not decoded.
void Mmc2Write(Console& c, uint8_t value, uint32_t address) {
    if ((address >> 12) == 0xA) {
        MapPrgPage(c, 1, value);  // PRG bank: 8 KB at $8000
        return;
    }
    WriteBanksAndMirroring(c, value, address);
}

void Mmc4Write(Console& c, uint8_t value, uint32_t address) {
    if ((address >> 12) == 0xA) {
        MapPrg(c, 1, 2, value);  // PRG bank: 16 KB at $8000
        return;
    }
    WriteBanksAndMirroring(c, value, address);
}

namespace {

void Mmc2PowerOn(Console& c) {
    const int last = c.CartridgeImage.prgPageCount - 1;
    MapPrgPage(c, 1, 0);
    MapPrgPage(c, 2, last - 2);
    MapPrgPage(c, 3, last - 1);
    MapPrgPage(c, 4, last);
}

void Mmc4PowerOn(Console& c) {
    const int last = c.CartridgeImage.prgPageCount - 1;
    MapPrgPage(c, 1, last - 2);
    MapPrgPage(c, 2, last - 2);
    MapPrgPage(c, 3, last - 1);
    MapPrgPage(c, 4, last);
}

}  // namespace

namespace frame_steps {

// No counter. The unshown lines draw only their background, so the pattern
// latches see its tiles there; the sprite-0 hit is timed inside the line as
// in the generic frame, but not on lines 0-7. The flag's fall leaves the
// $2005 toggle alone.
void Mmc4FrameLines(Console& c, int32_t& carry) {
    c.PpuState.splitLine = 0;
    c.PpuState.scanline = FirstVblankLine;
    RunPlainLines(c, carry, 6);  // 240-245
    // Both latches fall back to $FD; the pattern windows are not repointed.
    c.MapperState.latches.latch0 = 0;
    c.MapperState.latches.latch1 = 0;
    VblankFlagAndNmi(c, carry);
    RunPlainLines(c, carry, 16);  // 246-261

    RunPictureLines(c, 
        FlagFall::DropAfterLine7, FlagRise::None,
        [&] {
            RenderBackgroundLine(c);
            RunPlainLine(c, carry);
        },
        [&] { SpriteZeroStepAndRun(c, carry); },
        [&] {
            RenderBackgroundLine(c);
            SpriteZeroStepAndRun(c, carry);
        });
    FrameInterruptStep(c);
}

}  // namespace frame_steps

// The carry starts afresh in every frame.
void RunMmc4Frame(Console& c) {
    c.LineCarry.mmc4 = 0;
    Mmc4FrameLines(c, c.LineCarry.mmc4);
}

const BoardRecord Mmc2Board = {
    .write = Mmc2Write, .powerOn = Mmc2PowerOn, .runFrame = RunGenericFrame, .tileLatch = Mmc2LatchHook};
const BoardRecord Mmc4Board = {
    .write = Mmc4Write, .powerOn = Mmc4PowerOn, .runFrame = RunMmc4Frame, .tileLatch = Mmc4LatchHook};
