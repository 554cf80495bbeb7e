// Instruction behaviour shown by small assembled cartridges: each runs to its
// idle loop and the bytes it stored from $0300 on are compared with a table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness.h"

namespace {

struct CartCase {
    const char* cart;
    std::vector<uint8_t> expected;  // bytes from $0300
    friend void PrintTo(const CartCase& c, std::ostream* os) { *os << c.cart; }
};

// Status bits: N $80, V $40, D $08, Z $02, C $01 (B and bit 5 stay clear: P
// starts at 0 and PHP pushes it as stored).
const CartCase Cases[] = {
    {"cpu_ram_mirror", {0x55, 0x55, 0x55}},
    {"cpu_pointer_page_wrap", {0xA5, 0x5A, 0x01}},
    {"cpu_adc_sbc",
     {
         0x80, 0xC0,  // $7F + $01: N V
         0x00, 0x03,  // $FF + $01: Z C
         0x03, 0x00,  // $01 + $01 + C
         0xA0, 0xC0,  // $50 + $50: N V
         0xFF, 0x80,  // $00 - $01: N, borrow
         0x7F, 0x41,  // $80 - $01: V C
         0xA0, 0xC0,  // $50 - $B0: N V, borrow
         0x02, 0x01,  // $05 - $02 - borrow: C
         0x0A, 0x08,  // D set: $09 + $01 is $0A
         0x0F, 0x09,  // D set: $10 - $01 is $0F
     }},
    {"cpu_compare_bit",
     {
         0x43,  // CMP equal: V kept, Z C
         0x80,  // CMP less: N
         0x01,  // CPX $80 vs $01: C
         0x03,  // CPX zp equal: Z C
         0x80,  // CPX less: N
         0x03,  // CPX zp equal
         0xC2,  // BIT $C0 with A 0: N V Z
         0x00,  // BIT $3F with A 1: nothing
         0xC0,  // BIT abs $FF with A $7F: N V
         0x7F,  // A unchanged by BIT
     }},
    {"cpu_shifts_incdec",
     {
         0x02, 0x01,  // ASL A $81: C
         0x00, 0x03,  // LSR A $01: Z C
         0x01, 0x01,  // ROL A $80 with C: C
         0x80, 0x81,  // ROR A $01 with C: N C
         0x80, 0x80,  // ROL A $40: N
         0x00, 0x02,  // INC zp $FF: Z
         0xFF, 0x80,  // DEC abs,X $00: N
         0x60, 0x01,  // ROR zp $C1: C
         0x02, 0x01,  // ASL abs $81: C
     }},
    {"cpu_brk", {0xC0, 0x02, 0x10, 0x14}},
    {"cpu_stack", {0x80, 0xFF, 0x42, 0x42, 0x00}},
    {"cpu_transfers", {0x80, 0x02, 0x02, 0x80, 0x00, 0x00, 0x80}},
};

class CpuCart : public testing::TestWithParam<CartCase> {};

TEST_P(CpuCart, StoresExpectedResults) {
    const CartCase& c = GetParam();
    test::LoadCart(c.cart);
    ASSERT_TRUE(test::RunUntilIdle()) << c.cart << " never reached its idle loop";
    for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(test::Result(static_cast<int>(i)), c.expected[i]) << c.cart << " result " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Carts, CpuCart, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<CartCase>& info) { return std::string(info.param.cart); });

TEST(CpuCartJsr, PushesAddressOfItsLastByteAndRtsAddsOne) {
    test::LoadCart("cpu_jsr_rts");
    ASSERT_TRUE(test::RunUntilIdle());
    const uint32_t pushed = test::Result(0) | (test::Result(1) << 8);
    const uint32_t callSite = test::Result(4) | (test::Result(5) << 8);
    EXPECT_EQ(pushed, callSite + 2);
    EXPECT_EQ(test::Result(2), 1) << "RTS did not return after the JSR";
    EXPECT_EQ(test::Result(3), 1) << "RTS did not continue at the pulled address + 1";
}

}  // namespace
