// Camerica boards: BF909x (71) and the Quattro multicarts (232). Both have
// a 16 KB bank at $8000 and a fixed one at $C000, and 8 KB of pattern RAM.
#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "video/frame.h"

namespace {

LatchBoardRegisters& Regs(Console& c) { return c.MapperState.latchBoards; }
const LatchBoardRegisters& Regs(const Console& c) { return c.MapperState.latchBoards; }

// 232: block b's four 16 KB banks; bank 3 of the block fixed at $C000.
void QuattroLayout(Console& c) {
    const int first = 4 * Regs(c).outerBlock;
    MapPrg(c, 1, 2, first + Regs(c).innerBank);
    MapPrg(c, 3, 2, first + 3);
}

bool BitValid(int32_t v) { return v == 0 || v == 1; }

bool Bf909xStateValid(const Console& c) { return BitValid(Regs(c).oneScreen); }

bool QuattroStateValid(const Console& c) {
    return Regs(c).outerBlock >= 0 && Regs(c).outerBlock <= 3 && Regs(c).innerBank >= 0 && Regs(c).innerBank <= 3;
}

}  // namespace

// 71: BF909x. $C000-$FFFF: bits 0-3 the 16 KB bank at $8000. The BF9097
// (submapper 1) has a one-screen register at $8000-$9FFF, bit 4 the page;
// on submapper 0 a write to $9000-$9FFF turns the header's mirroring into
// that register, as the images of the BF9097 game made before submappers
// need.
void Bf909xWrite(Console& c, uint8_t v, uint32_t address) {
    if (address >= 0xC000) {
        MapPrg(c, 1, 2, v & 0x0F);
        return;
    }
    const bool mirroringRegister =
        c.CartridgeImage.submapper == 1 ? address >= 0x8000 && address < 0xA000 : address >= 0x9000 && address < 0xA000;
    if (!mirroringRegister) return;
    Regs(c).oneScreen = 1;
    SetMirroring(c, v & 0x10 ? OneScreenUpper : OneScreenLower);
}

// 232: Quattro. $8000-$BFFF: bits 3-4 the 64 KB block (submapper 1, the
// Aladdin Deck Enhancer: the two bits the other way round); $C000-$FFFF:
// bits 0-1 the 16 KB bank within the block.
void QuattroWrite(Console& c, uint8_t v, uint32_t address) {
    if (address < 0x8000) return;
    if (address < 0xC000)
        Regs(c).outerBlock =
            c.CartridgeImage.submapper == 1 ? ((v >> 4) & 1) | ((v >> 2) & 2) : (v >> 3) & 3;
    else
        Regs(c).innerBank = v & 3;
    QuattroLayout(c);
}

const BoardRecord Bf909xBoard = {
    .write = Bf909xWrite, .runFrame = RunGenericFrame, .knownSubmappers = 0b11, .stateValid = Bf909xStateValid};

const BoardRecord QuattroBoard = {.write = QuattroWrite,
                                  .powerOn = QuattroLayout,
                                  .runFrame = RunGenericFrame,
                                  .knownSubmappers = 0b11,
                                  .stateValid = QuattroStateValid};
