// Bandai FCG (16), the FFE F8 format (17) and Jaleco SS88006 (18): boards
// with 1 KB pattern banks and an IRQ counter that counts CPU cycles. The
// frame runners, at the end, take 114 off the counters per line; the
// registers load, enable and acknowledge them.
#include "cartridge/cartridge.h"
#include "console/machine.h"
#include "cpu/cpu.h"
#include "cpu/machine.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "mappers/mapper.h"
#include "video/frame.h"
#include "video/frame_steps.h"

using namespace frame_steps;

namespace {


inline int32_t WithLowByte(int32_t word, uint8_t v) { return (word & ~0xFF) | v; }
inline int32_t WithHighByte(int32_t word, uint8_t v) { return (word & ~0xFF00) | (v << 8); }

// Four-way mirroring value: 0 Vertical, 1 Horizontal, 2/3 one screen.
inline void FourWayMirroring(Console& c, uint8_t v) { SetMirroring(c, static_cast<Arrangement>(v & 3)); }

// Bandai FCG registers, address AND $F, decoded at $6000-$FFFF.
enum : uint32_t {
    BandaiChrLast = 0x7,     // 0-7: 1 KB pattern page of window 0-7
    BandaiPrg = 0x8,         // 16 KB bank at $8000
    BandaiMirroring = 0x9,   // four-way value in bits 0-1
    BandaiIrqControl = 0xA,  // bit 0: counting enabled
    BandaiIrqLow = 0xB,      // counter bits 0-7
    BandaiIrqHigh = 0xC,     // counter bits 8-15
};

// FFE F8 registers, exact addresses.
enum : uint32_t {
    FfeOneScreen = 0x42FE,     // bit 4: upper page, else lower
    FfeMirroring = 0x42FF,     // bit 4: horizontal, else vertical
    FfeIrqDisable = 0x4501,
    FfeIrqLow = 0x4502,        // counter low byte
    FfeIrqHighStart = 0x4503,  // high byte; loads the distance to $FFFF and enables
    FfePrgFirst = 0x4504,      // $4504-$4507: 8 KB page at $8000-$E000
    FfePrgLast = 0x4507,
    FfeChrFirst = 0x4510,      // $4510-$4517: 1 KB page of window 0-7
    FfeChrLast = 0x4517,
};

// Jaleco SS88006 registers, address AND $F003.
enum : uint32_t {
    JalecoIrqNibble0 = 0xE000,  // $E000-$E003: counter bits 0-3 ... 12-15
    JalecoIrqControl = 0xF000,  // bit 0 clear: stop and clear the counter
    JalecoMirroring = 0xF002,   // 0 horizontal, 1 vertical, 2/3 one screen
};

// A nibble register: odd addresses carry bits 4-7, even ones bits 0-3.
inline void SetNibble(int32_t& reg, uint32_t address, uint8_t v) {
    if (address & 1)
        reg = (reg & 0x0F) | ((v & 0x0F) << 4);
    else
        reg = (reg & 0xF0) | (v & 0x0F);
}

}  // namespace

void BandaiWrite(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    if (address < 0x6000) return;
    const uint32_t reg = address & 0xF;
    if (reg <= BandaiChrLast) {
        // Pattern RAM is not banked.
        if (c.CartridgeImage.chrRom8kCount != 0) MapChrPage(c, static_cast<int>(reg), v);
        return;
    }
    switch (reg) {
        case BandaiPrg: MapPrg(c, 1, 2, v); break;
        case BandaiMirroring: FourWayMirroring(c, v); break;
        case BandaiIrqControl:
            c.MapperState.bandai.irqEnabled = v & 1;
            // Enabling an expired counter fires at once and rearms it.
            if (c.MapperState.bandai.irqCounter == 0 && c.MapperState.bandai.irqEnabled) {
                c.MapperState.bandai.irqCounter = 0xFFFF;
                Irq(c);
            }
            break;
        case BandaiIrqLow: c.MapperState.bandai.irqCounter = WithLowByte(c.MapperState.bandai.irqCounter, v); break;
        case BandaiIrqHigh: c.MapperState.bandai.irqCounter = WithHighByte(c.MapperState.bandai.irqCounter, v); break;
        default: break;  // $D-$F
    }
}

void Ffe8Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    if (address >= FfePrgFirst && address <= FfePrgLast) {
        MapPrgPage(c, static_cast<int>(address - FfePrgFirst) + 1, v);
        return;
    }
    if (address >= FfeChrFirst && address <= FfeChrLast) {
        MapChrPage(c, static_cast<int>(address - FfeChrFirst), v);
        return;
    }
    switch (address) {
        case FfeOneScreen: SetMirroring(c, v & 0x10 ? OneScreenUpper : OneScreenLower); break;
        case FfeMirroring: SetMirroring(c, v & 0x10 ? Horizontal : Vertical); break;
        case FfeIrqDisable: c.MapperState.bandai.irqEnabled = 0; break;
        case FfeIrqLow: c.MapperState.bandai.irqCounter = WithLowByte(c.MapperState.bandai.irqCounter, v); break;
        case FfeIrqHighStart:
            // The board counts up to $FFFF; the runner counts the distance down.
            c.MapperState.bandai.irqCounter = 0xFFFF - ((c.MapperState.bandai.irqCounter & 0xFF) | (v << 8));
            c.MapperState.bandai.irqEnabled = 1;
            break;
        default: break;
    }
}

