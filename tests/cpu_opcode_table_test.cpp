// Every opcode's length and cycle count, run once from RAM with operands that
// cross no page; the expectations are typed from the instruction tables.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "cpu/cpu.h"
#include "tests/test_console.h"

namespace {

struct Timing {
    int length;
    int cycles;
};

// Documented opcodes other than branches and control transfers.
const std::map<int, Timing> Documented = {
    // ADC AND CMP EOR LDA ORA SBC: # zp zp,X abs abs,X abs,Y (zp,X) (zp),Y
    {0x69, {2, 2}}, {0x65, {2, 3}}, {0x75, {2, 4}}, {0x6D, {3, 4}}, {0x7D, {3, 4}}, {0x79, {3, 4}}, {0x61, {2, 6}}, {0x71, {2, 5}},
    {0x29, {2, 2}}, {0x25, {2, 3}}, {0x35, {2, 4}}, {0x2D, {3, 4}}, {0x3D, {3, 4}}, {0x39, {3, 4}}, {0x21, {2, 6}}, {0x31, {2, 5}},
    {0xC9, {2, 2}}, {0xC5, {2, 3}}, {0xD5, {2, 4}}, {0xCD, {3, 4}}, {0xDD, {3, 4}}, {0xD9, {3, 4}}, {0xC1, {2, 6}}, {0xD1, {2, 5}},
    {0x49, {2, 2}}, {0x45, {2, 3}}, {0x55, {2, 4}}, {0x4D, {3, 4}}, {0x5D, {3, 4}}, {0x59, {3, 4}}, {0x41, {2, 6}}, {0x51, {2, 5}},
    {0xA9, {2, 2}}, {0xA5, {2, 3}}, {0xB5, {2, 4}}, {0xAD, {3, 4}}, {0xBD, {3, 4}}, {0xB9, {3, 4}}, {0xA1, {2, 6}}, {0xB1, {2, 5}},
    {0x09, {2, 2}}, {0x05, {2, 3}}, {0x15, {2, 4}}, {0x0D, {3, 4}}, {0x1D, {3, 4}}, {0x19, {3, 4}}, {0x01, {2, 6}}, {0x11, {2, 5}},
    {0xE9, {2, 2}}, {0xE5, {2, 3}}, {0xF5, {2, 4}}, {0xED, {3, 4}}, {0xFD, {3, 4}}, {0xF9, {3, 4}}, {0xE1, {2, 6}}, {0xF1, {2, 5}},
    // ASL DEC INC LSR ROL ROR: zp zp,X abs abs,X
    {0x06, {2, 5}}, {0x16, {2, 6}}, {0x0E, {3, 6}}, {0x1E, {3, 7}},
    {0xC6, {2, 5}}, {0xD6, {2, 6}}, {0xCE, {3, 6}}, {0xDE, {3, 7}},
    {0xE6, {2, 5}}, {0xF6, {2, 6}}, {0xEE, {3, 6}}, {0xFE, {3, 7}},
    {0x46, {2, 5}}, {0x56, {2, 6}}, {0x4E, {3, 6}}, {0x5E, {3, 7}},
    {0x26, {2, 5}}, {0x36, {2, 6}}, {0x2E, {3, 6}}, {0x3E, {3, 7}},
    {0x66, {2, 5}}, {0x76, {2, 6}}, {0x6E, {3, 6}}, {0x7E, {3, 7}},
    // BIT, CPX, CPY, LDX, LDY
    {0x24, {2, 3}}, {0x2C, {3, 4}},
    {0xE0, {2, 2}}, {0xE4, {2, 3}}, {0xEC, {3, 4}},
    {0xC0, {2, 2}}, {0xC4, {2, 3}}, {0xCC, {3, 4}},
    {0xA2, {2, 2}}, {0xA6, {2, 3}}, {0xB6, {2, 4}}, {0xAE, {3, 4}}, {0xBE, {3, 4}},
    {0xA0, {2, 2}}, {0xA4, {2, 3}}, {0xB4, {2, 4}}, {0xAC, {3, 4}}, {0xBC, {3, 4}},
    // STA STX STY
    {0x85, {2, 3}}, {0x95, {2, 4}}, {0x8D, {3, 4}}, {0x9D, {3, 5}}, {0x99, {3, 5}}, {0x81, {2, 6}}, {0x91, {2, 6}},
    {0x86, {2, 3}}, {0x96, {2, 4}}, {0x8E, {3, 4}},
    {0x84, {2, 3}}, {0x94, {2, 4}}, {0x8C, {3, 4}},
    // one-byte instructions
    {0x0A, {1, 2}}, {0x4A, {1, 2}}, {0x2A, {1, 2}}, {0x6A, {1, 2}},
    {0x18, {1, 2}}, {0xD8, {1, 2}}, {0x58, {1, 2}}, {0xB8, {1, 2}},
    {0x38, {1, 2}}, {0xF8, {1, 2}}, {0x78, {1, 2}},
    {0xCA, {1, 2}}, {0x88, {1, 2}}, {0xE8, {1, 2}}, {0xC8, {1, 2}},
    {0x48, {1, 3}}, {0x08, {1, 3}}, {0x68, {1, 4}}, {0x28, {1, 4}},
    {0xAA, {1, 2}}, {0xA8, {1, 2}}, {0xBA, {1, 2}}, {0x8A, {1, 2}}, {0x9A, {1, 2}}, {0x98, {1, 2}},
    {0xEA, {1, 2}},
};

// Control transfers: only the cycles are compared.
const std::map<int, int> ControlCycles = {
    {0x4C, 3}, {0x6C, 5}, {0x20, 6}, {0x60, 6}, {0x40, 6}, {0x00, 7},
};

const int Branches[] = {0x10, 0x30, 0x50, 0x70, 0x90, 0xB0, 0xD0, 0xF0};

const int Undefined[] = {
    0x02, 0x03, 0x04, 0x07, 0x0B, 0x0C, 0x0F, 0x12, 0x13, 0x14, 0x17, 0x1A, 0x1B, 0x1C, 0x1F, 0x22,
    0x23, 0x27, 0x2B, 0x2F, 0x32, 0x33, 0x34, 0x37, 0x3A, 0x3B, 0x3C, 0x3F, 0x42, 0x43, 0x44, 0x47,
    0x4B, 0x4F, 0x52, 0x53, 0x54, 0x57, 0x5A, 0x5B, 0x5C, 0x5F, 0x62, 0x63, 0x64, 0x67, 0x6B, 0x6F,
    0x72, 0x73, 0x74, 0x77, 0x7A, 0x7B, 0x7C, 0x7F, 0x80, 0x82, 0x83, 0x87, 0x89, 0x8B, 0x8F, 0x92,
    0x93, 0x97, 0x9B, 0x9C, 0x9E, 0x9F, 0xA3, 0xA7, 0xAB, 0xAF, 0xB2, 0xB3, 0xB7, 0xBB, 0xBF, 0xC2,
    0xC3, 0xC7, 0xCB, 0xCF, 0xD2, 0xD3, 0xD4, 0xD7, 0xDA, 0xDB, 0xDC, 0xDF, 0xE2, 0xE3, 0xE7, 0xEB,
    0xEF, 0xF2, 0xF3, 0xF4, 0xF7, 0xFA, 0xFB, 0xFC, 0xFF,
};

uint8_t Rom[0x2000 + FetchSlack];

// The instruction at $0200 with operand bytes $10 $00; (zp) pointers at $10
// point at $0400; X = Y = 0, so no indexed access crosses a page.
void Prepare(int opcode) {
    std::memset(tc.LowMemory, 0, sizeof tc.LowMemory);
    std::memset(Rom, 0, sizeof Rom);
    for (auto& w : tc.PrgBankTable) w = Rom;
    PowerOnReset(tc);
    tc.CpuState.s = 0x1F0;
    tc.LowMemory[0x200] = static_cast<uint8_t>(opcode);
    tc.LowMemory[0x201] = 0x10;
    tc.LowMemory[0x202] = 0x00;
    tc.LowMemory[0x10] = 0x00;
    tc.LowMemory[0x11] = 0x04;
    tc.CpuState.pc = 0x200;
}

}  // namespace

