// The board handlers and board records, one family per source file.
#pragma once

#include <cstdint>

#include "mappers/board.h"

// Lets the board table and the family source files share board records and register handlers. A
// const object at namespace scope is private to its source file by default, so the extern
// declarations here are what give the records a linkage the table can use. The write handlers have
// the signature of a record's `write` field and are stored there as plain function pointers.
// Console needs no definition here because it is passed only by reference.
struct Console;

// The board records the board table lists.
extern const BoardRecord PlainBoard;  // no registers: mappers 0, 79 and unknown numbers
extern const BoardRecord Mmc1Board, Mmc3Board, Mmc5Board, Mmc2Board, Mmc4Board;
// Mmc6Board is chosen only for submapper 1 of number 4; that number's other submappers get
// Mmc3Board.
extern const BoardRecord Mmc6Board, Rambo1Board, TxsromBoard, TqromBoard;
extern const BoardRecord Mapper76Board, Mapper95Board, Mapper154Board, DxromBoard;
// Mapper77Board is written out field by field because it also sets patternRamWithRom, which the
// Latch helper does not take. Mapper218Board has a null write handler and does all its work at
// power-on.
extern const BoardRecord UnromBoard, CnromBoard, Ffe4Board, AoromBoard, Ffe3Board, ColorDreamsBoard,
    Multicart15Board, BnromBoard, GnromBoard, Mapper70Board, JalecoJf17Board, Mapper77Board, Mapper78Board,
    JalecoJf13Board, Mapper87Board, Sunsoft2Board, Mapper90Board, Mapper91Board, JalecoJf19Board, Mapper93Board,
    Mapper218Board;
// Vrc4Board serves two numbers, 21 and 25, while 24 and 26 have a record each.
extern const BoardRecord Vrc4Board, Vrc2aBoard, Vrc2bBoard, Vrc6Board, Vrc6bBoard, Vrc3Board, Vrc1Board, Vrc7Board;
extern const BoardRecord BandaiBoard, Ffe8Board, JalecoSs88006Board;
// Namco175Board stands in the table for number 210 as a whole and again for submapper 1; submapper
// 2 gets Namco340Board.
extern const BoardRecord Namco106Board, Namco175Board, Namco340Board;
extern const BoardRecord Sunsoft3Board, Sunsoft4Board, Fme7Board;
extern const BoardRecord IremG101Board, IremH3001Board, TaitoTc0190Board, TaitoTc0690Board, TaitoX1005Board,
    TaitoX1017Board, TaitoX1005NameTableBoard;
extern const BoardRecord DiskSystemBoard;
// PatternGuardBoard keeps its pattern-disable flag in the board registers, so it supplies a
// stateValid check that accepts only 0 and 1.
extern const BoardRecord CpromBoard, Un1romBoard, JalecoJf11Board, Unrom180Board, PatternGuardBoard, Mapper240Board,
    Mapper241Board;
extern const BoardRecord Action53Board, Unrom512Board, GtromBoard;
// Both keep register values between writes and so check them through stateValid.
extern const BoardRecord Bf909xBoard, QuattroBoard;

// MMC1
void Mmc1Write(Console& c, uint8_t value, uint32_t address);
void Mmc1PowerOn(Console& c);
void Mmc1ConsoleReset(Console& c);

// Discrete-logic and simple latch boards
void UnromWrite(Console& c, uint8_t value, uint32_t address);        // 2
void CnromWrite(Console& c, uint8_t value, uint32_t address);        // 3
// Value 0x1E selects 16 KB program bank 7 and pattern bank 2.
void Ffe4Write(Console& c, uint8_t value, uint32_t address);         // 6
void AoromWrite(Console& c, uint8_t value, uint32_t address);        // 7
// Splits the value at bit 3: 0x1E gives program bank 3 and pattern bank 6.
void Ffe3Write(Console& c, uint8_t value, uint32_t address);         // 8
void ColorDreamsWrite(Console& c, uint8_t value, uint32_t address);  // 11
// Value 0x81 at $8000 has bank 1 and the swap bit set, so the four windows show pages 3, 2, 5 and
// 4.
void Multicart15Write(Console& c, uint8_t value, uint32_t address);  // 15
void BnromWrite(Console& c, uint8_t value, uint32_t address);        // 34
// With a battery, writes below $8000 are ignored here, so storing save data does not switch banks.
void GnromWrite(Console& c, uint8_t value, uint32_t address);        // 66
void Mapper70Write(Console& c, uint8_t value, uint32_t address);     // 70
// Bits 7 and 6 act independently: 0xC5 switches both banks to 5, 0x85 only the program bank.
void JalecoJf17Write(Console& c, uint8_t value, uint32_t address);   // 72
void Mapper77Write(Console& c, uint8_t value, uint32_t address);     // 77
void Mapper78Write(Console& c, uint8_t value, uint32_t address);     // 78
// Bit 6 becomes bit 2 of the pattern bank: 0x52 selects program bank 1 and pattern bank 6.
void JalecoJf13Write(Console& c, uint8_t value, uint32_t address);   // 86
void Mapper87Write(Console& c, uint8_t value, uint32_t address);     // 87
// Bit 7 becomes bit 3 of the pattern bank: 0x95 selects program bank 1, pattern bank 13 and the
// lower page.
void Sunsoft2Write(Console& c, uint8_t value, uint32_t address);     // 88, 89
void Mapper90Write(Console& c, uint8_t value, uint32_t address);     // 90
// Value 5 at $6002 puts pattern pages 10 and 11 in windows 4 and 5.
void Mapper91Write(Console& c, uint8_t value, uint32_t address);     // 91
void JalecoJf19Write(Console& c, uint8_t value, uint32_t address);   // 92
void Mapper93Write(Console& c, uint8_t value, uint32_t address);     // 93