void JalecoSs88006Write(Console& c, uint8_t v, uint32_t address) {
    TraceBoardWrite(c, v, address);
    const uint32_t a = address & 0xF003;
    // $8000-$9001: program registers 0-2, two addresses each.
    if (a >= 0x8000 && a <= 0x9001) {
        const int r = a < 0x9000 ? static_cast<int>((a >> 1) & 1) : 2;
        SetNibble(c.MapperState.jaleco.prg[r], a, v);
        MapPrgPage(c, r + 1, c.MapperState.jaleco.prg[r]);
        return;
    }
    // $A000-$D003: pattern registers 0-7, two per $1000 block.
    if (a >= 0xA000 && a <= 0xD003) {
        const int r = static_cast<int>(((a >> 12) - 0xA) * 2 + ((a >> 1) & 1));
        SetNibble(c.MapperState.jaleco.chr[r], a, v);
        MapChrPage(c, r, c.MapperState.jaleco.chr[r]);
        return;
    }
    if (a >= JalecoIrqNibble0 && a <= JalecoIrqNibble0 + 3) {
        // Written straight into the counter: the board has no reload latch.
        const int shift = static_cast<int>(a & 3) * 4;
        c.MapperState.jaleco.irqCounter = (c.MapperState.jaleco.irqCounter & ~(0xF << shift)) | ((v & 0x0F) << shift);
        return;
    }
    switch (a) {
        case JalecoIrqControl:
            if (v & 1) {
                c.MapperState.jaleco.irqEnabled = 1;
            } else {
                c.MapperState.jaleco.irqCounter = 0;
                c.MapperState.jaleco.irqEnabled = 0;
            }
            break;
        case JalecoMirroring: {
            static constexpr Arrangement Layout[4] = {Horizontal, Vertical, OneScreenLower, OneScreenUpper};
            SetMirroring(c, Layout[v & 3]);
            break;
        }
        default: break;  // $9002, $9003, $F001, $F003
    }
}

namespace {

// Where the Bandai IRQ lands within the line, in CPU cycles.
constexpr uint32_t BandaiIrqPoint = 60;

inline void BandaiCounterStep(Console& c, int32_t& carry) {
    CycleCounterStep(c, c.MapperState.bandai.irqCounter, c.MapperState.bandai.irqEnabled, carry, BandaiIrqPoint);
}

// Once negative: the IRQ at the start of the line, no entry cycles charged,
// and after the line the counter restarts from $FFFF, still enabled.
inline void JalecoCounterStep(Console& c, int32_t& carry) {
    if (c.MapperState.jaleco.irqEnabled) {
        c.MapperState.jaleco.irqCounter -= LineCycles;
        if (c.MapperState.jaleco.irqCounter < 0) {
            Irq(c);
            RunPlainLine(c, carry);
            c.MapperState.jaleco.irqCounter = 0xFFFF;
            return;
        }
    }
    RunPlainLine(c, carry);
}

}  // namespace

namespace frame_steps {

// 4 lines, flag + NMI, 21 double lines: 265 lines in 286 line budgets.
void BandaiFrameLines(Console& c, int32_t& carry) {
    c.PpuState.splitLine = 0;
    c.PpuState.scanline = FirstVblankLine;
    RunLinesTo(c, FirstVblankLine + 4, [&] { BandaiCounterStep(c, carry); });  // 240-243
    VblankFlagAndNmi(c, carry);
    RunLinesTo(c, FirstVblankLine + 25, [&] {  // 244-264, double
        RunPlainLine(c, carry);
        BandaiCounterStep(c, carry);
    });

    const auto line = [&] {
        SpriteZeroAtLineStart(c);
        BandaiCounterStep(c, carry);
    };
    RunPictureLines(c, FlagFall::ClearAfterLine7, FlagRise::None, line, line, line);
    FrameInterruptStep(c);
}

// 4 lines, NMI, 20 lines: 264 lines. The flag is up from line 232 to line 7
// and is not raised for the NMI.
void JalecoFrameLines(Console& c, int32_t& carry) {
    c.PpuState.splitLine = 0;
    c.PpuState.scanline = FirstVblankLine;
    RunLinesTo(c, FirstVblankLine + 4, [&] { JalecoCounterStep(c, carry); });  // 240-243
    NmiWithFreshCarry(c, carry);
    RunLinesTo(c, FirstVblankLine + 24, [&] { JalecoCounterStep(c, carry); });  // 244-263

    const auto line = [&] {
        SpriteZeroAtLineStart(c);
        JalecoCounterStep(c, carry);
    };
    RunPictureLines(c, FlagFall::DropAfterLine7, FlagRise::AfterLine231, line, line, line);
    FrameInterruptStep(c);
}

}  // namespace frame_steps

// Both carries run on from frame to frame.
void RunBandaiFrame(Console& c) { BandaiFrameLines(c, c.LineCarry.bandai); }
void RunJalecoFrame(Console& c) { JalecoFrameLines(c, c.LineCarry.jaleco); }

const BoardRecord BandaiBoard = {.write = BandaiWrite, .runFrame = RunBandaiFrame};
const BoardRecord Ffe8Board = {.write = Ffe8Write, .runFrame = RunBandaiFrame};
const BoardRecord JalecoSs88006Board = {.write = JalecoSs88006Write, .runFrame = RunJalecoFrame};
