// The 256 instruction handlers. Each one is an instantiation of an operation
// with its addressing mode, so the only dispatch is the opcode table index.
// No decimal arithmetic; the 105 undefined opcodes are one-byte, two-cycle
// no-operations.
#include <array>

#include "cpu/cpu.h"

namespace {

inline void SetNZ(uint32_t v) {
    CpuState.p = (CpuState.p & ~(FlagN | FlagZ)) | (v & FlagN) | (v == 0 ? FlagZ : 0);
}

inline void Push(uint32_t v) {
    LowMemory[CpuState.s] = static_cast<uint8_t>(v);
    CpuState.s = 0x100 | ((CpuState.s - 1) & 0xFF);
}

inline uint32_t Pull() {
    CpuState.s = 0x100 | ((CpuState.s + 1) & 0xFF);
    return LowMemory[CpuState.s];
}

inline void Advance(uint32_t n) { CpuState.pc = (CpuState.pc + n) & 0xFFFF; }

inline uint32_t ZeroPagePointer(uint32_t p) {
    // p + 1 is not wrapped: a pointer at $FF takes its high byte from $0100.
    return LowMemory[p] | (LowMemory[p + 1] << 8);
}

// ---- addressing modes -------------------------------------------------------
// Address(): effective address; Crossed(): page-crossing test for the modes
// that charge for it; Load(): the data read, through the path the mode uses.

struct Immediate {
    static constexpr uint32_t Length = 2;
    // Read again through the address map, not taken from the operand.
    static uint32_t Address() { return (CpuState.pc + 1) & 0xFFFF; }
    static bool Crossed(uint32_t) { return false; }
    static uint8_t Load(uint32_t a) { return CpuRead(a); }
};

struct ZeroPage {
    static constexpr uint32_t Length = 2;
    static uint32_t Address() { return CpuState.operand & 0xFF; }
    static bool Crossed(uint32_t) { return false; }
    static uint8_t Load(uint32_t a) { return LowMemory[a]; }
};

struct ZeroPageX : ZeroPage {
    static uint32_t Address() { return (CpuState.operand + CpuState.x) & 0xFF; }
};

struct ZeroPageY : ZeroPage {
    static uint32_t Address() { return (CpuState.operand + CpuState.y) & 0xFF; }
};

struct Absolute {
    static constexpr uint32_t Length = 3;
    static uint32_t Address() { return CpuState.operand; }
    static bool Crossed(uint32_t) { return false; }
    static uint8_t Load(uint32_t a) { return CpuRead(a); }
};

struct AbsoluteX : Absolute {
    static uint32_t Address() { return (CpuState.operand + CpuState.x) & 0xFFFF; }
    static bool Crossed(uint32_t a) { return ((a ^ CpuState.operand) & 0xFF00) != 0; }
};

struct AbsoluteY : Absolute {
    static uint32_t Address() { return (CpuState.operand + CpuState.y) & 0xFFFF; }
    static bool Crossed(uint32_t a) { return ((a ^ CpuState.operand) & 0xFF00) != 0; }
};

struct IndexedIndirect {  // (zp,X)
    static constexpr uint32_t Length = 2;
    static uint32_t Address() { return ZeroPagePointer((CpuState.operand + CpuState.x) & 0xFF); }
    static bool Crossed(uint32_t) { return false; }
    static uint8_t Load(uint32_t a) { return CpuRead(a); }
};

struct IndirectIndexed {  // (zp),Y
    static constexpr uint32_t Length = 2;
    static uint32_t Pointer() { return ZeroPagePointer(CpuState.operand & 0xFF); }
    static uint32_t Address() { return (Pointer() + CpuState.y) & 0xFFFF; }
    static bool Crossed(uint32_t a) { return ((a ^ Pointer()) & 0xFF00) != 0; }
    static uint8_t Load(uint32_t a) { return CpuRead(a); }
};

// ---- operations on a read value ---------------------------------------------

struct Lda { static void Apply(uint32_t v) { CpuState.a = v; SetNZ(v); } };
struct Ldx { static void Apply(uint32_t v) { CpuState.x = v; SetNZ(v); } };
struct Ldy { static void Apply(uint32_t v) { CpuState.y = v; SetNZ(v); } };
struct And { static void Apply(uint32_t v) { CpuState.a &= v; SetNZ(CpuState.a); } };
struct Ora { static void Apply(uint32_t v) { CpuState.a |= v; SetNZ(CpuState.a); } };
struct Eor { static void Apply(uint32_t v) { CpuState.a ^= v; SetNZ(CpuState.a); } };

inline void AddWithCarry(uint32_t v) {
    const uint32_t a = CpuState.a;
    const uint32_t sum = a + v + (CpuState.p & FlagC);
    uint32_t p = CpuState.p & ~(FlagC | FlagV);
    if (sum > 0xFF) p |= FlagC;
    if (~(a ^ v) & (a ^ sum) & 0x80) p |= FlagV;
    CpuState.p = p;
    CpuState.a = sum & 0xFF;
    SetNZ(CpuState.a);
}

// The D flag is ignored: the console's CPU has no decimal mode.
struct Adc { static void Apply(uint32_t v) { AddWithCarry(v); } };
struct Sbc { static void Apply(uint32_t v) { AddWithCarry(v ^ 0xFF); } };

template <uint32_t CpuStateRecord::*Reg>
struct Compare {
    static void Apply(uint32_t v) {
        const uint32_t r = CpuState.*Reg;
        CpuState.p = (CpuState.p & ~FlagC) | (r >= v ? FlagC : 0);
        SetNZ((r - v) & 0xFF);
    }
};
using Cmp = Compare<&CpuStateRecord::a>;
using Cpx = Compare<&CpuStateRecord::x>;
using Cpy = Compare<&CpuStateRecord::y>;

struct Bit {
    static void Apply(uint32_t v) {
        uint32_t p = CpuState.p & ~(FlagN | FlagV | FlagZ);
        p |= v & (FlagN | FlagV);
        if ((CpuState.a & v) == 0) p |= FlagZ;
        CpuState.p = p;
    }
};

// ---- read-modify-write operations: value in, result out, flags set ----------

struct Asl {
    static uint32_t Apply(uint32_t v) {
        CpuState.p = (CpuState.p & ~FlagC) | (v >> 7);
        v = (v << 1) & 0xFF;
        SetNZ(v);
        return v;
    }
};
struct Lsr {
    static uint32_t Apply(uint32_t v) {
        CpuState.p = (CpuState.p & ~FlagC) | (v & 1);
        v >>= 1;
        SetNZ(v);
        return v;
    }
};
struct Rol {
    static uint32_t Apply(uint32_t v) {
        const uint32_t carry = CpuState.p & FlagC;
        CpuState.p = (CpuState.p & ~FlagC) | (v >> 7);
        v = ((v << 1) | carry) & 0xFF;
        SetNZ(v);
        return v;
    }
};
struct Ror {
    static uint32_t Apply(uint32_t v) {
        const uint32_t carry = CpuState.p & FlagC;
        CpuState.p = (CpuState.p & ~FlagC) | (v & 1);
        v = (v >> 1) | (carry << 7);
        SetNZ(v);
        return v;
    }
};
struct Inc { static uint32_t Apply(uint32_t v) { v = (v + 1) & 0xFF; SetNZ(v); return v; } };
struct Dec { static uint32_t Apply(uint32_t v) { v = (v - 1) & 0xFF; SetNZ(v); return v; } };

// ---- handler shapes ----------------------------------------------------------

// Loads, ALU, compares, BIT: page-crossing cycle before the read, then pc and
// the base cycles.
template <class Mode, class Op, int Cycles, bool PageCycle = false>
void Read() {
    const uint32_t address = Mode::Address();
    if (PageCycle && Mode::Crossed(address)) CpuState.cycles += 1;
    const uint32_t value = Mode::Load(address);
    Advance(Mode::Length);
    CpuState.cycles += Cycles;
    Op::Apply(value);
}

// Stores: pc and all cycles first, then the write; never a page-crossing cycle.
template <class Mode, uint32_t CpuStateRecord::*Reg, int Cycles>
void Store() {
    const uint32_t address = Mode::Address();
    Advance(Mode::Length);
    CpuState.cycles += Cycles;
    CpuWrite(address, static_cast<uint8_t>(CpuState.*Reg));
}

// Read-modify-write: one read and one write; the old value is not written back.
template <class Mode, class Op, int Cycles, bool PageCycle = false>
void Modify() {
    const uint32_t address = Mode::Address();
    if (PageCycle && Mode::Crossed(address)) CpuState.cycles += 1;
    const uint32_t value = Mode::Load(address);
    Advance(Mode::Length);
    CpuState.cycles += Cycles;
    CpuWrite(address, static_cast<uint8_t>(Op::Apply(value)));
}

template <class Op>
void Accumulator() {
    Advance(1);
    CpuState.cycles += 2;
    CpuState.a = Op::Apply(CpuState.a);
}

template <uint32_t CpuStateRecord::*From, uint32_t CpuStateRecord::*To>
void Transfer() {
    Advance(1);
    CpuState.cycles += 2;
    CpuState.*To = CpuState.*From & 0xFF;
    SetNZ(CpuState.*To);
}

template <uint32_t CpuStateRecord::*Reg, uint32_t Delta>
void Step() {  // INX, INY, DEX, DEY
    Advance(1);
    CpuState.cycles += 2;
    CpuState.*Reg = (CpuState.*Reg + Delta) & 0xFF;
    SetNZ(CpuState.*Reg);
}

template <uint32_t Mask, bool Set>
void Flag() {
    CpuState.cycles += 2;
    Advance(1);
    CpuState.p = Set ? (CpuState.p | Mask) : (CpuState.p & ~Mask);
}

template <uint32_t Mask, bool Set>
void Branch() {
    if (((CpuState.p & Mask) != 0) != Set) {
        Advance(2);
        CpuState.cycles += 2;
        return;
    }
    const int8_t displacement = static_cast<int8_t>(CpuRead((CpuState.pc + 1) & 0xFFFF));
    const uint32_t next = (CpuState.pc + 2) & 0xFFFF;
    CpuState.pc = (next + static_cast<uint32_t>(displacement)) & 0xFFFF;
    CpuState.cycles += ((CpuState.pc ^ next) & 0xFF00) ? 4 : 3;
}

void Nop() {
    Advance(1);
    CpuState.cycles += 2;
}

void Txs() {
    Advance(1);
    CpuState.cycles += 2;
    CpuState.s = 0x100 | CpuState.x;
}

void Tsx() {
    Advance(1);
    CpuState.cycles += 2;
    CpuState.x = CpuState.s & 0xFF;
    SetNZ(CpuState.x);
}

void Pha() {
    CpuState.cycles += 3;
    Advance(1);
    Push(CpuState.a);
}

void Php() {  // pushes P exactly as stored: B and bit 5 are not forced
    CpuState.cycles += 3;
    Advance(1);
    Push(CpuState.p);
}

void Pla() {
    CpuState.cycles += 4;
    Advance(1);
    CpuState.a = Pull();
    SetNZ(CpuState.a);
}

void Plp() {  // never delivers a pending IRQ
    CpuState.cycles += 4;
    Advance(1);
    CpuState.p = Pull();
}

void Cli() {
    CpuState.p &= ~FlagI;
    CpuState.cycles += 2;
    Advance(1);
    if (CpuState.pendingIrq != 0) {
        CpuState.pendingIrq = 0;  // several requests are served by one interrupt
        Irq();
    }
}

void JmpAbsolute() {
    CpuState.cycles += 3;
    CpuState.pc = CpuState.operand;
}

void JmpIndirect() {
    CpuState.cycles += 5;
    const uint32_t pointer = CpuState.operand;
    // The pointer's second byte carries into the next page.
    CpuState.pc = CpuRead(pointer) | (CpuRead((pointer + 1) & 0xFFFF) << 8);
}

void Jsr() {
    CpuState.cycles += 6;
    const uint32_t pc = CpuState.pc;
    const uint32_t last = (pc + 2) & 0xFFFF;  // address of the JSR's own last byte
    Push(last >> 8);
    Push(last & 0xFF);
    // The target is read after the pushes.
    CpuState.pc = CpuRead((pc + 1) & 0xFFFF) | (CpuRead((pc + 2) & 0xFFFF) << 8);
}

void Rts() {
    CpuState.cycles += 6;
    const uint32_t low = Pull();
    const uint32_t high = Pull();
    CpuState.pc = (((high << 8) | low) + 1) & 0xFFFF;
}

void Rti() {
    CpuState.cycles += 6;
    CpuState.p = Pull();
    const uint32_t low = Pull();
    const uint32_t high = Pull();
    CpuState.pc = (high << 8) | low;
    if (CpuState.pendingIrq != 0 && (CpuState.p & FlagI) == 0) {
        CpuState.pendingIrq = 0;
        Irq();
    }
}

void Brk() {
    CpuState.cycles += 7;
    Advance(2);
    Push(CpuState.pc >> 8);
    Push(CpuState.pc & 0xFF);
    CpuState.p |= FlagB;  // stays set in P until an NMI/IRQ entry, PLP or RTI
    Push(CpuState.p);
    CpuState.p = (CpuState.p | FlagI) & ~FlagD;
    CpuState.pc = CpuRead(0xFFFE) | (CpuRead(0xFFFF) << 8);
}

// ---- the table -----------------------------------------------------------------

constexpr auto A = &CpuStateRecord::a;
constexpr auto X = &CpuStateRecord::x;
constexpr auto Y = &CpuStateRecord::y;

constexpr std::array<InstructionHandler, 256> BuildOpcodeTable() {
    std::array<InstructionHandler, 256> t{};
    for (auto& entry : t) entry = Nop;  // undefined opcodes included

    // ALU and loads: # zp zp,X abs abs,X abs,Y (zp,X) (zp),Y
#define BRISCA_ALU(Op, base)                                  \
    t[base + 0x09] = Read<Immediate, Op, 2>;                  \
    t[base + 0x05] = Read<ZeroPage, Op, 3>;                   \
    t[base + 0x15] = Read<ZeroPageX, Op, 4>;                  \
    t[base + 0x0D] = Read<Absolute, Op, 4>;                   \
    t[base + 0x1D] = Read<AbsoluteX, Op, 4, true>;            \
    t[base + 0x19] = Read<AbsoluteY, Op, 4, true>;            \
    t[base + 0x01] = Read<IndexedIndirect, Op, 6>;            \
    t[base + 0x11] = Read<IndirectIndexed, Op, 5, true>;
    BRISCA_ALU(Ora, 0x00)
    BRISCA_ALU(And, 0x20)
    BRISCA_ALU(Eor, 0x40)
    BRISCA_ALU(Adc, 0x60)
    BRISCA_ALU(Lda, 0xA0)
    BRISCA_ALU(Cmp, 0xC0)
    BRISCA_ALU(Sbc, 0xE0)
#undef BRISCA_ALU

    t[0xA2] = Read<Immediate, Ldx, 2>;
    t[0xA6] = Read<ZeroPage, Ldx, 3>;
    t[0xB6] = Read<ZeroPageY, Ldx, 4>;
    t[0xAE] = Read<Absolute, Ldx, 4>;
    t[0xBE] = Read<AbsoluteY, Ldx, 4, true>;

    t[0xA0] = Read<Immediate, Ldy, 2>;
    t[0xA4] = Read<ZeroPage, Ldy, 3>;
    t[0xB4] = Read<ZeroPageX, Ldy, 4>;
    t[0xAC] = Read<Absolute, Ldy, 4>;
    t[0xBC] = Read<AbsoluteX, Ldy, 4, true>;

    t[0xE0] = Read<Immediate, Cpx, 2>;
    t[0xE4] = Read<ZeroPage, Cpx, 3>;
    t[0xEC] = Read<Absolute, Cpx, 4>;
    t[0xC0] = Read<Immediate, Cpy, 2>;
    t[0xC4] = Read<ZeroPage, Cpy, 3>;
    t[0xCC] = Read<Absolute, Cpy, 4>;

    t[0x24] = Read<ZeroPage, Bit, 3>;
    t[0x2C] = Read<Absolute, Bit, 4>;

    t[0x85] = Store<ZeroPage, A, 3>;
    t[0x95] = Store<ZeroPageX, A, 4>;
    t[0x8D] = Store<Absolute, A, 4>;
    t[0x9D] = Store<AbsoluteX, A, 5>;
    t[0x99] = Store<AbsoluteY, A, 5>;
    t[0x81] = Store<IndexedIndirect, A, 6>;
    t[0x91] = Store<IndirectIndexed, A, 6>;
    t[0x86] = Store<ZeroPage, X, 3>;
    t[0x96] = Store<ZeroPageY, X, 4>;
    t[0x8E] = Store<Absolute, X, 4>;
    t[0x84] = Store<ZeroPage, Y, 3>;
    t[0x94] = Store<ZeroPageX, Y, 4>;
    t[0x8C] = Store<Absolute, Y, 4>;

    // Read-modify-write: zp zp,X abs abs,X (abs,X charges a crossing too)
#define BRISCA_RMW(Op, base)                                  \
    t[base + 0x06] = Modify<ZeroPage, Op, 5>;                 \
    t[base + 0x16] = Modify<ZeroPageX, Op, 6>;                \
    t[base + 0x0E] = Modify<Absolute, Op, 6>;                 \
    t[base + 0x1E] = Modify<AbsoluteX, Op, 7, true>;
    BRISCA_RMW(Asl, 0x00)
    BRISCA_RMW(Rol, 0x20)
    BRISCA_RMW(Lsr, 0x40)
    BRISCA_RMW(Ror, 0x60)
    BRISCA_RMW(Dec, 0xC0)
    BRISCA_RMW(Inc, 0xE0)
#undef BRISCA_RMW

    t[0x0A] = Accumulator<Asl>;
    t[0x2A] = Accumulator<Rol>;
    t[0x4A] = Accumulator<Lsr>;
    t[0x6A] = Accumulator<Ror>;

    t[0xAA] = Transfer<A, X>;
    t[0xA8] = Transfer<A, Y>;
    t[0x8A] = Transfer<X, A>;
    t[0x98] = Transfer<Y, A>;
    t[0xBA] = Tsx;
    t[0x9A] = Txs;

    t[0xE8] = Step<X, 1>;
    t[0xC8] = Step<Y, 1>;
    t[0xCA] = Step<X, 0xFF>;
    t[0x88] = Step<Y, 0xFF>;

    t[0x18] = Flag<FlagC, false>;
    t[0x38] = Flag<FlagC, true>;
    t[0x58] = Cli;
    t[0x78] = Flag<FlagI, true>;
    t[0xB8] = Flag<FlagV, false>;
    t[0xD8] = Flag<FlagD, false>;
    t[0xF8] = Flag<FlagD, true>;

    t[0x48] = Pha;
    t[0x08] = Php;
    t[0x68] = Pla;
    t[0x28] = Plp;

    t[0x10] = Branch<FlagN, false>;
    t[0x30] = Branch<FlagN, true>;
    t[0x50] = Branch<FlagV, false>;
    t[0x70] = Branch<FlagV, true>;
    t[0x90] = Branch<FlagC, false>;
    t[0xB0] = Branch<FlagC, true>;
    t[0xD0] = Branch<FlagZ, false>;
    t[0xF0] = Branch<FlagZ, true>;

    t[0x4C] = JmpAbsolute;
    t[0x6C] = JmpIndirect;
    t[0x20] = Jsr;
    t[0x60] = Rts;
    t[0x40] = Rti;
    t[0x00] = Brk;
    t[0xEA] = Nop;
    return t;
}

}  // namespace

constinit const std::array<InstructionHandler, 256> OpcodeTable = BuildOpcodeTable();
