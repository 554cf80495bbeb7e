// What a frontend hands its console once per frame: the keyboard snapshot
// and the two controllers, with the names of their keys and buttons.
#pragma once

#include <cstdint>

struct InputStateRecord {
    uint8_t keys[256];  // one byte per scan code; $80 while held
    uint8_t pad1[8];    // controller 1: A, B, Select, Start, Up, Down, Left, Right
    uint8_t pad2[8];    // controller 2, same order
    uint8_t resetHeld;  // the R key's byte
    uint8_t quitHeld;   // the Escape key's byte
};

using ConsoleInput = InputStateRecord;

// Button positions in the console's serial order.
enum PadButton { PadA, PadB, PadSelect, PadStart, PadUp, PadDown, PadLeft, PadRight };

// Scan codes of the snapshot (PC set-1 make codes, $80 added for extended keys).
namespace ScanCode {
constexpr uint8_t Escape = 0x01;
constexpr uint8_t Digit1 = 0x02;  // digits 1-9 are $02-$0A
constexpr uint8_t Digit9 = 0x0A;
constexpr uint8_t Digit0 = 0x0B;
constexpr uint8_t Minus = 0x0C;
constexpr uint8_t Equals = 0x0D;
constexpr uint8_t Backspace = 0x0E;
constexpr uint8_t Tab = 0x0F;
constexpr uint8_t R = 0x13;
constexpr uint8_t P = 0x19;
constexpr uint8_t U = 0x16;
constexpr uint8_t I = 0x17;
constexpr uint8_t Return = 0x1C;
constexpr uint8_t LeftCtrl = 0x1D;
constexpr uint8_t S = 0x1F;
constexpr uint8_t H = 0x23;
constexpr uint8_t J = 0x24;
constexpr uint8_t K = 0x25;
constexpr uint8_t Grave = 0x29;  // the key left of 1
constexpr uint8_t LeftShift = 0x2A;
constexpr uint8_t Z = 0x2C;
constexpr uint8_t M = 0x32;  // the second controller's microphone
constexpr uint8_t LeftAlt = 0x38;
constexpr uint8_t F1 = 0x3B;
constexpr uint8_t F5 = 0x3F;
constexpr uint8_t F7 = 0x41;
constexpr uint8_t F8 = 0x42;
constexpr uint8_t F9 = 0x43;
constexpr uint8_t F10 = 0x44;
constexpr uint8_t Numpad8 = 0x48;
constexpr uint8_t Numpad4 = 0x4B;
constexpr uint8_t Numpad5 = 0x4C;
constexpr uint8_t Numpad6 = 0x4D;
constexpr uint8_t Numpad0 = 0x52;
constexpr uint8_t Decimal = 0x53;
constexpr uint8_t F11 = 0x57;
constexpr uint8_t F12 = 0x58;
constexpr uint8_t Up = 0xC8;
constexpr uint8_t Left = 0xCB;
constexpr uint8_t Right = 0xCD;
constexpr uint8_t End = 0xCF;
constexpr uint8_t Down = 0xD0;
constexpr uint8_t Delete = 0xD3;
}  // namespace ScanCode
