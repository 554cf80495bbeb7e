// The board table: which record serves each mapper number. A new board is
// its family file's record plus one row here.
#include <array>

#include "console/machine.h"
#include "cartridge/cartridge.h"
#include "mappers/boards.h"
#include "video/frame.h"

// Resolves a mapper number, and where needed a submapper, to one board record. The rows for whole
// numbers are folded at compile time into a 256-entry index, which the support check and the
// lookup share; rows for a single submapper are found by a linear search. Selection starts from
// the number's record and lets a matching submapper row replace it. Unknown numbers end at the
// record defined here, which can run a frame but has no register handler.
const BoardRecord PlainBoard = {.runFrame = RunGenericFrame};


namespace {

// A board for every submapper of its number, or for one (NES 2.0 header
// byte 8); a submapper without a row of its own takes the number's.
constexpr int AnySubmapper = -1;

struct BoardRow {
    int mapper;
    const BoardRecord* board;
    int submapper = AnySubmapper;
};

// Number 4 shows both kinds of row: one for the whole number and one for submapper 1. Two
// whole-number rows for the same mapper would leave the later one in the index.
constexpr BoardRow Boards[] = {
    {0, &PlainBoard},
    {1, &Mmc1Board},
    {2, &UnromBoard},
    {3, &CnromBoard},
    {4, &Mmc3Board},
    {4, &Mmc6Board, 1},
    {5, &Mmc5Board},
    {6, &Ffe4Board},
    {7, &AoromBoard},
    {8, &Ffe3Board},
    {9, &Mmc2Board},
    {10, &Mmc4Board},
    {11, &ColorDreamsBoard},
    {13, &CpromBoard},
    {15, &Multicart15Board},
    {16, &BandaiBoard},
    {17, &Ffe8Board},
    {18, &JalecoSs88006Board},
    {19, &Namco106Board},
    {20, &DiskSystemBoard},
    {21, &Vrc4Board},
    {22, &Vrc2aBoard},
    {23, &Vrc2bBoard},
    {24, &Vrc6Board},
    {25, &Vrc4Board},
    {26, &Vrc6bBoard},
    {28, &Action53Board},
    {30, &Unrom512Board},
    {32, &IremG101Board},
    {33, &TaitoTc0190Board},
    {34, &BnromBoard},
    {48, &TaitoTc0690Board},
    {64, &Rambo1Board},
    {65, &IremH3001Board},
    {66, &GnromBoard},
    {67, &Sunsoft3Board},
    {68, &Sunsoft4Board},
    {69, &Fme7Board},
    {70, &Mapper70Board},
    {71, &Bf909xBoard},
    {72, &JalecoJf17Board},
    {73, &Vrc3Board},
    {75, &Vrc1Board},
    {76, &Mapper76Board},
    {77, &Mapper77Board},
    {78, &Mapper78Board},
    {79, &PlainBoard},
    {80, &TaitoX1005Board},
    {82, &TaitoX1017Board},
    {85, &Vrc7Board},
    {86, &JalecoJf13Board},
    {87, &Mapper87Board},
    {88, &Sunsoft2Board},
    {89, &Sunsoft2Board},
    {90, &Mapper90Board},
    {91, &Mapper91Board},
    {92, &JalecoJf19Board},
    {93, &Mapper93Board},
    {94, &Un1romBoard},
    {95, &Mapper95Board},
    {111, &GtromBoard},
    {118, &TxsromBoard},
    {119, &TqromBoard},
    {140, &JalecoJf11Board},
    {154, &Mapper154Board},
    {180, &Unrom180Board},
    {185, &PatternGuardBoard},
    {206, &DxromBoard},
    {207, &TaitoX1005NameTableBoard},
    {210, &Namco175Board},
    {210, &Namco175Board, 1},
    {210, &Namco340Board, 2},
    {218, &Mapper218Board},
    {232, &QuattroBoard},
    {240, &Mapper240Board},
    {241, &Mapper241Board},
};

// A null entry means that no whole-number row exists for that mapper.
struct BoardIndex {
    std::array<const BoardRecord*, 256> board{};
};

constexpr BoardIndex BuildIndex() {
    BoardIndex index;
    // Submapper rows are skipped, or the Mmc6Board row would overwrite Mmc3Board at index 4.
    for (const BoardRow& row : Boards)
        if (row.submapper == AnySubmapper) index.board[row.mapper] = row.board;
    return index;
}

// Built during compilation, so lookups do not depend on the order in which source files initialize
// their globals.
constexpr BoardIndex KnownBoards = BuildIndex();

}  // namespace

// The range tests come first because they guard the array index.
bool MapperSupported(int mapper) { return mapper >= 0 && mapper < 256 && KnownBoards.board[mapper]; }

const BoardRecord& BoardFor(int mapper) {
    return MapperSupported(mapper) ? *KnownBoards.board[mapper] : PlainBoard;
}

// The mask is read from the current board, not looked up from `mapper`, so that number's board
// must be selected before the call.
bool SubmapperKnown(const Console& c, int mapper, int submapper) {
    if (submapper < 0 || submapper > 15) return false;
    for (const BoardRow& row : Boards)
        if (row.mapper == mapper && row.submapper == submapper) return true;
    // The shift binds tighter than the mask: 0b11 accepts submapper 1, but submapper 2 shifts both
    // bits out.
    return (c.CurrentBoard->knownSubmappers >> submapper & 1) != 0;
}

// Reads the submapper from the cartridge image, which therefore has to be filled in first.
void SelectBoard(Console& c, int mapper) {
    c.CurrentBoard = &BoardFor(mapper);
    // For number 210 with submapper 2, Namco175Board is set above and Namco340Board replaces it
    // here; submapper 0 keeps Namco175Board.
    for (const BoardRow& row : Boards)
        if (row.mapper == mapper && row.submapper != AnySubmapper && row.submapper == c.CartridgeImage.submapper)
            c.CurrentBoard = row.board;
}
