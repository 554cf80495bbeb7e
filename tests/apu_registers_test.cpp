// What CPU writes to the sound registers store and mark, and what a read of
// $4015 returns.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "sound/apu.h"
#include "tests/test_console.h"

namespace {

class ApuRegistersTest : public testing::Test {
protected:
    // Zeroed registers before each test, so counts and flags start from a known state.
    void SetUp() override { tc.ApuRegisters = ApuRegistersRecord{}; }
};

// An empty flag stands for a register whose write is stored but marks nothing.
struct StoreCase {
    uint32_t address;
    uint8_t ApuRegistersRecord::*field;
    std::optional<ApuWrittenFlag> flag;
};

// Registers that are simply stored. $4011, which collects samples, and $4017, which sets the frame
// interrupt, behave differently and have tests of their own.
const StoreCase StoreCases[] = {
    {0x4000, &ApuRegistersRecord::SQR1CNTL1, WrittenSqr1Cntl1},
    {0x4001, &ApuRegistersRecord::SQR1CNTL2, std::nullopt},
    {0x4002, &ApuRegistersRecord::SQR1FRQ1, WrittenSqr1Frq1},
    {0x4003, &ApuRegistersRecord::SQR1FRQ2, WrittenSqr1Frq2},
    {0x4004, &ApuRegistersRecord::SQR2CNTL1, WrittenSqr2Cntl1},
    {0x4005, &ApuRegistersRecord::SQR2CNTL2, std::nullopt},
    {0x4006, &ApuRegistersRecord::SQR2FRQ1, WrittenSqr2Frq1},
    {0x4007, &ApuRegistersRecord::SQR2FRQ2, WrittenSqr2Frq2},
    {0x4008, &ApuRegistersRecord::TRICNTL1, WrittenTriCntl1},
    {0x400A, &ApuRegistersRecord::TRIFRQ1, WrittenTriFrq1},
    {0x400B, &ApuRegistersRecord::TRIFRQ2, WrittenTriFrq2},
    {0x400C, &ApuRegistersRecord::RNDCNTL1, WrittenRndCntl1},
    {0x400E, &ApuRegistersRecord::RNDFRQ1, WrittenRndFrq1},
    {0x400F, &ApuRegistersRecord::RNDFRQ2, WrittenRndFrq2},
    {0x4010, &ApuRegistersRecord::DMCCNTL, std::nullopt},
    {0x4012, &ApuRegistersRecord::DMCADDR, std::nullopt},
    {0x4013, &ApuRegistersRecord::DMCLEN, std::nullopt},
    {0x4015, &ApuRegistersRecord::channelEnable, WrittenChannelEnable},
};

// Goes through the table with one value, 0xA5, checking the stored byte, all the written flags and
// some state that must not move.
TEST_F(ApuRegistersTest, EachWriteStoresItsFieldAndOnlyItsOwnFlag) {
    for (const StoreCase& c : StoreCases) {
        // Cleared for each case, so a flag left by an earlier address cannot pass for this one's.
        tc.ApuRegisters = ApuRegistersRecord{};
        ApuWrite(tc, 0xA5, c.address);
        EXPECT_EQ(tc.ApuRegisters.*c.field, 0xA5) << std::hex << c.address;
        // Each flag is compared, not just the expected one. For a case with an empty flag the
        // expected value is false throughout, so a stray mark fails too.
        for (int f = 0; f < WrittenFlagCount; ++f)
            EXPECT_EQ(tc.ApuRegisters.written[f], c.flag && *c.flag == f) << std::hex << c.address << " flag " << f;
        // Nothing else moves: the $4011 and frame-interrupt state stay put.
        EXPECT_EQ(tc.ApuRegisters.pcmCount, 0);
        EXPECT_EQ(tc.ApuRegisters.pcmWritesThisFrame, 0);
        EXPECT_EQ(tc.ApuRegisters.channelStatus, 0);
    }
}

// The written flag says only that a write took place, not how many. Of the two values sent to
// $4003, the later 0xF8 must be the one left for the sound code.
TEST_F(ApuRegistersTest, RepeatedWritesInOneFrameKeepTheLastValue) {
    ApuWrite(tc, 0x08, 0x4003);
    ApuWrite(tc, 0xF8, 0x4003);
    EXPECT_EQ(tc.ApuRegisters.SQR1FRQ2, 0xF8);
    EXPECT_TRUE(tc.ApuRegisters.written[WrittenSqr1Frq2]);
}

TEST_F(ApuRegistersTest, UnusedRegistersChangeNothing) {
    static ApuRegistersRecord before;
    // A nonzero fill makes both a cleared field and a stored 0xFF show up when the whole record is
    // compared byte by byte.
    std::memset(&tc.ApuRegisters, 0x33, sizeof tc.ApuRegisters);
    std::memcpy(&before, &tc.ApuRegisters, sizeof before);
    for (uint32_t address : {0x4009u, 0x400Du}) {
        ApuWrite(tc, 0xFF, address);
        EXPECT_EQ(std::memcmp(&before, &tc.ApuRegisters, sizeof before), 0) << std::hex << address;
    }
}

// Bit 7 is dropped from each sample: 0x80 is kept as 0x00 and 0xFF as 0x7F, while 0x41 passes
// unchanged. Both counters reach 5, one for each write.
TEST_F(ApuRegistersTest, PcmWritesCollectLowSevenBitsInOrder) {
    for (uint8_t v : {0x00, 0x7F, 0x80, 0xFF, 0x41}) ApuWrite(tc, v, 0x4011);
    EXPECT_EQ(tc.ApuRegisters.pcmCount, 5);
    EXPECT_EQ(tc.ApuRegisters.pcmWritesThisFrame, 5);
    const uint8_t expected[] = {0x00, 0x7F, 0x00, 0x7F, 0x41};
    EXPECT_EQ(std::memcmp(tc.ApuRegisters.pcmBuffer, expected, sizeof expected), 0);
}

// Starts with a single free slot. The first write, 0x12, fills it; the next two find the buffer
// full and are not stored, yet the count of writes still reaches 3.
TEST_F(ApuRegistersTest, PcmBufferStopsAtItsCapacityButWritesStillCount) {
    tc.ApuRegisters.pcmCount = PcmBufferSize - 1;
    ApuWrite(tc, 0x12, 0x4011);
    ApuWrite(tc, 0x34, 0x4011);
    ApuWrite(tc, 0x56, 0x4011);
    EXPECT_EQ(tc.ApuRegisters.pcmCount, PcmBufferSize);
    EXPECT_EQ(tc.ApuRegisters.pcmBuffer[PcmBufferSize - 1], 0x12);
    EXPECT_EQ(tc.ApuRegisters.pcmWritesThisFrame, 3);
}

// The two inputs to a $4015 read and the byte it must return.
struct StatusCase {
    uint8_t channelStatus;
    uint8_t frameIrqFlag;
    uint8_t expected;
};

// The result is channelStatus without its bit 6, joined with the frame flag: 0x81 and 0x40 give
// 0xC1, while 0xFF with no frame flag gives 0xBF.
TEST_F(ApuRegistersTest, StatusReadIsFrameFlagBitSixOverChannelStatus) {
    const StatusCase cases[] = {
        {0x00, 0x00, 0x00}, {0x0F, 0x00, 0x0F}, {0x8F, 0x00, 0x8F},
        {0x40, 0x00, 0x00},  // bit 6 of channelStatus never shows
        {0xFF, 0x00, 0xBF}, {0x00, 0x40, 0x40}, {0x81, 0x40, 0xC1},
    };
    for (const StatusCase& c : cases) {
        tc.ApuRegisters.channelStatus = c.channelStatus;
        tc.ApuRegisters.frameIrqFlag = c.frameIrqFlag;
        EXPECT_EQ(ApuStatusRead(tc), c.expected) << std::hex << int(c.channelStatus) << " " << int(c.frameIrqFlag);
        // Reading acknowledges nothing.
        EXPECT_EQ(tc.ApuRegisters.channelStatus, c.channelStatus);
        // A second read in the same frame would therefore still see the interrupt flag.
        EXPECT_EQ(tc.ApuRegisters.frameIrqFlag, c.frameIrqFlag);
    }
}

// The interrupt is enabled only when bits 6 and 7 of the value are both clear. The lower bits play
// no part: 0x3F enables it, but 0x7F, with bit 6 set, does not.
TEST_F(ApuRegistersTest, FrameCounterWriteSetsEnableAndClearsFlag) {
    const struct {
        uint8_t value;
        uint8_t enabled;
    } cases[] = {{0x00, 1}, {0x40, 0}, {0x80, 0}, {0xC0, 0}, {0x3F, 1}, {0x7F, 0}};
    for (const auto& c : cases) {
        // Trying both earlier settings shows that the result comes from the write and is not left
        // over.
        for (uint8_t before : {0, 1}) {
            tc.ApuRegisters.frameIrqEnabled = before;
            // Set before each write, so the checks below prove that the write clears it, even when
            // the value enables the interrupt.
            tc.ApuRegisters.frameIrqFlag = 0x40;
            ApuWrite(tc, c.value, 0x4017);
            EXPECT_EQ(tc.ApuRegisters.frameIrqEnabled, c.enabled) << std::hex << int(c.value);
            EXPECT_EQ(tc.ApuRegisters.frameIrqFlag, 0) << std::hex << int(c.value);
            // Checks the same clearing as the CPU sees it, through a $4015 read.
            EXPECT_EQ(ApuStatusRead(tc) & 0x40, 0);
        }
    }
}

}  // namespace
