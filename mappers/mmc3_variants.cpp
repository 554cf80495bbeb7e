// Boards built on the MMC3's registers: the MMC6 (mapper 4, submapper 1)
// with 1 KB of RAM inside the chip, TxSROM (118) whose pattern registers
// also pick the name tables, and TQROM (119) with 8 KB of pattern RAM beside
// its pattern ROM. All three run on the MMC3's frame runner and counter.
#include <cstddef>
#include <cstring>

#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "mappers/mmc3.h"
#include "save/state_io.h"
#include "video/frame.h"

namespace {

// The registers every MMC3 board keeps: byte values, the inversion the
// select's bit 7.
bool Mmc3RegistersValid(const Console& c) {
    const Mmc3Registers& m = c.MapperState.mmc3;
    if (!Within(m.bankSelect, 0, 0xFF) || m.chrInvert != (m.bankSelect & 0x80)) return false;
    for (int32_t b : m.bank)
        if (!Within(b, 0, 0xFF)) return false;
    return Within(m.irqLatch, 0, 0xFF) && Within(m.irqReload, 0, 0xFF);
}

// ---------------------------------------------------------------------------
// MMC6: the RAM answers at $7000-$7FFF (1 KB, four times); $6000-$6FFF is
// open bus. $8000 bit 5 enables it; $A001 then enables reading and writing
// of each 512-byte half, and a half is writable only while also readable.
// With neither half readable the RAM area is open bus; with one, the other
// reads 0. The CPU reads $6000-$7FFF through the default RAM window, which
// holds what each address shows; open bus there is the address's high byte,
// the last byte an absolute read put on the bus.

constexpr uint32_t Mmc6RamStart = 0x7000;
constexpr uint8_t RamEnableBit = 0x20;  // $8000
constexpr uint8_t ProtectBits = 0xF0;   // $A001
constexpr uint8_t ReadBit[2] = {0x20, 0x80};
constexpr uint8_t WriteBit[2] = {0x10, 0x40};

int HalfOf(uint32_t address) { return (address >> 9) & 1; }

bool Readable(const Console& c, int half) {
    return c.MapperState.mmc6.ramEnable && (c.MapperState.mmc6.protect & ReadBit[half]);
}

bool Writable(const Console& c, int half) { return Readable(c, half) && (c.MapperState.mmc6.protect & WriteBit[half]); }

uint8_t ShownByte(const Console& c, uint32_t address) {
    const uint8_t openBus = static_cast<uint8_t>(address >> 8);
    if (address < Mmc6RamStart || (!Readable(c, 0) && !Readable(c, 1))) return openBus;
    return Readable(c, HalfOf(address)) ? c.MapperState.mmc6.ram[address & (Mmc6RamSize - 1)] : 0;
}

// The whole window, a 256-byte page of open bus or a 512-byte half at a time.
void ShowMmc6Ram(Console& c) {
    const bool anyReadable = Readable(c, 0) || Readable(c, 1);
    const uint32_t openBusEnd = anyReadable ? Mmc6RamStart : 0x8000;
    for (uint32_t page = 0x6000; page < openBusEnd; page += 0x100)
        std::memset(c.LowMemory + page, static_cast<int>(page >> 8), 0x100);
    if (!anyReadable) return;
    constexpr uint32_t HalfSize = Mmc6RamSize / 2;
    for (uint32_t at = Mmc6RamStart; at < 0x8000; at += HalfSize) {
        const int half = HalfOf(at);
        if (Readable(c, half))
            std::memcpy(c.LowMemory + at, c.MapperState.mmc6.ram + half * HalfSize, HalfSize);
        else
            std::memset(c.LowMemory + at, 0, HalfSize);
    }
}

void Mmc6RamWrite(Console& c, uint8_t v, uint32_t address) {
    if (address >= Mmc6RamStart && Writable(c, HalfOf(address))) {
        const uint32_t cell = address & (Mmc6RamSize - 1);
        c.MapperState.mmc6.ram[cell] = v;
        for (uint32_t mirror = Mmc6RamStart; mirror < 0x8000; mirror += Mmc6RamSize) c.LowMemory[mirror + cell] = v;
    } else {
        // The bus stored the byte in the window already; it shows what it showed.
        c.LowMemory[address] = ShownByte(c, address);
    }
}

void Mmc6Write(Console& c, uint8_t v, uint32_t address) {
    if (address < 0x8000) {
        if (address >= 0x6000) Mmc6RamWrite(c, v, address);
        return;
    }
    Mmc3WiredWrite(c, v, address, Mmc3PlainWiring);
    Mmc6Registers& m = c.MapperState.mmc6;
    switch (address & 0xE001) {
        case 0x8000:
            if (((v & RamEnableBit) != 0) == (m.ramEnable != 0)) break;
            m.ramEnable = (v & RamEnableBit) ? 1 : 0;
            ShowMmc6Ram(c);
            break;
        case 0xA001:
            // Ignored while the RAM is disabled.
            if (!m.ramEnable) break;
            m.protect = v & ProtectBits;
            ShowMmc6Ram(c);
            break;
        default: break;
    }
}

void Mmc6PowerOn(Console& c) { ShowMmc6Ram(c); }

// The window is brought up to date with the RAM every frame, so that a
// battery file or a frontend's save RAM put into it shows.
void RunMmc6Frame(Console& c) {
    ShowMmc6Ram(c);
    RunMmc3Frame(c);
}

bool Mmc6StateValid(const Console& c) {
    const Mmc6Registers& m = c.MapperState.mmc6;
    return Mmc3RegistersValid(c) && Within(m.ramEnable, 0, 1) && (m.protect & ~ProtectBits) == 0;
}

// ---------------------------------------------------------------------------
// TxSROM: bit 7 of the pattern page behind PPU $0000-$0FFF picks the name
// table of the same quarter of $2000-$2FFF; $A000 is not wired. Pattern ROM
// is at most 128 KB, so bit 7 never reaches it.

constexpr int TxsromPageMask = 0x7F;

void TxsromPatternPage(Console& c, int window, int page) { MapChrPage(c, window, page & TxsromPageMask); }

void TxsromNameTables(Console& c) {
    const Mmc3Registers& m = c.MapperState.mmc3;
    for (int slot = 0; slot < 4; ++slot) {
        // Not inverted: R0 drives $0000-$07FF and R1 $0800-$0FFF; inverted, R2-R5 a page each.
        const int32_t page = m.chrInvert ? m.bank[2 + slot] : m.bank[slot / 2];
        SetNameTable(c, slot, NameTablePagePointer(c, (page & 0x80) ? UpperPage : LowerPage));
    }
}

const Mmc3Wiring TxsromWiring = {.patternPage = TxsromPatternPage, .patternMoved = TxsromNameTables,
                                 .mirroringRegister = false};

void TxsromWrite(Console& c, uint8_t v, uint32_t address) { Mmc3WiredWrite(c, v, address, TxsromWiring); }

// ---------------------------------------------------------------------------
// TQROM: bit 6 of a pattern page number picks the board's 8 KB of pattern
// RAM (the first 8 KB of the video memory) instead of its 64 KB of pattern ROM.

constexpr int TqromRamBit = 0x40;
constexpr int TqromRomMask = 0x3F;
constexpr int TqromRamPages = 8;

void TqromPatternPage(Console& c, int window, int page) {
    if (page & TqromRamBit)
        c.ChrBankTable[window] = c.PpuState.videoMemory + 0x400 * (page % TqromRamPages);
    else
        MapChrPage(c, window, page & TqromRomMask);
}

const Mmc3Wiring TqromWiring = {.patternPage = TqromPatternPage, .patternMoved = nullptr, .mirroringRegister = true};

void TqromWrite(Console& c, uint8_t v, uint32_t address) { Mmc3WiredWrite(c, v, address, TqromWiring); }

}  // namespace

const BoardRecord Mmc6Board = {
    .write = Mmc6Write,
    .powerOn = Mmc6PowerOn,
    .runFrame = RunMmc6Frame,
    .battery = {{offsetof(MapperStateRecord, mmc6.ram), Mmc6RamSize}},
    .snapshotBlocks = {{offsetof(MapperStateRecord, mmc6.ram), Mmc6RamSize}},
    .stateValid = Mmc6StateValid,
};

// The registers start at 0: every name table on the lower page.
const BoardRecord TxsromBoard = {
    .write = TxsromWrite, .powerOn = TxsromNameTables, .runFrame = RunMmc3Frame, .stateValid = Mmc3RegistersValid};

const BoardRecord TqromBoard = {
    .write = TqromWrite, .runFrame = RunMmc3Frame, .patternRamWithRom = true, .stateValid = Mmc3RegistersValid};
