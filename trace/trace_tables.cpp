// The per-instruction trace line: address, mnemonic, operand and, with a
// symbol table, their labels; read with PeekCpu so that tracing never
// touches a register.
#include <cstdio>
#include <cstring>

#include "console/machine.h"
#include "cpu/machine.h"
#include "trace/debug_info.h"
#include "trace/trace.h"

namespace {

// Bytes of a label a trace line shows; longer ones are cut.
constexpr size_t LabelRoom = 96;

// Operand formats.
enum Mode : uint8_t {
    // The mode decides how TraceInstruction prints the operand and which address, if there is one,
    // it looks up in the symbol table.
    Implied, Immediate, ZeroPage, ZeroPageX, ZeroPageY, Absolute, AbsoluteX, AbsoluteY, Indirect,
    IndexedIndirect, IndirectIndexed, Relative
};

struct Entry {
    uint8_t opcode;
    const char* mnemonic;
    Mode mode;
};

// The order of the rows does not matter, because NameTable places them by opcode. Shifts of the
// accumulator have mnemonics of their own, such as ASLA, and are Implied, so no operand is
// printed.
constexpr Entry Documented[] = {
    {0x69, "ADC", Immediate}, {0x65, "ADC", ZeroPage}, {0x75, "ADC", ZeroPageX}, {0x6D, "ADC", Absolute},
    {0x7D, "ADC", AbsoluteX}, {0x79, "ADC", AbsoluteY}, {0x61, "ADC", IndexedIndirect}, {0x71, "ADC", IndirectIndexed},
    {0x29, "AND", Immediate}, {0x25, "AND", ZeroPage}, {0x35, "AND", ZeroPageX}, {0x2D, "AND", Absolute},
    {0x3D, "AND", AbsoluteX}, {0x39, "AND", AbsoluteY}, {0x21, "AND", IndexedIndirect}, {0x31, "AND", IndirectIndexed},
    {0x06, "ASL", ZeroPage}, {0x16, "ASL", ZeroPageX}, {0x0E, "ASL", Absolute}, {0x1E, "ASL", AbsoluteX},
    {0x24, "BIT", ZeroPage}, {0x2C, "BIT", Absolute},
    {0xC9, "CMP", Immediate}, {0xC5, "CMP", ZeroPage}, {0xD5, "CMP", ZeroPageX}, {0xCD, "CMP", Absolute},
    {0xDD, "CMP", AbsoluteX}, {0xD9, "CMP", AbsoluteY}, {0xC1, "CMP", IndexedIndirect}, {0xD1, "CMP", IndirectIndexed},
    {0xE0, "CPX", Immediate}, {0xE4, "CPX", ZeroPage}, {0xEC, "CPX", Absolute},
    {0xC0, "CPY", Immediate}, {0xC4, "CPY", ZeroPage}, {0xCC, "CPY", Absolute},
    {0xC6, "DEC", ZeroPage}, {0xD6, "DEC", ZeroPageX}, {0xCE, "DEC", Absolute}, {0xDE, "DEC", AbsoluteX},
    {0x49, "EOR", Immediate}, {0x45, "EOR", ZeroPage}, {0x55, "EOR", ZeroPageX}, {0x4D, "EOR", Absolute},
    {0x5D, "EOR", AbsoluteX}, {0x59, "EOR", AbsoluteY}, {0x41, "EOR", IndexedIndirect}, {0x51, "EOR", IndirectIndexed},
    {0xE6, "INC", ZeroPage}, {0xF6, "INC", ZeroPageX}, {0xEE, "INC", Absolute}, {0xFE, "INC", AbsoluteX},
    {0xA9, "LDA", Immediate}, {0xA5, "LDA", ZeroPage}, {0xB5, "LDA", ZeroPageX}, {0xAD, "LDA", Absolute},
    {0xBD, "LDA", AbsoluteX}, {0xB9, "LDA", AbsoluteY}, {0xA1, "LDA", IndexedIndirect}, {0xB1, "LDA", IndirectIndexed},
    {0xA2, "LDX", Immediate}, {0xA6, "LDX", ZeroPage}, {0xB6, "LDX", ZeroPageY}, {0xAE, "LDX", Absolute},
    {0xBE, "LDX", AbsoluteY},
    {0xA0, "LDY", Immediate}, {0xA4, "LDY", ZeroPage}, {0xB4, "LDY", ZeroPageX}, {0xAC, "LDY", Absolute},
    {0xBC, "LDY", AbsoluteX},
    {0x46, "LSR", ZeroPage}, {0x56, "LSR", ZeroPageX}, {0x4E, "LSR", Absolute}, {0x5E, "LSR", AbsoluteX},
    {0x09, "ORA", Immediate}, {0x05, "ORA", ZeroPage}, {0x15, "ORA", ZeroPageX}, {0x0D, "ORA", Absolute},
    {0x1D, "ORA", AbsoluteX}, {0x19, "ORA", AbsoluteY}, {0x01, "ORA", IndexedIndirect}, {0x11, "ORA", IndirectIndexed},
    {0x26, "ROL", ZeroPage}, {0x36, "ROL", ZeroPageX}, {0x2E, "ROL", Absolute}, {0x3E, "ROL", AbsoluteX},
    {0x66, "ROR", ZeroPage}, {0x76, "ROR", ZeroPageX}, {0x6E, "ROR", Absolute}, {0x7E, "ROR", AbsoluteX},
    {0xE9, "SBC", Immediate}, {0xE5, "SBC", ZeroPage}, {0xF5, "SBC", ZeroPageX}, {0xED, "SBC", Absolute},
    {0xFD, "SBC", AbsoluteX}, {0xF9, "SBC", AbsoluteY}, {0xE1, "SBC", IndexedIndirect}, {0xF1, "SBC", IndirectIndexed},
    {0x85, "STA", ZeroPage}, {0x95, "STA", ZeroPageX}, {0x8D, "STA", Absolute}, {0x9D, "STA", AbsoluteX},
    {0x99, "STA", AbsoluteY}, {0x81, "STA", IndexedIndirect}, {0x91, "STA", IndirectIndexed},
    {0x86, "STX", ZeroPage}, {0x96, "STX", ZeroPageY}, {0x8E, "STX", Absolute},
    {0x84, "STY", ZeroPage}, {0x94, "STY", ZeroPageX}, {0x8C, "STY", Absolute},
    {0x0A, "ASLA", Implied}, {0x4A, "LSRA", Implied}, {0x2A, "ROLA", Implied}, {0x6A, "RORA", Implied},
    {0x18, "CLC", Implied}, {0xD8, "CLD", Implied}, {0x58, "CLI", Implied}, {0xB8, "CLV", Implied},
    {0x38, "SEC", Implied}, {0xF8, "SED", Implied}, {0x78, "SEI", Implied},
    {0xCA, "DEX", Implied}, {0x88, "DEY", Implied}, {0xE8, "INX", Implied}, {0xC8, "INY", Implied},
    {0x48, "PHA", Implied}, {0x08, "PHP", Implied}, {0x68, "PLA", Implied}, {0x28, "PLP", Implied},
    {0xAA, "TAX", Implied}, {0xA8, "TAY", Implied}, {0xBA, "TSX", Implied}, {0x8A, "TXA", Implied},
    {0x9A, "TXS", Implied}, {0x98, "TYA", Implied}, {0xEA, "NOP", Implied},
    {0x60, "RTS", Implied}, {0x40, "RTI", Implied}, {0x00, "BRK", Implied},
    {0x4C, "JMP", Absolute}, {0x6C, "JMP", Indirect}, {0x20, "JSR", Absolute},
    {0x10, "BPL", Relative}, {0x30, "BMI", Relative}, {0x50, "BVC", Relative}, {0x70, "BVS", Relative},
    {0x90, "BCC", Relative}, {0xB0, "BCS", Relative}, {0xD0, "BNE", Relative}, {0xF0, "BEQ", Relative},
};

// Mnemonic and operand format of every opcode; the undefined ones are
// traced as "INVALID_OPCODE" without an operand.
struct OpcodeNames {
    const char* mnemonic[256];
    uint8_t mode[256];
};

// Built at compile time: all 256 opcodes get the default first, and the documented ones then
// overwrite theirs, so an opcode byte indexes the table without a check.
constexpr OpcodeNames NameTable = [] {
    OpcodeNames t{};
    for (int op = 0; op < 256; ++op) {
        t.mnemonic[op] = "INVALID_OPCODE";
        t.mode[op] = Implied;
    }
    for (const Entry& e : Documented) {
        t.mnemonic[e.opcode] = e.mnemonic;
        t.mode[e.opcode] = e.mode;
    }
    return t;
}();

}  // namespace