// An entry left on the table's default no-op would pass the length and cycle
// checks below wherever the instruction is one byte and two cycles long, so
// each of those must change a register from one of two opposite states.
TEST(OpcodeTable, OneByteTwoCycleInstructionsAreNoNoOps) {
    auto changesARegister = [](int op, uint32_t p) {
        Prepare(op);
        tc.CpuState.a = 0x81;
        tc.CpuState.x = 0x42;
        tc.CpuState.y = 0x24;
        tc.CpuState.p = p;
        const uint32_t before[5] = {tc.CpuState.a, tc.CpuState.x, tc.CpuState.y, tc.CpuState.p, tc.CpuState.s};
        RunOneInstruction(tc);
        const uint32_t after[5] = {tc.CpuState.a, tc.CpuState.x, tc.CpuState.y, tc.CpuState.p, tc.CpuState.s};
        return std::memcmp(before, after, sizeof before) != 0;
    };
    constexpr uint32_t Clear = FlagR, Set = 0xFF & ~FlagB;
    for (const auto& [op, t] : Documented) {
        if (t.length != 1 || t.cycles != 2 || op == 0xEA) continue;
        EXPECT_TRUE(changesARegister(op, Clear) || changesARegister(op, Set)) << "opcode " << std::hex << op;
    }
    EXPECT_FALSE(changesARegister(0xEA, Clear) || changesARegister(0xEA, Set));
}