// More latch boards
void CpromWrite(Console& c, uint8_t value, uint32_t address);         // 13
void Un1romWrite(Console& c, uint8_t value, uint32_t address);        // 94
void JalecoJf11Write(Console& c, uint8_t value, uint32_t address);    // 140
// Touches only windows 3 and 4, which leaves the half at $8000 as it was.
void Unrom180Write(Console& c, uint8_t value, uint32_t address);      // 180
// On submapper 5 a value of 1 turns the patterns on and 2 turns them off.
void PatternGuardWrite(Console& c, uint8_t value, uint32_t address);  // 185
void Mapper240Write(Console& c, uint8_t value, uint32_t address);     // 240
void Mapper241Write(Console& c, uint8_t value, uint32_t address);     // 241

// Homebrew boards
void Action53Write(Console& c, uint8_t value, uint32_t address);   // 28
void Unrom512Write(Console& c, uint8_t value, uint32_t address);   // 30
void GtromWrite(Console& c, uint8_t value, uint32_t address);      // 111

// Camerica
void Bf909xWrite(Console& c, uint8_t value, uint32_t address);   // 71
// Value 0x08 picks block 1, or block 2 on submapper 1. Either half of the register lays out both
// halves again; block 1 with inner bank 1 shows banks 5 and 7.
void QuattroWrite(Console& c, uint8_t value, uint32_t address);  // 232

// MMC3, and the RAMBO-1 built like it
void Mmc3Write(Console& c, uint8_t value, uint32_t address);
void Rambo1Write(Console& c, uint8_t value, uint32_t address);  // 64

// MMC5
void Mmc5Write(Console& c, uint8_t value, uint32_t address);
void Mmc5PowerOn(Console& c);

// MMC2, MMC4
void Mmc2Write(Console& c, uint8_t value, uint32_t address);
void Mmc4Write(Console& c, uint8_t value, uint32_t address);

// Konami VRC
void Vrc4Write(Console& c, uint8_t value, uint32_t address);   // 21, 25
void Vrc2aWrite(Console& c, uint8_t value, uint32_t address);  // 22
void Vrc2bWrite(Console& c, uint8_t value, uint32_t address);  // 23
void Vrc6Write(Console& c, uint8_t value, uint32_t address);   // 24, 26
void Vrc3Write(Console& c, uint8_t value, uint32_t address);   // 73
void Vrc1Write(Console& c, uint8_t value, uint32_t address);   // 75
void Vrc7Write(Console& c, uint8_t value, uint32_t address);   // 85

// Bandai FCG, FFE F8, Jaleco SS88006
void BandaiWrite(Console& c, uint8_t value, uint32_t address);         // 16
void Ffe8Write(Console& c, uint8_t value, uint32_t address);           // 17
void JalecoSs88006Write(Console& c, uint8_t value, uint32_t address);  // 18

// Namco 106
void Namco106Write(Console& c, uint8_t value, uint32_t address);  // 19

// Sunsoft-3, Sunsoft-4, FME-7
void Sunsoft3Write(Console& c, uint8_t value, uint32_t address);  // 67
void Sunsoft4Write(Console& c, uint8_t value, uint32_t address);  // 68
void Fme7Write(Console& c, uint8_t value, uint32_t address);      // 69

// Irem and Taito
void IremG101Write(Console& c, uint8_t value, uint32_t address);     // 32
void IremH3001Write(Console& c, uint8_t value, uint32_t address);    // 65
void TaitoTc0190Write(Console& c, uint8_t value, uint32_t address);  // 33
void TaitoTc0690Write(Console& c, uint8_t value, uint32_t address);  // 48
void TaitoX1005Write(Console& c, uint8_t value, uint32_t address);   // 80, 207
void TaitoX1017Write(Console& c, uint8_t value, uint32_t address);   // 82
