// The 256 instruction handlers, private to the CPU. Each one is an
// instantiation of an operation with its addressing mode, working on the
// registers held in locals of the run loop (Registers) and inlined into it,
// so the only dispatch is the jump on the opcode. No decimal arithmetic; the
// 105 undefined opcodes are one-byte, two-cycle no-operations.
//
// The registers are copied back to CpuState before every call that may look
// at or change it (register reads and writes, interrupt entries, tracing)
// and reloaded after it, so every unit sees them exactly as the instruction
// left them at that point. Register accesses the bus vouches for
// (BusReadLeavesCpuAlone, BusWriteLeavesCpuAlone) go without the copies;
// picture-unit writes (BusWriteNeedsOnlyCycles) take just the cycle count.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/machine.h"
#include "cpu/cpu.h"
#include "mappers/board.h"
#include "trace/debug_watch.h"
#include "trace/trace.h"
#include "video/ppu.h"

namespace cpu_core {

#define BRISCA_INLINE [[gnu::always_inline]] inline

// No loop head is being watched.
constexpr uint32_t NoWatch = 0xFFFFFFFF;
// No code window is cached.
constexpr uint32_t NoWindow = 0xFFFFFFFF;

struct Registers {
    Console& c;  // the console whose CPU this is
    uint32_t pc = 0;
    // P without its N and Z bits, which come from nz: Z is set when bits 0-7
    // of nz are 0, N when bit 7 or bit 8 is set. Most instructions set both
    // from a result byte, and that is a single copy of the byte into nz; bit
    // 8 holds an N that comes with a set Z (from PLP, RTI or BIT).
    uint32_t p = 0;
    uint32_t nz = 0;
    uint32_t a = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t s = 0;
    // The budget less the cycles charged so far: the run ends once it is 0 or
    // below. Counting down spares the loop a register for the budget.
    int32_t left = 0;
    uint16_t operand = 0;
    int32_t budget = 0;
    // The idle-loop watch (see LoopBack): the loop head last jumped back
    // to, and the registers and cycle count on arrival there.
    struct {
        uint32_t pc = 0;
        uint32_t p = 0;
        uint32_t nz = 0;
        uint32_t a = 0;
        uint32_t x = 0;
        uint32_t y = 0;
        uint32_t s = 0;
        int32_t left = 0;
        bool armed = false;  // the registers above were taken on arrival at pc
    } watch = {};
    // Something outside the registers may have changed since the last jump back.
    bool sideEffect = false;
    // The fetch shortcut: while pc >> 11 equals codeWindow, the instruction
    // at pc starts at codeBase + pc. Every 2 KB of program memory or RAM
    // lies in one host block; register space is never cached.
    uint32_t codeWindow = 0;
    uintptr_t codeBase = 0;
};

// The status byte as stored.
BRISCA_INLINE uint32_t StatusByte(const Registers& r) {
    return (r.p & ~(FlagN | FlagZ)) | ((r.nz & 0x180) ? FlagN : 0) | ((r.nz & 0xFF) == 0 ? FlagZ : 0);
}

BRISCA_INLINE void SetStatusByte(Registers& r, uint32_t p) {
    r.p = p;
    r.nz = ((p & FlagZ) ? 0 : 1) | ((p & FlagN) ? 0x100 : 0);
}

// Stores the registers into CpuState. Out of line, and taking the values
// one by one, so that the compiler keeps the run loop's registers in host
// registers rather than packing them together for the copy.
[[gnu::noinline]] void SaveRegisters(Console& c, uint32_t pc, uint32_t p, uint32_t a, uint32_t x, uint32_t y, uint32_t s,
                                     int32_t cycles, uint16_t operand);

BRISCA_INLINE void Save(const Registers& r) {
    SaveRegisters(r.c, r.pc, StatusByte(r), r.a, r.x, r.y, r.s, r.budget - r.left, r.operand);
}

BRISCA_INLINE void Restore(Registers& r) {
    r.pc = r.c.CpuState.pc;
    SetStatusByte(r, r.c.CpuState.p);
    r.a = r.c.CpuState.a;
    r.x = r.c.CpuState.x;
    r.y = r.c.CpuState.y;
    r.s = r.c.CpuState.s;
    r.left = r.budget - r.c.CpuState.cycles;
    // The call may have switched banks.
    r.codeWindow = NoWindow;
}

BRISCA_INLINE void Charge(Registers& r, int32_t cycles) { r.left -= cycles; }

// ---- memory -------------------------------------------------------------------

// The CPU address map. Register reads go out to the units; a read that
// changes something or may read differently next time counts as a side effect.
BRISCA_INLINE uint8_t Load(Registers& r, uint32_t address) {
    if (address < 0x2000) return r.c.LowMemory[address & 0x7FF];
    if (address >= 0x6000) return r.c.PrgBankTable[(address >> 13) - 3][address & 0x1FFF];
    if (address == 0x4016 && r.c.CurrentBoard->read == nullptr) {
        r.sideEffect = true;  // the port moves on to the next button
        return ReadController1(r.c);
    }
    // The registers games poll, straight to their units: the picture unit's
    // status (vertical blank, sprite 0) and the sound unit's.
    if (address == 0x2002) {
        if (!PpuStatusReadIsQuiet(r.c)) r.sideEffect = true;
        return PpuRegisterRead(r.c, address);
    }
    if (address == 0x4015 && r.c.CurrentBoard->read == nullptr) return ApuStatusRead(r.c);
    const uint32_t traits = BusReadTraits(r.c, address);
    if (!(traits & BusReadQuiet)) r.sideEffect = true;
    if (traits & BusReadLeavesCpuAlone) return BusRead(r.c, address);
    Save(r);
    const uint8_t value = BusRead(r.c, address);
    Restore(r);
    return value;
}

BRISCA_INLINE void Store(Registers& r, uint32_t address, uint8_t value) {
    r.sideEffect = true;
    if (address < 0x2000) {
        r.c.LowMemory[address & 0x7FF] = value;
        return;
    }
    // Cartridge space and $4000-$401F go straight to their units, the bus's
    // own paths without its dispatch: every bank switch and program-RAM
    // write, every sound-register write and controller strobe.
    if (address >= 0x4020) {
        Save(r);
        CartridgeWrite(r.c, value, address);
        Restore(r);
        return;
    }
    if (BusWriteLeavesCpuAlone(address)) {
        IoRegisterWrite(r.c, value, address);
        return;
    }
    if (BusWriteNeedsOnlyCycles(address)) {
        r.c.CpuState.cycles = r.budget - r.left;
        BusWrite(r.c, value, address);
        return;
    }
    Save(r);
    BusWrite(r.c, value, address);
    Restore(r);
}

// N and Z from a result byte.
BRISCA_INLINE void SetNZ(Registers& r, uint32_t v) { r.nz = v; }

// One flag of P.
template <uint32_t Mask>
BRISCA_INLINE bool FlagSet(const Registers& r) {
    if constexpr (Mask == FlagN) return (r.nz & 0x180) != 0;
    if constexpr (Mask == FlagZ) return (r.nz & 0xFF) == 0;
    return (r.p & Mask) != 0;
}

BRISCA_INLINE void Push(Registers& r, uint32_t v) {
    r.sideEffect = true;
    r.c.LowMemory[r.s] = static_cast<uint8_t>(v);
    r.s = 0x100 | ((r.s - 1) & 0xFF);
}

BRISCA_INLINE uint32_t Pull(Registers& r) {
    r.s = 0x100 | ((r.s + 1) & 0xFF);
    return r.c.LowMemory[r.s];
}

// The IRQ entry, from CLI and RTI.
BRISCA_INLINE void EnterIrq(Registers& r) {
    r.sideEffect = true;
    Save(r);
    Irq(r.c);
    Restore(r);
}

// The byte at pc + 1, read through the address map. Inside a 2 KB block the
// map gives the byte the fetch took from the same host block: the operand's
// low byte, provided nothing was written since the fetch.
BRISCA_INLINE uint8_t LoadNextByte(Registers& r, uint32_t address) {
    if ((r.pc & 0x7FF) != 0x7FF) return static_cast<uint8_t>(r.operand);
    return Load(r, address);
}

BRISCA_INLINE void Advance(Registers& r, uint32_t n) { r.pc = (r.pc + n) & 0xFFFF; }

BRISCA_INLINE uint32_t ZeroPagePointer(const Registers& r, uint32_t p) {
    // p + 1 is not wrapped: a pointer at $FF takes its high byte from $0100.
    return r.c.LowMemory[p] | (r.c.LowMemory[p + 1] << 8);
}

// ---- idle loops -----------------------------------------------------------------

// Called after every backward branch or jump, with pc at its target. When
// two arrivals in a row at the same place come with the same registers, and
// nothing in between wrote memory, pushed, entered an interrupt or read a
// register in a way that changes or may change what it reads, the pass in
// between is a loop that repeats exactly: same path, same cycles, no effect.
// Nothing outside the CPU moves within a run call, so it keeps repeating
// until the budget is spent. The passes that end before the budget is met are
// skipped; the last one is run, so the call stops on the same instruction,
// with the same overshoot, as running them all would. Off while tracing,
// which lists every instruction.
//
// After a pass with side effects the registers are not taken again until a
// clean pass has come back, so loops that write, the common kind, cost two
// compares and a store per pass.
BRISCA_INLINE void LoopBack(Registers& r) {
    auto& w = r.watch;
    if (r.pc == w.pc) {
        if (r.sideEffect) {
            w.armed = false;
            r.sideEffect = false;
            return;
        }
        if (w.armed && r.a == w.a && r.x == w.x && r.y == w.y && r.nz == w.nz && r.p == w.p && r.s == w.s) {
            const int32_t pass = w.left - r.left;
            // Passes 0 to (left - 1) / pass - 1 from here all end below the budget.
            if (r.left > pass && !r.c.TraceLog.traceActive) r.left -= (r.left - 1) / pass * pass;
        }
    }
    w.pc = r.pc;
    w.p = r.p;
    w.nz = r.nz;
    w.a = r.a;
    w.x = r.x;
    w.y = r.y;
    w.s = r.s;
    w.left = r.left;
    w.armed = true;
    r.sideEffect = false;
}

// ---- counted loops ---------------------------------------------------------------

// Delay loops of one register instruction and a branch back to it: DEX, DEY,
// INX or INY with BNE, or ADC #n with BCC (after a CLC before the head). They
// touch nothing but the registers, and the pass count follows from the
// register, so the passes that would all end below the budget are done in
// one step: the register and flags come out as the last of them leaves
// them, and the run still ends on the same instruction. Called on the taken
// branch, with pc at the head and the branch's cycles charged; `branchCycles`
// is what each pass pays for it. Off while tracing.

// Takes out of the budget the passes to skip, of the `toEnd` that come back
// to the head: all of them, or as many as end below the budget. Returns how
// many.
BRISCA_INLINE uint32_t SkipPasses(Registers& r, uint32_t toEnd, int32_t branchCycles) {
    const int32_t passCycles = 2 + branchCycles;
    if (r.left <= passCycles || r.c.TraceLog.traceActive) return 0;
    // A pass is 5 cycles, 6 when the branch crosses a page; constant
    // divisors spare the division.
    const uint32_t fit = static_cast<uint32_t>(passCycles == 5 ? (r.left - 1) / 5 : (r.left - 1) / 6);
    const uint32_t k = toEnd < fit ? toEnd : fit;
    r.left -= static_cast<int32_t>(k) * passCycles;
    return k;
}

BRISCA_INLINE void CountDownLoop(Registers& r, int32_t branchCycles) {
    if ((r.pc >> 11) != r.codeWindow) return;
    const uint8_t op = *reinterpret_cast<const uint8_t*>(r.codeBase + r.pc);
    const bool isX = op == 0xCA || op == 0xE8;
    const bool down = op == 0xCA || op == 0x88;
    if (!isX && !down && op != 0xC8) return;
    // The register is a value, not a pointer, so the run loop's registers
    // stay in host registers.
    const uint32_t v = isX ? r.x : r.y;
    const uint32_t toEnd = (down ? v - 1 : ~v) & 0xFF;
    const uint32_t k = SkipPasses(r, toEnd, branchCycles);
    if (k == 0) return;
    const uint32_t after = (down ? v - k : v + k) & 0xFF;
    if (isX)
        r.x = after;
    else
        r.y = after;
    r.nz = after;
}

BRISCA_INLINE void AddUntilCarryLoop(Registers& r, int32_t branchCycles) {
    if ((r.pc >> 11) != r.codeWindow || (r.pc & 0x7FF) == 0x7FF) return;
    const uint8_t* head = reinterpret_cast<const uint8_t*>(r.codeBase + r.pc);
    const uint32_t n = head[1];
    // The branch was taken, so C is clear; n = 0 never carries and is an idle loop.
    if (head[0] != 0x69 || n == 0) return;
    const uint32_t k = SkipPasses(r, (0xFF - r.a) / n, branchCycles);
    if (k == 0) return;
    // V comes from the last addition.
    const uint32_t before = r.a + (k - 1) * n;
    const uint32_t after = before + n;
    r.p = (r.p & ~FlagV) | ((~(before ^ n) & (before ^ after) & 0x80) ? FlagV : 0);
    r.a = after;
    r.nz = after;
}

// ---- addressing modes -------------------------------------------------------
// Address(): effective address; Crossed(): page-crossing test for the modes
// that charge for it; Read(): the data read, through the path the mode uses.

struct Immediate {
    static constexpr uint32_t Length = 2;
    // Read again through the address map, which gives the operand's low byte
    // except at the end of a block (see LoadNextByte).
    BRISCA_INLINE static uint32_t Address(const Registers& r) { return (r.pc + 1) & 0xFFFF; }
    BRISCA_INLINE static bool Crossed(const Registers&, uint32_t) { return false; }
    BRISCA_INLINE static uint8_t Read(Registers& r, uint32_t a) { return LoadNextByte(r, a); }
};

struct ZeroPage {
    static constexpr uint32_t Length = 2;
    BRISCA_INLINE static uint32_t Address(const Registers& r) { return r.operand & 0xFF; }
    BRISCA_INLINE static bool Crossed(const Registers&, uint32_t) { return false; }
    BRISCA_INLINE static uint8_t Read(Registers& r, uint32_t a) { return r.c.LowMemory[a]; }
};

struct ZeroPageX : ZeroPage {
    BRISCA_INLINE static uint32_t Address(const Registers& r) { return (r.operand + r.x) & 0xFF; }
};

struct ZeroPageY : ZeroPage {
    BRISCA_INLINE static uint32_t Address(const Registers& r) { return (r.operand + r.y) & 0xFF; }
};

struct Absolute {
    static constexpr uint32_t Length = 3;
    BRISCA_INLINE static uint32_t Address(const Registers& r) { return r.operand; }
    BRISCA_INLINE static bool Crossed(const Registers&, uint32_t) { return false; }
    BRISCA_INLINE static uint8_t Read(Registers& r, uint32_t a) { return Load(r, a); }
};

struct AbsoluteX : Absolute {
    BRISCA_INLINE static uint32_t Address(const Registers& r) { return (r.operand + r.x) & 0xFFFF; }
    BRISCA_INLINE static bool Crossed(const Registers& r, uint32_t a) { return ((a ^ r.operand) & 0xFF00) != 0; }
};

struct AbsoluteY : Absolute {
    BRISCA_INLINE static uint32_t Address(const Registers& r) { return (r.operand + r.y) & 0xFFFF; }
    BRISCA_INLINE static bool Crossed(const Registers& r, uint32_t a) { return ((a ^ r.operand) & 0xFF00) != 0; }
};

struct IndexedIndirect {  // (zp,X)
    static constexpr uint32_t Length = 2;
    BRISCA_INLINE static uint32_t Address(const Registers& r) { return ZeroPagePointer(r, (r.operand + r.x) & 0xFF); }
    BRISCA_INLINE static bool Crossed(const Registers&, uint32_t) { return false; }
    BRISCA_INLINE static uint8_t Read(Registers& r, uint32_t a) { return Load(r, a); }
};

struct IndirectIndexed {  // (zp),Y
    static constexpr uint32_t Length = 2;
    BRISCA_INLINE static uint32_t Pointer(const Registers& r) { return ZeroPagePointer(r, r.operand & 0xFF); }
    BRISCA_INLINE static uint32_t Address(const Registers& r) { return (Pointer(r) + r.y) & 0xFFFF; }
    BRISCA_INLINE static bool Crossed(const Registers& r, uint32_t a) { return ((a ^ Pointer(r)) & 0xFF00) != 0; }
    BRISCA_INLINE static uint8_t Read(Registers& r, uint32_t a) { return Load(r, a); }
};

// ---- operations on a read value ---------------------------------------------

struct Lda { static void Apply(Registers& r, uint32_t v) { r.a = v; SetNZ(r, v); } };
struct Ldx { static void Apply(Registers& r, uint32_t v) { r.x = v; SetNZ(r, v); } };
struct Ldy { static void Apply(Registers& r, uint32_t v) { r.y = v; SetNZ(r, v); } };
struct And { static void Apply(Registers& r, uint32_t v) { r.a &= v; SetNZ(r, r.a); } };
struct Ora { static void Apply(Registers& r, uint32_t v) { r.a |= v; SetNZ(r, r.a); } };
struct Eor { static void Apply(Registers& r, uint32_t v) { r.a ^= v; SetNZ(r, r.a); } };

BRISCA_INLINE void AddWithCarry(Registers& r, uint32_t v) {
    const uint32_t a = r.a;
    const uint32_t sum = a + v + (r.p & FlagC);
    uint32_t p = r.p & ~(FlagC | FlagV);
    if (sum > 0xFF) p |= FlagC;
    if (~(a ^ v) & (a ^ sum) & 0x80) p |= FlagV;
    r.p = p;
    r.a = sum & 0xFF;
    SetNZ(r, r.a);
}

// The D flag is ignored: the console's CPU has no decimal mode.
struct Adc { static void Apply(Registers& r, uint32_t v) { AddWithCarry(r, v); } };
struct Sbc { static void Apply(Registers& r, uint32_t v) { AddWithCarry(r, v ^ 0xFF); } };

template <uint32_t Registers::*Reg>
struct Compare {
    BRISCA_INLINE static void Apply(Registers& r, uint32_t v) {
        const uint32_t value = r.*Reg;
        r.p = (r.p & ~FlagC) | (value >= v ? FlagC : 0);
        SetNZ(r, (value - v) & 0xFF);
    }
};
using Cmp = Compare<&Registers::a>;
using Cpx = Compare<&Registers::x>;
using Cpy = Compare<&Registers::y>;

struct Bit {
    BRISCA_INLINE static void Apply(Registers& r, uint32_t v) {
        r.p = (r.p & ~FlagV) | (v & FlagV);
        r.nz = ((r.a & v) != 0 ? 1 : 0) | ((v & FlagN) << 1);
    }
};

// ---- read-modify-write operations: value in, result out, flags set ----------

struct Asl {
    BRISCA_INLINE static uint32_t Apply(Registers& r, uint32_t v) {
        r.p = (r.p & ~FlagC) | (v >> 7);
        v = (v << 1) & 0xFF;
        SetNZ(r, v);
        return v;
    }
};
struct Lsr {
    BRISCA_INLINE static uint32_t Apply(Registers& r, uint32_t v) {
        r.p = (r.p & ~FlagC) | (v & 1);
        v >>= 1;
        SetNZ(r, v);
        return v;
    }
};
struct Rol {
    BRISCA_INLINE static uint32_t Apply(Registers& r, uint32_t v) {
        const uint32_t carry = r.p & FlagC;
        r.p = (r.p & ~FlagC) | (v >> 7);
        v = ((v << 1) | carry) & 0xFF;
        SetNZ(r, v);
        return v;
    }
};
struct Ror {
    BRISCA_INLINE static uint32_t Apply(Registers& r, uint32_t v) {
        const uint32_t carry = r.p & FlagC;
        r.p = (r.p & ~FlagC) | (v & 1);
        v = (v >> 1) | (carry << 7);
        SetNZ(r, v);
        return v;
    }
};
struct Inc { static uint32_t Apply(Registers& r, uint32_t v) { v = (v + 1) & 0xFF; SetNZ(r, v); return v; } };
struct Dec { static uint32_t Apply(Registers& r, uint32_t v) { v = (v - 1) & 0xFF; SetNZ(r, v); return v; } };

// ---- handler shapes ----------------------------------------------------------

// Loads, ALU, compares, BIT: page-crossing cycle before the read, then pc and
// the base cycles.
template <class Mode, class Op, int Cycles, bool PageCycle = false>
BRISCA_INLINE void ReadOp(Registers& r) {
    const uint32_t address = Mode::Address(r);
    if (PageCycle && Mode::Crossed(r, address)) Charge(r, 1);
    const uint32_t value = Mode::Read(r, address);
    Advance(r, Mode::Length);
    Charge(r, Cycles);
    Op::Apply(r, value);
}

// Stores: pc and all cycles first, then the write; never a page-crossing cycle.
template <class Mode, uint32_t Registers::*Reg, int Cycles>
BRISCA_INLINE void StoreOp(Registers& r) {
    const uint32_t address = Mode::Address(r);
    Advance(r, Mode::Length);
    Charge(r, Cycles);
    Store(r, address, static_cast<uint8_t>(r.*Reg));
}

// Read-modify-write: one read and one write; the old value is not written back.
template <class Mode, class Op, int Cycles, bool PageCycle = false>
BRISCA_INLINE void ModifyOp(Registers& r) {
    const uint32_t address = Mode::Address(r);
    if (PageCycle && Mode::Crossed(r, address)) Charge(r, 1);
    const uint32_t value = Mode::Read(r, address);
    Advance(r, Mode::Length);
    Charge(r, Cycles);
    const uint32_t result = Op::Apply(r, value);
    Store(r, address, static_cast<uint8_t>(result));
}

template <class Op>
BRISCA_INLINE void Accumulator(Registers& r) {
    Advance(r, 1);
    Charge(r, 2);
    r.a = Op::Apply(r, r.a);
}

template <uint32_t Registers::*From, uint32_t Registers::*To>
BRISCA_INLINE void Transfer(Registers& r) {
    Advance(r, 1);
    Charge(r, 2);
    r.*To = r.*From & 0xFF;
    SetNZ(r, r.*To);
}

template <uint32_t Registers::*Reg, uint32_t Delta>
BRISCA_INLINE void Step(Registers& r) {  // INX, INY, DEX, DEY
    Advance(r, 1);
    Charge(r, 2);
    r.*Reg = (r.*Reg + Delta) & 0xFF;
    SetNZ(r, r.*Reg);
}

template <uint32_t Mask, bool Set>
BRISCA_INLINE void Flag(Registers& r) {
    Charge(r, 2);
    Advance(r, 1);
    r.p = Set ? (r.p | Mask) : (r.p & ~Mask);
}

template <uint32_t Mask, bool Set>
BRISCA_INLINE void Branch(Registers& r) {
    if (FlagSet<Mask>(r) != Set) {
        Advance(r, 2);
        Charge(r, 2);
        return;
    }
    const int8_t displacement = static_cast<int8_t>(LoadNextByte(r, (r.pc + 1) & 0xFFFF));
    const uint32_t next = (r.pc + 2) & 0xFFFF;
    r.pc = (next + static_cast<uint32_t>(displacement)) & 0xFFFF;
    const int32_t cycles = ((r.pc ^ next) & 0xFF00) ? 4 : 3;
    Charge(r, cycles);
    if (displacement < 0) {
        if constexpr (Mask == FlagZ && !Set) {
            if (displacement == -3) [[unlikely]] CountDownLoop(r, cycles);
        }
        if constexpr (Mask == FlagC && !Set) {
            if (displacement == -4) [[unlikely]] AddUntilCarryLoop(r, cycles);
        }
        LoopBack(r);
    }
}

BRISCA_INLINE void Nop(Registers& r) {
    Advance(r, 1);
    Charge(r, 2);
    // Timed code runs long rows of NOP: the ones that follow in the cached
    // code window run here at once, as far as the budget would have run them
    // one by one. No window is cached while instructions are traced or a
    // break is armed, and a single instruction (budget 0) runs alone.
    if ((r.pc >> 11) != r.codeWindow || r.budget <= 0) return;
    if (r.left <= 0) return;
    const uint8_t* code = reinterpret_cast<const uint8_t*>(r.codeBase + r.pc);
    // One by one, NOPs would run while cycles are left: (left + 1) / 2 of them.
    const uint32_t limit = std::min(((r.pc | 0x7FF) + 1) - r.pc, static_cast<uint32_t>(r.left + 1) / 2);
    uint32_t k = 0;
    constexpr uint64_t Row = 0xEAEAEAEAEAEAEAEAull;
    for (uint64_t word; k + 8 <= limit; k += 8) {
        std::memcpy(&word, code + k, 8);
        if (word != Row) break;
    }
    while (k < limit && code[k] == 0xEA) ++k;
    if (k == 0) return;
    r.left -= static_cast<int32_t>(2 * k);
    r.pc = (r.pc + k) & 0xFFFF;
    // The operand the last of them was fetched with.
    r.operand = static_cast<uint16_t>(code[k] | (code[k + 1] << 8));
}

BRISCA_INLINE void Txs(Registers& r) {
    Advance(r, 1);
    Charge(r, 2);
    r.s = 0x100 | r.x;
}

BRISCA_INLINE void Tsx(Registers& r) {
    Advance(r, 1);
    Charge(r, 2);
    r.x = r.s & 0xFF;
    SetNZ(r, r.x);
}

BRISCA_INLINE void Pha(Registers& r) {
    Charge(r, 3);
    Advance(r, 1);
    Push(r, r.a);
}

BRISCA_INLINE void Php(Registers& r) {  // pushes P exactly as stored: B and bit 5 are not forced
    Charge(r, 3);
    Advance(r, 1);
    Push(r, StatusByte(r));
}

BRISCA_INLINE void Pla(Registers& r) {
    Charge(r, 4);
    Advance(r, 1);
    r.a = Pull(r);
    SetNZ(r, r.a);
}

BRISCA_INLINE void Plp(Registers& r) {  // never delivers a pending IRQ
    Charge(r, 4);
    Advance(r, 1);
    SetStatusByte(r, Pull(r));
}

BRISCA_INLINE void Cli(Registers& r) {
    r.p &= ~FlagI;
    Charge(r, 2);
    Advance(r, 1);
    if (r.c.CpuState.pendingIrq != 0) {
        r.c.CpuState.pendingIrq = 0;  // several requests are served by one interrupt
        EnterIrq(r);
    }
}

BRISCA_INLINE void JmpAbsolute(Registers& r) {
    Charge(r, 3);
    const uint32_t from = r.pc;
    r.pc = r.operand;
    if (r.pc <= from) LoopBack(r);
}

BRISCA_INLINE void JmpIndirect(Registers& r) {
    Charge(r, 5);
    const uint32_t pointer = r.operand;
    // The pointer's second byte carries into the next page.
    const uint32_t low = Load(r, pointer);
    r.pc = low | (Load(r, (pointer + 1) & 0xFFFF) << 8);
}

BRISCA_INLINE void Jsr(Registers& r) {
    Charge(r, 6);
    const uint32_t pc = r.pc;
    const uint32_t last = (pc + 2) & 0xFFFF;  // address of the JSR's own last byte
    Push(r, last >> 8);
    Push(r, last & 0xFF);
    // The target is read after the pushes, through the address map. In
    // program memory, away from a block's end, that is the operand: the
    // pushes cannot reach it.
    if (pc >= 0x6000 && (pc & 0x1FFF) < 0x1FFE) {
        r.pc = r.operand;
        return;
    }
    const uint32_t low = Load(r, (pc + 1) & 0xFFFF);
    r.pc = low | (Load(r, (pc + 2) & 0xFFFF) << 8);
}

BRISCA_INLINE void Rts(Registers& r) {
    Charge(r, 6);
    const uint32_t low = Pull(r);
    const uint32_t high = Pull(r);
    r.pc = (((high << 8) | low) + 1) & 0xFFFF;
}

BRISCA_INLINE void Rti(Registers& r) {
    Charge(r, 6);
    SetStatusByte(r, Pull(r));
    const uint32_t low = Pull(r);
    const uint32_t high = Pull(r);
    r.pc = (high << 8) | low;
    if (r.c.CpuState.pendingIrq != 0 && (r.p & FlagI) == 0) {
        r.c.CpuState.pendingIrq = 0;
        EnterIrq(r);
    }
}

BRISCA_INLINE void Brk(Registers& r) {
    Charge(r, 7);
    Advance(r, 2);
    Push(r, r.pc >> 8);
    Push(r, r.pc & 0xFF);
    r.p |= FlagB;  // stays set in P until an NMI/IRQ entry, PLP or RTI
    Push(r, StatusByte(r));
    r.p = (r.p | FlagI) & ~FlagD;
    const uint32_t low = Load(r, 0xFFFE);
    r.pc = low | (Load(r, 0xFFFF) << 8);
}

// ---- the opcode map -------------------------------------------------------------
// X_(opcode in hex, handler) for all 256 opcodes in order; the undefined ones run Nop.

constexpr auto A = &Registers::a;
constexpr auto X = &Registers::x;
constexpr auto Y = &Registers::y;

#define BRISCA_OPCODE_MAP(X_)                       \
    X_(00, Brk)                                     \
    X_(01, (ReadOp<IndexedIndirect, Ora, 6>))       \
    X_(02, Nop)                                     \
    X_(03, Nop)                                     \
    X_(04, Nop)                                     \
    X_(05, (ReadOp<ZeroPage, Ora, 3>))              \
    X_(06, (ModifyOp<ZeroPage, Asl, 5>))            \
    X_(07, Nop)                                     \
    X_(08, Php)                                     \
    X_(09, (ReadOp<Immediate, Ora, 2>))             \
    X_(0A, Accumulator<Asl>)                        \
    X_(0B, Nop)                                     \
    X_(0C, Nop)                                     \
    X_(0D, (ReadOp<Absolute, Ora, 4>))              \
    X_(0E, (ModifyOp<Absolute, Asl, 6>))            \
    X_(0F, Nop)                                     \
    X_(10, (Branch<FlagN, false>))                  \
    X_(11, (ReadOp<IndirectIndexed, Ora, 5, true>)) \
    X_(12, Nop)                                     \
    X_(13, Nop)                                     \
    X_(14, Nop)                                     \
    X_(15, (ReadOp<ZeroPageX, Ora, 4>))             \
    X_(16, (ModifyOp<ZeroPageX, Asl, 6>))           \
    X_(17, Nop)                                     \
    X_(18, (Flag<FlagC, false>))                    \
    X_(19, (ReadOp<AbsoluteY, Ora, 4, true>))       \
    X_(1A, Nop)                                     \
    X_(1B, Nop)                                     \
    X_(1C, Nop)                                     \
    X_(1D, (ReadOp<AbsoluteX, Ora, 4, true>))       \
    X_(1E, (ModifyOp<AbsoluteX, Asl, 7, true>))     \
    X_(1F, Nop)                                     \
    X_(20, Jsr)                                     \
    X_(21, (ReadOp<IndexedIndirect, And, 6>))       \
    X_(22, Nop)                                     \
    X_(23, Nop)                                     \
    X_(24, (ReadOp<ZeroPage, Bit, 3>))              \
    X_(25, (ReadOp<ZeroPage, And, 3>))              \
    X_(26, (ModifyOp<ZeroPage, Rol, 5>))            \
    X_(27, Nop)                                     \
    X_(28, Plp)                                     \
    X_(29, (ReadOp<Immediate, And, 2>))             \
    X_(2A, Accumulator<Rol>)                        \
    X_(2B, Nop)                                     \
    X_(2C, (ReadOp<Absolute, Bit, 4>))              \
    X_(2D, (ReadOp<Absolute, And, 4>))              \
    X_(2E, (ModifyOp<Absolute, Rol, 6>))            \
    X_(2F, Nop)                                     \
    X_(30, (Branch<FlagN, true>))                   \
    X_(31, (ReadOp<IndirectIndexed, And, 5, true>)) \
    X_(32, Nop)                                     \
    X_(33, Nop)                                     \
    X_(34, Nop)                                     \
    X_(35, (ReadOp<ZeroPageX, And, 4>))             \
    X_(36, (ModifyOp<ZeroPageX, Rol, 6>))           \
    X_(37, Nop)                                     \
    X_(38, (Flag<FlagC, true>))                     \
    X_(39, (ReadOp<AbsoluteY, And, 4, true>))       \
    X_(3A, Nop)                                     \
    X_(3B, Nop)                                     \
    X_(3C, Nop)                                     \
    X_(3D, (ReadOp<AbsoluteX, And, 4, true>))       \
    X_(3E, (ModifyOp<AbsoluteX, Rol, 7, true>))     \
    X_(3F, Nop)                                     \
    X_(40, Rti)                                     \
    X_(41, (ReadOp<IndexedIndirect, Eor, 6>))       \
    X_(42, Nop)                                     \
    X_(43, Nop)                                     \
    X_(44, Nop)                                     \
    X_(45, (ReadOp<ZeroPage, Eor, 3>))              \
    X_(46, (ModifyOp<ZeroPage, Lsr, 5>))            \
    X_(47, Nop)                                     \
    X_(48, Pha)                                     \
    X_(49, (ReadOp<Immediate, Eor, 2>))             \
    X_(4A, Accumulator<Lsr>)                        \
    X_(4B, Nop)                                     \
    X_(4C, JmpAbsolute)                             \
    X_(4D, (ReadOp<Absolute, Eor, 4>))              \
    X_(4E, (ModifyOp<Absolute, Lsr, 6>))            \
    X_(4F, Nop)                                     \
    X_(50, (Branch<FlagV, false>))                  \
    X_(51, (ReadOp<IndirectIndexed, Eor, 5, true>)) \
    X_(52, Nop)                                     \
    X_(53, Nop)                                     \
    X_(54, Nop)                                     \
    X_(55, (ReadOp<ZeroPageX, Eor, 4>))             \
    X_(56, (ModifyOp<ZeroPageX, Lsr, 6>))           \
    X_(57, Nop)                                     \
    X_(58, Cli)                                     \
    X_(59, (ReadOp<AbsoluteY, Eor, 4, true>))       \
    X_(5A, Nop)                                     \
    X_(5B, Nop)                                     \
    X_(5C, Nop)                                     \
    X_(5D, (ReadOp<AbsoluteX, Eor, 4, true>))       \
    X_(5E, (ModifyOp<AbsoluteX, Lsr, 7, true>))     \
    X_(5F, Nop)                                     \
    X_(60, Rts)                                     \
    X_(61, (ReadOp<IndexedIndirect, Adc, 6>))       \
    X_(62, Nop)                                     \
    X_(63, Nop)                                     \
    X_(64, Nop)                                     \
    X_(65, (ReadOp<ZeroPage, Adc, 3>))              \
    X_(66, (ModifyOp<ZeroPage, Ror, 5>))            \
    X_(67, Nop)                                     \
    X_(68, Pla)                                     \
    X_(69, (ReadOp<Immediate, Adc, 2>))             \
    X_(6A, Accumulator<Ror>)                        \
    X_(6B, Nop)                                     \
    X_(6C, JmpIndirect)                             \
    X_(6D, (ReadOp<Absolute, Adc, 4>))              \
    X_(6E, (ModifyOp<Absolute, Ror, 6>))            \
    X_(6F, Nop)                                     \
    X_(70, (Branch<FlagV, true>))                   \
    X_(71, (ReadOp<IndirectIndexed, Adc, 5, true>)) \
    X_(72, Nop)                                     \
    X_(73, Nop)                                     \
    X_(74, Nop)                                     \
    X_(75, (ReadOp<ZeroPageX, Adc, 4>))             \
    X_(76, (ModifyOp<ZeroPageX, Ror, 6>))           \
    X_(77, Nop)                                     \
    X_(78, (Flag<FlagI, true>))                     \
    X_(79, (ReadOp<AbsoluteY, Adc, 4, true>))       \
    X_(7A, Nop)                                     \
    X_(7B, Nop)                                     \
    X_(7C, Nop)                                     \
    X_(7D, (ReadOp<AbsoluteX, Adc, 4, true>))       \
    X_(7E, (ModifyOp<AbsoluteX, Ror, 7, true>))     \
    X_(7F, Nop)                                     \
    X_(80, Nop)                                     \
    X_(81, (StoreOp<IndexedIndirect, A, 6>))        \
    X_(82, Nop)                                     \
    X_(83, Nop)                                     \
    X_(84, (StoreOp<ZeroPage, Y, 3>))               \
    X_(85, (StoreOp<ZeroPage, A, 3>))               \
    X_(86, (StoreOp<ZeroPage, X, 3>))               \
    X_(87, Nop)                                     \
    X_(88, (Step<Y, 0xFF>))                         \
    X_(89, Nop)                                     \
    X_(8A, (Transfer<X, A>))                        \
    X_(8B, Nop)                                     \
    X_(8C, (StoreOp<Absolute, Y, 4>))               \
    X_(8D, (StoreOp<Absolute, A, 4>))               \
    X_(8E, (StoreOp<Absolute, X, 4>))               \
    X_(8F, Nop)                                     \
    X_(90, (Branch<FlagC, false>))                  \
    X_(91, (StoreOp<IndirectIndexed, A, 6>))        \
    X_(92, Nop)                                     \
    X_(93, Nop)                                     \
    X_(94, (StoreOp<ZeroPageX, Y, 4>))              \
    X_(95, (StoreOp<ZeroPageX, A, 4>))              \
    X_(96, (StoreOp<ZeroPageY, X, 4>))              \
    X_(97, Nop)                                     \
    X_(98, (Transfer<Y, A>))                        \
    X_(99, (StoreOp<AbsoluteY, A, 5>))              \
    X_(9A, Txs)                                     \
    X_(9B, Nop)                                     \
    X_(9C, Nop)                                     \
    X_(9D, (StoreOp<AbsoluteX, A, 5>))              \
    X_(9E, Nop)                                     \
    X_(9F, Nop)                                     \
    X_(A0, (ReadOp<Immediate, Ldy, 2>))             \
    X_(A1, (ReadOp<IndexedIndirect, Lda, 6>))       \
    X_(A2, (ReadOp<Immediate, Ldx, 2>))             \
    X_(A3, Nop)                                     \
    X_(A4, (ReadOp<ZeroPage, Ldy, 3>))              \
    X_(A5, (ReadOp<ZeroPage, Lda, 3>))              \
    X_(A6, (ReadOp<ZeroPage, Ldx, 3>))              \
    X_(A7, Nop)                                     \
    X_(A8, (Transfer<A, Y>))                        \
    X_(A9, (ReadOp<Immediate, Lda, 2>))             \
    X_(AA, (Transfer<A, X>))                        \
    X_(AB, Nop)                                     \
    X_(AC, (ReadOp<Absolute, Ldy, 4>))              \
    X_(AD, (ReadOp<Absolute, Lda, 4>))              \
    X_(AE, (ReadOp<Absolute, Ldx, 4>))              \
    X_(AF, Nop)                                     \
    X_(B0, (Branch<FlagC, true>))                   \
    X_(B1, (ReadOp<IndirectIndexed, Lda, 5, true>)) \
    X_(B2, Nop)                                     \
    X_(B3, Nop)                                     \
    X_(B4, (ReadOp<ZeroPageX, Ldy, 4>))             \
    X_(B5, (ReadOp<ZeroPageX, Lda, 4>))             \
    X_(B6, (ReadOp<ZeroPageY, Ldx, 4>))             \
    X_(B7, Nop)                                     \
    X_(B8, (Flag<FlagV, false>))                    \
    X_(B9, (ReadOp<AbsoluteY, Lda, 4, true>))       \
    X_(BA, Tsx)                                     \
    X_(BB, Nop)                                     \
    X_(BC, (ReadOp<AbsoluteX, Ldy, 4, true>))       \
    X_(BD, (ReadOp<AbsoluteX, Lda, 4, true>))       \
    X_(BE, (ReadOp<AbsoluteY, Ldx, 4, true>))       \
    X_(BF, Nop)                                     \
    X_(C0, (ReadOp<Immediate, Cpy, 2>))             \
    X_(C1, (ReadOp<IndexedIndirect, Cmp, 6>))       \
    X_(C2, Nop)                                     \
    X_(C3, Nop)                                     \
    X_(C4, (ReadOp<ZeroPage, Cpy, 3>))              \
    X_(C5, (ReadOp<ZeroPage, Cmp, 3>))              \
    X_(C6, (ModifyOp<ZeroPage, Dec, 5>))            \
    X_(C7, Nop)                                     \
    X_(C8, (Step<Y, 1>))                            \
    X_(C9, (ReadOp<Immediate, Cmp, 2>))             \
    X_(CA, (Step<X, 0xFF>))                         \
    X_(CB, Nop)                                     \
    X_(CC, (ReadOp<Absolute, Cpy, 4>))              \
    X_(CD, (ReadOp<Absolute, Cmp, 4>))              \
    X_(CE, (ModifyOp<Absolute, Dec, 6>))            \
    X_(CF, Nop)                                     \
    X_(D0, (Branch<FlagZ, false>))                  \
    X_(D1, (ReadOp<IndirectIndexed, Cmp, 5, true>)) \
    X_(D2, Nop)                                     \
    X_(D3, Nop)                                     \
    X_(D4, Nop)                                     \
    X_(D5, (ReadOp<ZeroPageX, Cmp, 4>))             \
    X_(D6, (ModifyOp<ZeroPageX, Dec, 6>))           \
    X_(D7, Nop)                                     \
    X_(D8, (Flag<FlagD, false>))                    \
    X_(D9, (ReadOp<AbsoluteY, Cmp, 4, true>))       \
    X_(DA, Nop)                                     \
    X_(DB, Nop)                                     \
    X_(DC, Nop)                                     \
    X_(DD, (ReadOp<AbsoluteX, Cmp, 4, true>))       \
    X_(DE, (ModifyOp<AbsoluteX, Dec, 7, true>))     \
    X_(DF, Nop)                                     \
    X_(E0, (ReadOp<Immediate, Cpx, 2>))             \
    X_(E1, (ReadOp<IndexedIndirect, Sbc, 6>))       \
    X_(E2, Nop)                                     \
    X_(E3, Nop)                                     \
    X_(E4, (ReadOp<ZeroPage, Cpx, 3>))              \
    X_(E5, (ReadOp<ZeroPage, Sbc, 3>))              \
    X_(E6, (ModifyOp<ZeroPage, Inc, 5>))            \
    X_(E7, Nop)                                     \
    X_(E8, (Step<X, 1>))                            \
    X_(E9, (ReadOp<Immediate, Sbc, 2>))             \
    X_(EA, Nop)                                     \
    X_(EB, Nop)                                     \
    X_(EC, (ReadOp<Absolute, Cpx, 4>))              \
    X_(ED, (ReadOp<Absolute, Sbc, 4>))              \
    X_(EE, (ModifyOp<Absolute, Inc, 6>))            \
    X_(EF, Nop)                                     \
    X_(F0, (Branch<FlagZ, true>))                   \
    X_(F1, (ReadOp<IndirectIndexed, Sbc, 5, true>)) \
    X_(F2, Nop)                                     \
    X_(F3, Nop)                                     \
    X_(F4, Nop)                                     \
    X_(F5, (ReadOp<ZeroPageX, Sbc, 4>))             \
    X_(F6, (ModifyOp<ZeroPageX, Inc, 6>))           \
    X_(F7, Nop)                                     \
    X_(F8, (Flag<FlagD, true>))                     \
    X_(F9, (ReadOp<AbsoluteY, Sbc, 4, true>))       \
    X_(FA, Nop)                                     \
    X_(FB, Nop)                                     \
    X_(FC, Nop)                                     \
    X_(FD, (ReadOp<AbsoluteX, Sbc, 4, true>))       \
    X_(FE, (ModifyOp<AbsoluteX, Inc, 7, true>))     \
    X_(FF, Nop)

// Fetches in $2000-$5FFF see three zero bytes: BRK, with no register read.
inline constexpr uint8_t UnmappedFetch[3] = {0, 0, 0};

// The handler of `opcode`.
BRISCA_INLINE void Dispatch(Registers& r, uint8_t opcode) {
    switch (opcode) {
#define BRISCA_CASE(op, handler) \
    case 0x##op: handler(r); break;
        BRISCA_OPCODE_MAP(BRISCA_CASE)
#undef BRISCA_CASE
    }
}

// The first byte of the instruction at pc, found through the address map.
// The opcode and both operand bytes come from the one host block that holds
// pc; they are not run through the address map again, so operand bytes past
// a window's end come from the block's next bytes (or its zero slack).
//
// Traced: the instruction is watched first (listed in the trace, checked
// against the break) while TraceLog.everyInstruction is on. It is only
// switched on in a call out of the CPU or between runs, both of which drop
// the cached window, and while it is on no window is cached, so every
// instruction comes through here; off, this path costs nothing more.
BRISCA_INLINE const uint8_t* BlockAt(const Registers& r, uint32_t pc) {
    if (pc >= 0x6000) return r.c.PrgBankTable[(pc >> 13) - 3] + (pc & 0x1FFF);
    if (pc < 0x2000) return r.c.LowMemory + (pc & 0x7FF);
    return UnmappedFetch;
}

template <bool Traced>
BRISCA_INLINE const uint8_t* CodeAt(Registers& r) {
    const uint32_t pc = r.pc;
    if ((pc >> 11) == r.codeWindow) [[likely]]
        return reinterpret_cast<const uint8_t*>(r.codeBase + pc);
    if (Traced && r.c.TraceLog.everyInstruction) {
        Save(r);
        WatchInstruction(r.c);
        return BlockAt(r, pc);
    }
    const uint8_t* code = BlockAt(r, pc);
    if (pc < 0x2000 || pc >= 0x6000) {
        r.codeWindow = pc >> 11;
        r.codeBase = reinterpret_cast<uintptr_t>(code) - pc;
    }
    return code;
}

// One instruction at pc, untraced.
BRISCA_INLINE void Execute(Registers& r) {
    const uint8_t* code = CodeAt<false>(r);
    r.operand = static_cast<uint16_t>(code[1] | (code[2] << 8));
    Dispatch(r, code[0]);
}

// Registers for a run: loaded from CpuState, cycles from 0, no loop watched.
BRISCA_INLINE Registers StartRun(Console& c, int32_t budget) {
    Registers r{.c = c};
    Restore(r);
    r.operand = r.c.CpuState.operand;
    r.codeWindow = NoWindow;
    r.codeBase = 0;
    r.budget = budget;
    r.left = budget;
    r.watch = {};
    r.watch.pc = NoWatch;
    r.sideEffect = false;
    return r;
}

}  // namespace cpu_core
