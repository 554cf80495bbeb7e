// A bare machine for CPU tests: RAM cleared, 32 KB of test-owned program
// memory behind the $8000-$E000 windows, registers at power-on values.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "cpu/cpu.h"
#include "tests/test_console.h"

namespace test {

class BareMachine {
public:
    BareMachine() {
        std::memset(tc.LowMemory, 0, sizeof tc.LowMemory);
        std::memset(rom_, 0, sizeof rom_);
        tc.PrgBankTable[0] = tc.LowMemory + 0x6000;
        for (int w = 0; w < 4; ++w) tc.PrgBankTable[1 + w] = rom_ + w * 0x2000;
        PowerOnReset(tc);
    }
    // Bytes at a CPU address in the program windows or RAM.
    void Poke(uint32_t address, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) {
            if (address >= 0x6000)
                tc.PrgBankTable[(address >> 13) - 3][address & 0x1FFF] = b;
            else
                tc.LowMemory[address & 0x7FF] = b;
            address = (address + 1) & 0xFFFF;
        }
    }
    void Vectors(uint16_t nmi, uint16_t reset, uint16_t irq) {
        Poke(0xFFFA, {static_cast<uint8_t>(nmi), static_cast<uint8_t>(nmi >> 8), static_cast<uint8_t>(reset),
                      static_cast<uint8_t>(reset >> 8), static_cast<uint8_t>(irq), static_cast<uint8_t>(irq >> 8)});
    }
    uint8_t* rom() { return rom_; }

private:
    uint8_t rom_[0x8000 + FetchSlack];
};

}  // namespace test
