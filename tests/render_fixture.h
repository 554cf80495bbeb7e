// A hand-built picture unit for renderer tests: a pattern block (optional
// pattern ROM followed by the 16 KB video memory, as the loader lays it out),
// four distinct name tables, sprite memory, and the wide or plain loops.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "cartridge/cartridge.h"
#include "cpu/input.h"
#include "cpu/machine.h"
#include "cpu/wide_loops.h"
#include "mappers/mapper.h"
#include "tests/test_console.h"
#include "trace/trace.h"
#include "video/display.h"
#include "video/line_buffer.h"
#include "video/ppu.h"
#include "video/render.h"

namespace test {

class RenderMachine {
public:
    // chrRomPages 0: the first 8 KB of the video memory are pattern RAM.
    explicit RenderMachine(int chrRomPages = 0, uint32_t wide = 1) {
        ReleaseCartridgeMemory(tc);
        block_.assign(static_cast<size_t>(chrRomPages) * 0x400 + 0x4000, 0);
        CartridgeImageRecord& cart = tc.CartridgeImage;
        std::memset(&cart, 0, sizeof cart);
        cart.chrRom8kCount = chrRomPages / 8;
        cart.chrPageCount = chrRomPages ? chrRomPages : 8;
        cart.chrBlock = block_.data();
        for (int i = 0; i < cart.chrPageCount; ++i) cart.chrPages[i] = block_.data() + i * 0x400;
        std::memset(&tc.PpuState, 0, sizeof tc.PpuState);
        tc.PpuState.videoMemory = block_.data() + chrRomPages * 0x400;
        tc.PpuState.spriteRam = sprites_;
        std::memset(sprites_, 0xFF, sizeof sprites_);  // Y = 255: no sprite on any line
        PictureMemoryReplaced(tc);  // as a loaded image: no row kept from another test
        for (int i = 0; i < 8; ++i) tc.ChrBankTable[i] = cart.chrPages[i];
        for (int i = 0; i < 4; ++i) tc.NameTableWindows[i] = tc.PpuState.videoMemory + 0x2000 + i * 0x400;
        std::memset(tc.LowMemory, 0, sizeof tc.LowMemory);
        std::memset(&tc.MapperState, 0, sizeof tc.MapperState);
        std::memset(&tc.InputState, 0, sizeof tc.InputState);
        std::memset(tc.LineBuffer, 0xEE, sizeof tc.LineBuffer);  // stale bytes a pass must overwrite
        tc.MapperNumber = 0;
        SetTraceActive(tc, false);
        tc.MmxAvailable = wide;
    }
    ~RenderMachine() {
        tc.CartridgeImage.chrBlock = nullptr;
        for (auto& page : tc.CartridgeImage.chrPages) page = nullptr;
        tc.PpuState.videoMemory = nullptr;
        tc.PpuState.spriteRam = nullptr;
        for (auto& w : tc.ChrBankTable) w = nullptr;
        for (auto& w : tc.NameTableWindows) w = nullptr;
        tc.MapperNumber = 0;
    }
    RenderMachine(const RenderMachine&) = delete;
    RenderMachine& operator=(const RenderMachine&) = delete;

    // One row of a tile as the windows show it: `base` is the PPU address of
    // the pattern half, $0000 or $1000.
    void TileRow(int base, int tile, int row, uint8_t low, uint8_t high) {
        const int address = base + tile * 16 + row;
        tc.ChrBankTable[address >> 10][address & 0x3FF] = low;
        tc.ChrBankTable[address >> 10][(address + 8) & 0x3FF] = high;
    }
    void Tile(int base, int tile, uint8_t low, uint8_t high) {
        for (int r = 0; r < 8; ++r) TileRow(base, tile, r, low, high);
    }
    // The same in a 1 KB page of the pattern block, whatever the windows show.
    void PageTile(int page, int tile, uint8_t low, uint8_t high) {
        for (int r = 0; r < 8; ++r) {
            tc.CartridgeImage.chrPages[page][(tile & 0x3F) * 16 + r] = low;
            tc.CartridgeImage.chrPages[page][(tile & 0x3F) * 16 + r + 8] = high;
        }
    }
    void Name(int table, int row, int column, uint8_t tile) { tc.NameTableWindows[table][row * 32 + column] = tile; }
    void Attribute(int table, int index, uint8_t value) { tc.NameTableWindows[table][0x3C0 + index] = value; }
    void Sprite(int index, uint8_t y, uint8_t tile, uint8_t attributes, uint8_t x) {
        uint8_t* e = sprites_ + index * 4;
        e[0] = y;
        e[1] = tile;
        e[2] = attributes;
        e[3] = x;
        SpriteMemoryWritten(tc);
    }
    void Palette(int entry, uint8_t colour) { tc.PpuState.videoMemory[0x3F00 + entry] = colour; }

    // Pixel x of the current line (x may reach into the margins: -8 to 263).
    static uint8_t Pixel(int x) { return tc.LineBuffer[tc.PpuState.scanline][LineMargin + x]; }
    static uint8_t* Row() { return tc.LineBuffer[tc.PpuState.scanline] + LineMargin; }

private:
    std::vector<uint8_t> block_;
    uint8_t sprites_[256];
};

}  // namespace test