TEST(OpcodeTable, DocumentedLengthsAndCycles) {
    for (const auto& [op, t] : Documented) {
        Prepare(op);
        const int cycles = RunOneInstruction(tc);
        EXPECT_EQ(cycles, t.cycles) << "opcode " << std::hex << op;
        EXPECT_EQ(tc.CpuState.pc, 0x200u + t.length) << "opcode " << std::hex << op;
    }
}

TEST(OpcodeTable, ControlTransferCycles) {
    for (const auto& [op, cycles] : ControlCycles) {
        Prepare(op);
        EXPECT_EQ(RunOneInstruction(tc), cycles) << "opcode " << std::hex << op;
    }
}

TEST(OpcodeTable, BranchesNotTakenTakeTwoCycles) {
    for (int op : Branches) {
        Prepare(op);
        // Bit 5 of the opcode says whether the branch wants its flag set.
        const uint32_t flag = op < 0x40 ? FlagN : op < 0x80 ? FlagV : op < 0xC0 ? FlagC : FlagZ;
        tc.CpuState.p = (op & 0x20) ? 0 : flag;
        EXPECT_EQ(RunOneInstruction(tc), 2) << std::hex << op;
        EXPECT_EQ(tc.CpuState.pc, 0x202u) << std::hex << op;
    }
}

TEST(OpcodeTable, UndefinedOpcodesAreOneByteTwoCycleNoOps) {
    EXPECT_EQ(std::size(Undefined), 105u);
    for (int op : Undefined) {
        Prepare(op);
        tc.CpuState.a = 0x11;
        tc.CpuState.x = 0x22;
        tc.CpuState.y = 0x33;
        tc.CpuState.p = 0xC3;
        const uint8_t before[4] = {tc.LowMemory[0x10], tc.LowMemory[0x11], tc.LowMemory[0x1F0], tc.LowMemory[0x0]};
        EXPECT_EQ(RunOneInstruction(tc), 2) << std::hex << op;
        EXPECT_EQ(tc.CpuState.pc, 0x201u) << std::hex << op;
        EXPECT_EQ(tc.CpuState.a, 0x11u);
        EXPECT_EQ(tc.CpuState.x, 0x22u);
        EXPECT_EQ(tc.CpuState.y, 0x33u);
        EXPECT_EQ(tc.CpuState.p, 0xC3u);
        EXPECT_EQ(tc.CpuState.s, 0x1F0u);
        const uint8_t after[4] = {tc.LowMemory[0x10], tc.LowMemory[0x11], tc.LowMemory[0x1F0], tc.LowMemory[0x0]};
        EXPECT_EQ(0, std::memcmp(before, after, 4)) << std::hex << op;
    }
}

TEST(OpcodeTable, TableCoversAllOpcodes) {
    // Documented + control + branches + undefined = 256, with no overlap.
    std::map<int, int> seen;
    for (const auto& [op, t] : Documented) ++seen[op];
    for (const auto& [op, c] : ControlCycles) ++seen[op];
    for (int op : Branches) ++seen[op];
    for (int op : Undefined) ++seen[op];
    EXPECT_EQ(seen.size(), 256u);
    for (const auto& [op, n] : seen) EXPECT_EQ(n, 1) << std::hex << op;
}
