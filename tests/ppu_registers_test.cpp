// The picture unit's registers: the $2007 read latch, the PPU address map and
// palette, the line windows of the $2000/$2001/$2005/$2006 rules, $2002 and
// sprite memory with its DMA.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cartridge/cartridge.h"
#include "cpu/cpu.h"
#include "mappers/board.h"
#include "tests/harness.h"
#include "tests/test_console.h"
#include "video/ppu.h"

namespace {

// The tests drive the global console `tc`, which outlives each fixture object, so whatever a test
// pokes into it stays there until the next load or an explicit reset.
class PpuRegisters : public testing::Test {
protected:
    // With no pattern ROM in the image, PPU $0000-$1FFF is pattern RAM, which the address wrap
    // test writes to. Bit 0 of `flags6` selects the vertical arrangement, where $2000 and $2800
    // share a page.
    PpuRegisters() { Load({.prg16k = 2, .chr8k = 0, .mapper = 0, .flags6 = 1}); }
    ~PpuRegisters() override {
        // Tests set the mapper number and the cycle fields directly. Resetting them here also
        // covers a test that an assertion ended early.
        tc.MapperNumber = 0;
        tc.CpuState.cycles = 0;
        tc.CpuState.splitPoint = 0;
    }

    // Loads an image and puts the picture unit in vertical blank.
    void Load(const test::ImageSpec& layout) {
        // ASSERT_TRUE returns from Load alone, so after a failed load the lines below are skipped
        // but the caller carries on. It needs a function returning void, so it could not stand in
        // the constructor itself.
        ASSERT_TRUE(test::LoadImageBytes(test::MakeImage(layout)));
        tc.PpuState.scanline = 240;
        tc.PpuState.renderLine = 0;
        tc.CpuState.cycles = 0;
        tc.CpuState.splitPoint = 0;
    }
    // The console functions take the value before the address; this wrapper turns the order round.
    // Direct calls to VramWrite and BusWrite in the tests keep value first.
    static void Write(uint32_t address, uint8_t value) { PpuRegisterWrite(tc, value, address); }
    static uint8_t Read(uint32_t address) { return PpuRegisterRead(tc, address); }
    // The high byte goes first, which holds only while the address toggle is 0: after a lone $2006
    // write the two bytes would change places. In vertical blank the pair also starts a split and
    // clears the scroll.
    static void SetAddress(uint16_t address) {
        Write(0x2006, static_cast<uint8_t>(address >> 8));
        Write(0x2006, static_cast<uint8_t>(address));
    }
    // Looks at the stored byte directly, so neither the read latch nor the PPU address changes.
    static uint8_t Palette(int entry) { return tc.PpuState.videoMemory[0x3F00 + entry]; }
};

TEST_F(PpuRegisters, DataReadsComeOneAccessLate) {
    VramWrite(tc, 0x77, 0x2101);
    SetAddress(0x2100);
    Write(0x2007, 0x5A);  // the write loads the read latch
    SetAddress(0x2100);
    EXPECT_EQ(Read(0x2007), 0x5A);
    EXPECT_EQ(Read(0x2007), 0x5A);  // loaded from $2100 by the previous read
    EXPECT_EQ(Read(0x2007), 0x77);  // loaded from $2101
    // Each read returns the latch, then loads it from the current address and steps on. Three
    // steps of 1 from $2100 give $2103, although the byte at $2102 has only reached the latch.
    EXPECT_EQ(tc.PpuState.ppuAddress, 0x2103);
}

// On the console itself palette bytes come back at once. Here the first read returns the old
// latch, 0x99, and only the second returns the 0x21 stored at $3F05.
TEST_F(PpuRegisters, PaletteReadsGoThroughTheLatchToo) {
    tc.PpuState.readBuffer = 0x99;
    tc.PpuState.videoMemory[0x3F05] = 0x21;
    SetAddress(0x3F05);
    EXPECT_EQ(Read(0x2007), 0x99);
    EXPECT_EQ(Read(0x2007), 0x21);
}

// Bit 2 of $2000 makes each access step 32 bytes, one name-table row: $2000, then $2020, leaving
// $2040.
TEST_F(PpuRegisters, DataStepIs32WithControlBit2) {
    SetAddress(0x2000);
    Write(0x2000, 0x04);
    Write(0x2007, 0x11);
    Write(0x2007, 0x22);
    EXPECT_EQ(tc.PpuState.ppuAddress, 0x2040);
    EXPECT_EQ(VramRead(tc, 0x2000), 0x11);
    EXPECT_EQ(VramRead(tc, 0x2020), 0x22);
}

TEST_F(PpuRegisters, AddressPastTheTopWrapsToPatternMemory) {
    SetAddress(0x3FFF);
    Write(0x2007, 0x00);  // $3FFF: ignored
    // A dropped write still steps the address. The counter keeps all 16 bits, and only the memory
    // access folds them to 14: 0x4000 & 0x3FFF is 0, and so is 0xC000 & 0x3FFF.
    EXPECT_EQ(tc.PpuState.ppuAddress, 0x4000);
    Write(0x2007, 0xAB);  // $4000 is PPU $0000
    EXPECT_EQ(VramRead(tc, 0x0000), 0xAB);
    EXPECT_EQ(VramRead(tc, 0x4000), 0xAB);
    EXPECT_EQ(VramRead(tc, 0xC000), 0xAB);
    // The 16-bit address itself wraps too.
    tc.PpuState.ppuAddress = 0xFFFF;
    Write(0x2007, 0xCD);  // $FFFF is PPU $3FFF
    EXPECT_EQ(tc.PpuState.ppuAddress, 0x0000);
}

TEST_F(PpuRegisters, PaletteWritesShareTheBackdropAndKeepSixBits) {
    struct Case {
        uint16_t address;
        uint8_t value;
    };
    // The backdrop comes first on purpose of the check: if $3F04 or $3F1C were taken after it,
    // 0x11 or 0x12 would replace 0x2D in the bytes read below. In the reverse order the backdrop
    // would cover such a mistake.
    const Case writes[] = {
        {0x3F00, 0x2D},  // backdrop: all eight entry-0 bytes
        {0x3F04, 0x11},  // ignored
        {0x3F1C, 0x12},  // ignored
        {0x3F01, 0xFF},  // stored as $3F
        {0x3F15, 0x16},  // sprite palette byte
    };
    for (const Case& w : writes) VramWrite(tc, w.value, w.address);
    for (int e = 0; e < 32; e += 4) EXPECT_EQ(Palette(e), 0x2D) << "entry " << e;
    EXPECT_EQ(Palette(0x01), 0x3F);
    EXPECT_EQ(Palette(0x15), 0x16);
    EXPECT_EQ(Palette(0x05), 0x00) << "no mirroring of ordinary entries";

    VramWrite(tc, 0x30, 0x3F10);  // $3F10 sets the backdrop as well
    for (int e = 0; e < 32; e += 4) EXPECT_EQ(Palette(e), 0x30) << "entry " << e;
}

// On the console $3000-$3EFF repeats the name tables and $3F20 the palette. Here writes to these
// addresses are dropped, and no mirrored byte changes either.
TEST_F(PpuRegisters, UpperAddressSpaceIsNotMirrored) {
    VramWrite(tc, 0x44, 0x3000);
    VramWrite(tc, 0x55, 0x3F20);
    VramWrite(tc, 0x66, 0x3EFF);
    EXPECT_EQ(tc.PpuState.videoMemory[0x3000], 0);
    EXPECT_EQ(tc.PpuState.videoMemory[0x3F20], 0);
    EXPECT_EQ(tc.PpuState.videoMemory[0x3F00], 0) << "$3F20 is not a palette mirror";
    EXPECT_EQ(VramRead(tc, 0x2000), 0) << "$3000 is not a name-table mirror";
    // Only writes are dropped: a byte put straight into this memory can still be read through
    // VramRead.
    tc.PpuState.videoMemory[0x3123] = 0x5C;
    EXPECT_EQ(VramRead(tc, 0x3123), 0x5C);
}

TEST_F(PpuRegisters, NameTablesGoThroughTheWindows) {
    // Vertical arrangement: $2800 shows the page of $2000.
    VramWrite(tc, 0x3C, 0x2805);
    EXPECT_EQ(VramRead(tc, 0x2005), 0x3C);
    EXPECT_EQ(tc.PpuState.videoMemory[0x2005], 0x3C);
    // $2C10 is in the fourth window, which shows the page of $2400, so the byte lands at offset
    // $10 of that page.
    VramWrite(tc, 0x4D, 0x2C10);
    EXPECT_EQ(tc.PpuState.videoMemory[0x2410], 0x4D);
}

struct PatternCase {
    int chr8k;
    int mapper;           // loaded with
    int mapperAfterLoad;  // MapperNumber while writing
    bool writable;
};

// PpuRegisters already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class PatternWrites : public PpuRegisters, public testing::WithParamInterface<PatternCase> {};

TEST_P(PatternWrites, ReachPatternMemoryOnlyWhereItIsRam) {
    const PatternCase& c = GetParam();
    // Replaces the image that the fixture's constructor loaded.
    Load({.prg16k = 2, .chr8k = c.chr8k, .mapper = c.mapper, .flags6 = 1});
    tc.MapperNumber = c.mapperAfterLoad;
    // The board has to be selected again after the number changes. In the last case the image is
    // loaded as mapper 0 and runs as mapper 20 from here.
    SelectBoard(tc, tc.MapperNumber);
    const uint8_t before = VramRead(tc, 0x1402);
    SetAddress(0x1402);
    // XOR with 0xA5 always gives a value different from the present byte, so a dropped write
    // cannot look like one that was taken, whatever the pattern memory holds.
    Write(0x2007, static_cast<uint8_t>(before ^ 0xA5));
    EXPECT_EQ(VramRead(tc, 0x1402), c.writable ? (before ^ 0xA5) : before);
}

INSTANTIATE_TEST_SUITE_P(Boards, PatternWrites,
                         testing::Values(PatternCase{0, 0, 0, true},     // pattern RAM
                                         PatternCase{1, 0, 0, false},    // pattern ROM
                                         PatternCase{1, 3, 3, false},    // pattern ROM, banked
                                         PatternCase{1, 77, 77, true},   // board with pattern RAM
                                         PatternCase{1, 0, 20, true}));  // disk system

TEST_F(PpuRegisters, StatusReadClearsVblankAndBothToggles) {
    tc.PpuState.status = 0xC0;
    tc.PpuState.scrollToggle = 1;
    tc.PpuState.addressToggle = 1;
    // The read returns the status as it was before clearing. Then 0xC0 loses bit 7 and becomes
    // 0x40, and the second read shows that bit 6 survives.
    EXPECT_EQ(Read(0x2002), 0xC0);
    EXPECT_EQ(tc.PpuState.status, 0x40);
    EXPECT_EQ(tc.PpuState.scrollToggle, 0);
    EXPECT_EQ(tc.PpuState.addressToggle, 0u);
    EXPECT_EQ(Read(0x2002), 0x40);
}

TEST_F(PpuRegisters, AddressWriteInVblankStartsASplitFromTheFirstLine) {
    tc.PpuState.hScroll = 0x12;
    tc.PpuState.vScroll = 0x34;
    Write(0x2000, 0x83);
    Write(0x2006, 0x24);
    EXPECT_EQ(tc.PpuState.splitLine, -1) << "already on the first write";
    EXPECT_EQ(tc.PpuState.hScroll, 0);
    EXPECT_EQ(tc.PpuState.vScroll, 0);
    // The first write also clears the two name-table bits: 0x83 becomes 0x80, with the NMI bit
    // kept.
    EXPECT_EQ(tc.PpuState.control1, 0x80);
    Write(0x2006, 0x00);
    EXPECT_EQ(tc.PpuState.ppuAddress, 0x2400);
    EXPECT_EQ(tc.PpuState.splitLine, -1);

    // A scroll pair written afterwards in vertical blank cancels the split.
    Write(0x2005, 0x08);
    Write(0x2005, 0x10);
    EXPECT_EQ(tc.PpuState.splitLine, 0);
    EXPECT_EQ(tc.PpuState.hScroll, 0x08);
    EXPECT_EQ(tc.PpuState.vScroll, 0x10);
}

// The console drops the top two bits of the high byte. Here 0xFF stays whole, and folding is left
// to the memory access.
TEST_F(PpuRegisters, AddressHighByteIsStoredWhole) {
    Write(0x2006, 0xFF);
    Write(0x2006, 0x21);
    EXPECT_EQ(tc.PpuState.ppuAddress, 0xFF21);
}

TEST_F(PpuRegisters, AddressWriteResetsTheScrollToggle) {
    Write(0x2005, 0x40);
    Write(0x2006, 0x20);
    Write(0x2005, 0x50);  // a first write again
    EXPECT_EQ(tc.PpuState.hScroll, 0x50);
    EXPECT_EQ(tc.PpuState.scrollToggle, 1);
}

// Without the reset, 0x21 would be taken as the low byte of $2321. With it, 0x21 and 0x40 form a
// fresh pair, $2140.
TEST_F(PpuRegisters, ScrollWriteResetsTheAddressToggle) {
    Write(0x2006, 0x23);
    Write(0x2005, 0x00);
    Write(0x2006, 0x21);  // the high byte again
    Write(0x2006, 0x40);
    EXPECT_EQ(tc.PpuState.ppuAddress, 0x2140);
}

struct LineCase {
    int32_t scanline;
    uint8_t control2;
    bool vScrollTaken;  // second $2005 write
    bool tableBitHeld;  // $2000 keeps the vertical name-table bit
};

class ScanlineRules : public PpuRegisters, public testing::WithParamInterface<LineCase> {};

// The horizontal scroll is taken on each tested line; the vertical scroll and bit 1 of $2000
// depend on the line and on rendering. The scroll toggle flips even when the second value is
// refused.
TEST_P(ScanlineRules, ScrollAndControlFollowTheLineWindows) {
    const LineCase& c = GetParam();
    tc.PpuState.control2 = c.control2;
    tc.PpuState.scanline = c.scanline;
    tc.PpuState.vScroll = 0x20;
    Write(0x2005, 0x33);
    Write(0x2005, 0x44);
    EXPECT_EQ(tc.PpuState.hScroll, 0x33);
    EXPECT_EQ(tc.PpuState.vScroll, c.vScrollTaken ? 0x44 : 0x20);
    EXPECT_EQ(tc.PpuState.scrollToggle, 0);
    tc.PpuState.control1 = 0x02;
    Write(0x2000, 0x01);
    // A held bit comes from the old control value and the rest from the write: old 0x02 with 0x01
    // written gives 0x03.
    EXPECT_EQ(tc.PpuState.control1, c.tableBitHeld ? 0x03 : 0x01);
    tc.PpuState.control1 = 0x00;
    Write(0x2000, 0xFE);
    // The opposite direction: the old bit is 0, so 0xFE is stored as 0xFC. Together the two writes
    // show that the bit is kept, not forced to 1 or 0.
    EXPECT_EQ(tc.PpuState.control1, c.tableBitHeld ? 0xFC : 0xFE);
}

INSTANTIATE_TEST_SUITE_P(Lines, ScanlineRules,
                         testing::Values(LineCase{100, 0x18, false, true},  // mid-picture, rendering on
                                         LineCase{100, 0x08, false, true},  // background alone counts
                                         LineCase{100, 0x10, false, true},  // sprites alone count
                                         LineCase{100, 0x00, true, false},  // rendering off
                                         LineCase{0, 0x18, true, false},
                                         LineCase{1, 0x18, true, true},
                                         LineCase{7, 0x18, true, true},
                                         LineCase{8, 0x18, false, true},
                                         LineCase{223, 0x18, false, true},
                                         LineCase{224, 0x18, true, true},
                                         LineCase{239, 0x18, true, true},
                                         LineCase{240, 0x18, true, false},
                                         LineCase{261, 0x18, true, false}));

TEST_F(PpuRegisters, ControlWriteMidPictureTakesBit0ButNotBit1) {
    tc.PpuState.scanline = 100;
    tc.PpuState.control2 = 0x18;
    tc.PpuState.control1 = 0x00;
    Write(0x2000, 0x03);
    EXPECT_EQ(tc.PpuState.control1, 0x01);
}

TEST_F(PpuRegisters, ScrollWritesClearTheSplitOnlyOutsideTheShownPicture) {
    const struct {
        int32_t scanline;
        int32_t splitAfter;
    } cases[] = {{0, 0}, {7, 0}, {8, 55}, {223, 55}, {224, 0}, {240, 0}};
    // The two writes per case bring the scroll toggle back to 0, so each case begins with a first
    // write.
    for (const auto& c : cases) {
        tc.PpuState.scanline = c.scanline;
        tc.PpuState.splitLine = 55;
        Write(0x2005, 0x01);
        EXPECT_EQ(tc.PpuState.splitLine, c.splitAfter) << "first write, line " << c.scanline;
        // The first write may have cleared the split, so 55 is put back to test the second write
        // by itself.
        tc.PpuState.splitLine = 55;
        Write(0x2005, 0x02);
        EXPECT_EQ(tc.PpuState.splitLine, c.splitAfter) << "second write, line " << c.scanline;
    }
}

TEST_F(PpuRegisters, MaskWriteRestartsASplitWhenRenderingComesOn) {
    const struct {
        int32_t scanline;
        uint8_t before, after;
        int32_t splitBefore, splitAfter;
    } cases[] = {
        {100, 0x00, 0x18, 50, 99},  // turned on mid-picture
        {100, 0x00, 0x08, -1, 99},
        {8, 0x00, 0x10, 50, 7},
        {223, 0x00, 0x18, 50, 222},
        {100, 0x00, 0x18, 0, 0},    // no split to restart
        {100, 0x08, 0x18, 50, 50},  // was already on
        {100, 0x00, 0x06, 50, 50},  // stays off
        {7, 0x00, 0x18, 50, 50},
        {224, 0x00, 0x18, 50, 50},
    };
    for (const auto& c : cases) {
        tc.PpuState.scanline = c.scanline;
        tc.PpuState.control2 = c.before;
        tc.PpuState.splitLine = c.splitBefore;
        Write(0x2001, c.after);
        EXPECT_EQ(tc.PpuState.splitLine, c.splitAfter) << "line " << c.scanline << " $2001 " << int(c.before)
                                                    << " -> " << int(c.after);
        EXPECT_EQ(tc.PpuState.control2, c.after);
    }
}

struct SplitCase {
    int32_t cycles;
    int32_t splitPoint;
    int mapper;
    int32_t splitLine;  // after a $2006 pair on line 100
};

class MidPictureSplit : public PpuRegisters, public testing::WithParamInterface<SplitCase> {};

TEST_P(MidPictureSplit, IsRecordedByTheSecondWriteOnly) {
    const SplitCase& c = GetParam();
    tc.MapperNumber = c.mapper;
    SelectBoard(tc, tc.MapperNumber);
    tc.PpuState.scanline = 100;
    tc.PpuState.renderLine = 100;
    // Rendering is on and the line is inside the picture; in vertical blank the first write would
    // already set the split.
    tc.PpuState.control2 = 0x18;
    tc.PpuState.splitLine = 0;
    tc.CpuState.cycles = c.cycles;
    tc.CpuState.splitPoint = c.splitPoint;
    Write(0x2006, 0x20);
    EXPECT_EQ(tc.PpuState.splitLine, 0);
    Write(0x2006, 0x40);
    EXPECT_EQ(tc.PpuState.splitLine, c.splitLine);
    EXPECT_EQ(tc.PpuState.ppuAddress, 0x2040);
}

INSTANTIATE_TEST_SUITE_P(Cycles, MidPictureSplit,
                         testing::Values(SplitCase{40, 0, 0, 99},   // early in the line
                                         SplitCase{70, 0, 0, 99},
                                         SplitCase{71, 0, 0, 100},  // past cycle 70
                                         SplitCase{80, 0, 0, 100},
                                         SplitCase{30, 45, 0, 100},  // inside a split run
                                         SplitCase{40, 0, 5, 98},    // mapper 5, whatever the cycle
                                         SplitCase{80, 0, 5, 98}));

TEST_F(PpuRegisters, AddressWritesOnUnshownLinesSplitFromTheFirstLine) {
    for (int32_t line : {0, 7, 232, 239}) {
        tc.PpuState.scanline = line;
        tc.PpuState.splitLine = 0;
        // A single write leaves the toggle at 1, so without this reset the next line's write would
        // be taken as a low byte.
        tc.PpuState.addressToggle = 0;
        Write(0x2006, 0x20);
        EXPECT_EQ(tc.PpuState.splitLine, -1) << "line " << line;
    }
    for (int32_t line : {8, 231}) {
        tc.PpuState.scanline = line;
        tc.PpuState.renderLine = line;
        tc.PpuState.splitLine = 0;
        tc.PpuState.addressToggle = 0;
        Write(0x2006, 0x20);
        Write(0x2006, 0x00);
        EXPECT_EQ(tc.PpuState.splitLine, line - 1) << "line " << line;
    }
}

TEST_F(PpuRegisters, SpriteDataStepsAndWrapsTheSpriteAddress) {
    Write(0x2003, 0x00);
    for (int i = 0; i < 256; ++i) Write(0x2004, static_cast<uint8_t>(i));
    Write(0x2004, 0xEE);  // the 257th write lands on byte 0 again
    EXPECT_EQ(tc.PpuState.spriteRam[0], 0xEE);
    EXPECT_EQ(tc.PpuState.spriteRam[1], 1);
    EXPECT_EQ(tc.PpuState.spriteRam[255], 255);
    // 256 writes bring the 8-bit address from 0 back to 0, and the extra one leaves it at 1.
    EXPECT_EQ(tc.PpuState.spriteAddress, 1);
}

struct DmaCase {
    uint8_t page;
    int window;       // -1: console RAM
    uint32_t offset;  // within RAM or the window's block
};

class SpriteDmaFrom : public PpuRegisters, public testing::WithParamInterface<DmaCase> {};

TEST_P(SpriteDmaFrom, CopiesAWholePageToEntryZero) {
    const DmaCase& c = GetParam();
    // Windows are 8 KB each, starting at $6000. Page $C3 is $C300, which is $0300 into window 3 at
    // $C000; page $1F is $1F00, which folds to $0700 in the 2 KB of RAM.
    uint8_t* source = c.window < 0 ? tc.LowMemory + c.offset : tc.PrgBankTable[c.window] + c.offset;
    // As 7 is odd, the 256 values of a page all differ, so a shifted or repeated byte shows up.
    for (int i = 0; i < 256; ++i) source[i] = static_cast<uint8_t>(i * 7 + c.page);
    // A nonzero sprite address shows that the copy still begins at entry 0 and leaves the address
    // as it was.
    Write(0x2003, 0x10);
    // $4014 is outside the picture unit's register range, so the write goes through the CPU bus.
    BusWrite(tc, c.page, 0x4014);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(tc.PpuState.spriteRam[i], static_cast<uint8_t>(i * 7 + c.page)) << "byte " << i;
    EXPECT_EQ(tc.PpuState.spriteAddress, 0x10);
}

INSTANTIATE_TEST_SUITE_P(Pages, SpriteDmaFrom,
                         testing::Values(DmaCase{0x02, -1, 0x0200},  // console RAM
                                         DmaCase{0x1F, -1, 0x0700},  // RAM mirror
                                         DmaCase{0x20, 0, 0x0000},   // registers: the $6000 window
                                         DmaCase{0x7F, 0, 0x1F00},   // program RAM
                                         DmaCase{0x80, 1, 0x0000},   // program ROM windows
                                         DmaCase{0xC3, 3, 0x0300},
                                         DmaCase{0xFF, 4, 0x1F00}));

}  // namespace