// The buffer stays allocated and only its length is reset. Going through SetTraceActive keeps
// everyInstruction on when a break is armed.
void InitTrace(Console& c) {
    c.TraceLog.traceLength = 0;
    SetTraceActive(c, false);
}

uint8_t PeekCpu(Console& c, uint32_t address) {
    // TraceInstruction passes pc + 1 and pc + 2, which can exceed FFFF; the mask wraps them to
    // 0000 and 0001.
    address &= 0xFFFF;
    // The 2 KB of RAM repeat up to 1FFF, so 0801 reads byte 1.
    if (address < 0x2000) return c.LowMemory[address & 0x7FF];
    if (address < 0x6000) return 0;
    // The table has one 8 KB window per entry, starting at 6000. For C123, C123 >> 13 is 6, so
    // entry 3 is read at 0123.
    return c.PrgBankTable[(address >> 13) - 3][address & 0x1FFF];
}

void TraceInstruction(Console& c) {
    const uint32_t pc = c.CpuState.pc & 0xFFFF;
    const uint8_t opcode = PeekCpu(c, pc);
    // Both bytes are fetched whatever the instruction's length; PeekCpu has no side effects, so
    // the spare ones do no harm.
    const unsigned b1 = PeekCpu(c, pc + 1);
    const unsigned b2 = PeekCpu(c, pc + 2);
    // 64 bytes hold the address, mnemonic and operand. A label adds at most 96 characters and four
    // more for its marks, which fits in the 104 reserved for it.
    char line[64 + 2 * (LabelRoom + 8)];
    int n = std::snprintf(line, 64, "\n[%04X] %s", pc, NameTable.mnemonic[opcode]);
    char* rest = line + n;
    // The longest text so far has 22 characters, that of INVALID_OPCODE, which leaves 42.
    const size_t room = 64 - static_cast<size_t>(n);
    // The address the operand names, for its label; -1: none.
    int32_t named = -1;
    switch (NameTable.mode[opcode]) {
        case Immediate: std::snprintf(rest, room, " #%02X", b1); break;
        case ZeroPage: std::snprintf(rest, room, " 00%02X", b1); named = b1; break;
        // The register is not added: the label is that of the base address in the instruction.
        case ZeroPageX: std::snprintf(rest, room, " 00%02X, X", b1); named = b1; break;
        case ZeroPageY: std::snprintf(rest, room, " 00%02X, Y", b1); named = b1; break;
        // The low byte comes first in memory: 34 12 prints as 1234.
        case Absolute: std::snprintf(rest, room, " %02X%02X", b2, b1); named = b2 << 8 | b1; break;
        case AbsoluteX: std::snprintf(rest, room, " %02X%02X, X", b2, b1); named = b2 << 8 | b1; break;
        case AbsoluteY: std::snprintf(rest, room, " %02X%02X, Y", b2, b1); named = b2 << 8 | b1; break;
        case Indirect: std::snprintf(rest, room, " (%02X%02X)", b2, b1); named = b2 << 8 | b1; break;
        case IndexedIndirect: std::snprintf(rest, room, " (00%02X, X)", b1); named = b1; break;
        // The label names the zero-page pointer, not the address it holds.
        case IndirectIndexed: std::snprintf(rest, room, " (00%02X), Y", b1); named = b1; break;
        case Relative:
            // The offset is signed and counts from the next instruction: for D0 FA at C010, C012 -
            // 6 = C00C. The mask wraps a branch across either end of memory.
            named = static_cast<int32_t>((pc + 2 + static_cast<uint32_t>(static_cast<int8_t>(b1))) & 0xFFFF);
            std::snprintf(rest, room, " %04X", named);
            break;
        default: break;
    }
    if (const SymbolTable* symbols = c.DebugWatch.symbols.get()) {
        // `used` follows the end of the text; since the precision cuts a long label, snprintf
        // returns what it really wrote.
        size_t used = std::strlen(line);
        // The operand may take an equate's name, the instruction's own address below may not.
        const char* operandName = named >= 0 ? SymbolAt(c, *symbols, static_cast<uint32_t>(named), true) : nullptr;
        if (operandName)
            used += static_cast<size_t>(
                std::snprintf(line + used, sizeof line - used, " <%.*s>", static_cast<int>(LabelRoom), operandName));
        // With both names a line ends like STA 2000 <NAME>  ; START.
        if (const char* own = SymbolAt(c, *symbols, pc, false))
            std::snprintf(line + used, sizeof line - used, "  ; %.*s", static_cast<int>(LabelRoom), own);
    }
    TraceAppend(c, line);
}

bool WriteTraceFile(Console& c) {
    // An existing trace.txt is replaced.
    std::FILE* f = std::fopen("trace.txt", "w");
    if (!f) return false;
    // A short write is remembered, not returned at once, so the file is closed in either case; a
    // failed close counts as an error too.
    const bool ok = std::fwrite(c.TraceLog.buffer.get(), 1, c.TraceLog.traceLength, f) == c.TraceLog.traceLength;
    return std::fclose(f) == 0 && ok;
}
