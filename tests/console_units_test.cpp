// The units' life cycle: every unit with a state section is in the state,
// a state loaded into a fresh console leaves every unit's records as the
// saving console had them, and the reset button clears what it must and
// nothing more.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "cartridge/cartridge.h"
#include "console/console.h"
#include "console/machine.h"
#include "console/units.h"
#include "tests/harness.h"

namespace {

// Rows are matched by address, so a section counts as a unit only when both tables point at the
// same record. The first loop goes from the units to the state and the second goes back, since
// neither alone would notice an entry that only the other table holds.
TEST(UnitTable, EveryUnitWithAStateSectionIsInTheStateOnce) {
    for (const UnitRecord* unit : Units) {
        int found = 0;
        for (const UnitRecord* section : StateSections) found += section == unit;
        EXPECT_EQ(found, unit->state ? 1 : 0) << unit->name;
    }
    for (const UnitRecord* section : StateSections) {
        EXPECT_NE(section->state, nullptr) << section->name;
        int listed = 0;
        for (const UnitRecord* unit : Units) listed += section == unit;
        EXPECT_EQ(listed, 1) << section->name << " is in the state but not among the units";
    }
}

// Where a window points, as the block it shows and the offset there, so that
// two consoles' windows compare.
std::string Place(const Console& c, const uint8_t* window) {
    if (!window) return "none";
    // The range is half open: a window exactly at start + size is outside the block. The null test
    // on start keeps a block the image does not have from matching.
    const auto in = [window](const uint8_t* start, size_t size) {
        return start && window >= start && window < start + size;
    };
    // The host addresses differ between consoles but the offset does not: a window 0x200 bytes
    // into low memory gives "low+512" in both.
    if (in(c.LowMemory, sizeof c.LowMemory)) return "low+" + std::to_string(window - c.LowMemory);
    if (in(c.CartridgeImage.prgRom, PrgBlockBytes(c)))
        return "prg+" + std::to_string(window - c.CartridgeImage.prgRom);
    if (in(c.CartridgeImage.chrBlock, ChrBlockBytes(c)))
        return "chr+" + std::to_string(window - c.CartridgeImage.chrBlock);
    const auto* registers = reinterpret_cast<const uint8_t*>(&c.MapperState);
    if (in(registers, sizeof c.MapperState)) return "board+" + std::to_string(window - registers);
    // This answer has no offset, so a block that windows may point into needs a branch above
    // before two places inside it can be told apart.
    return "elsewhere";
}

// Records without padding compare as bytes; the others field by field.
template <class Record>
bool SameBytes(const Record& a, const Record& b) {
    // Padding bytes have no set value and could make equal records differ under memcmp. The
    // assertion turns a record that gains padding into a compile error here; such a record needs a
    // field by field comparison instead.
    static_assert(std::has_unique_object_representations_v<Record>);
    return std::memcmp(&a, &b, sizeof(Record)) == 0;
}

#define EXPECT_SAME(a, b, field) EXPECT_EQ((a).field, (b).field) << #field

// The fields are named one by one, so one added to CpuStateRecord is not compared until it gets a
// line here.
void ExpectSameCpu(const CpuStateRecord& a, const CpuStateRecord& b) {
    EXPECT_SAME(a, b, budget); EXPECT_SAME(a, b, pc); EXPECT_SAME(a, b, p); EXPECT_SAME(a, b, a);
    EXPECT_SAME(a, b, x); EXPECT_SAME(a, b, y); EXPECT_SAME(a, b, s); EXPECT_SAME(a, b, cycles);
    EXPECT_SAME(a, b, operand); EXPECT_SAME(a, b, pendingIrq); EXPECT_SAME(a, b, splitPoint);
}

// videoMemory and spriteRam are left out because they are pointers into each console's own
// buffers; ExpectSameMachine compares the bytes behind them.
void ExpectSamePicture(const PpuStateRecord& a, const PpuStateRecord& b) {
    EXPECT_SAME(a, b, control1); EXPECT_SAME(a, b, control2); EXPECT_SAME(a, b, status);
    EXPECT_SAME(a, b, spriteAddress); EXPECT_SAME(a, b, hScroll); EXPECT_SAME(a, b, vScroll);
    EXPECT_SAME(a, b, scrollToggle); EXPECT_SAME(a, b, addressToggle); EXPECT_SAME(a, b, ppuAddress);
    EXPECT_SAME(a, b, readBuffer); EXPECT_SAME(a, b, splitLine); EXPECT_SAME(a, b, scanline);
    EXPECT_SAME(a, b, renderLine);
}

void ExpectSameSound(const Console& a, const Console& b) {
    const ApuRegistersRecord &ra = a.ApuRegisters, &rb = b.ApuRegisters;
    // Pointers to members let one loop read the same register from both records. A failure prints
    // the index in this list, so "register 14" is DMCCNTL, counting from zero.
    const uint8_t ApuRegistersRecord::*const registers[] = {
        &ApuRegistersRecord::SQR1CNTL1, &ApuRegistersRecord::SQR1CNTL2, &ApuRegistersRecord::SQR1FRQ1,
        &ApuRegistersRecord::SQR1FRQ2,  &ApuRegistersRecord::SQR2CNTL1, &ApuRegistersRecord::SQR2CNTL2,
        &ApuRegistersRecord::SQR2FRQ1,  &ApuRegistersRecord::SQR2FRQ2,  &ApuRegistersRecord::TRICNTL1,
        &ApuRegistersRecord::TRIFRQ1,   &ApuRegistersRecord::TRIFRQ2,   &ApuRegistersRecord::RNDCNTL1,
        &ApuRegistersRecord::RNDFRQ1,   &ApuRegistersRecord::RNDFRQ2,   &ApuRegistersRecord::DMCCNTL,
        &ApuRegistersRecord::DMCADDR,   &ApuRegistersRecord::DMCLEN,    &ApuRegistersRecord::channelEnable,
        &ApuRegistersRecord::channelStatus, &ApuRegistersRecord::frameIrqEnabled, &ApuRegistersRecord::frameIrqFlag,
    };
    for (size_t i = 0; i < std::size(registers); ++i) EXPECT_EQ(ra.*registers[i], rb.*registers[i]) << "register " << i;
    for (int i = 0; i < WrittenFlagCount; ++i) EXPECT_EQ(ra.written[i], rb.written[i]) << "written " << i;
    EXPECT_EQ(std::memcmp(ra.pcmBuffer, rb.pcmBuffer, sizeof ra.pcmBuffer), 0);
    EXPECT_SAME(ra, rb, pcmCount); EXPECT_SAME(ra, rb, pcmWritesThisFrame);
    for (int i = 0; i < 4; ++i) {
        // EXPECT_SAME prints the text "ChannelState[i].level" with the letter i in it, so the
        // trace supplies the number.
        SCOPED_TRACE("channel " + std::to_string(i));
        EXPECT_SAME(a, b, ChannelState[i].level); EXPECT_SAME(a, b, ChannelState[i].lengthCounter);
        EXPECT_SAME(a, b, ChannelState[i].active); EXPECT_SAME(a, b, ChannelState[i].lastDuty);
    }
    EXPECT_SAME(a, b, SoundFrameState.dmcPlaying); EXPECT_SAME(a, b, SoundFrameState.frameCount);
}

// The board registers are one block of numbers; their padding is stored too.
bool SameBoardRegisters(MapperStateRecord a, MapperStateRecord b) {
    // The parameters are copies, so blanking the pointers leaves both consoles alone. The
    // addresses belong to one console each and would fail the memcmp; ExpectSameMachine compares
    // them through Place.
    for (int i = 0; i < 4; ++i) a.mmc5.bgBanks[i] = b.mmc5.bgBanks[i] = nullptr;
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every record a state restores, compared between two consoles.
void ExpectSameMachine(const Console& a, const Console& b) {
    ExpectSameCpu(a.CpuState, b.CpuState);
    EXPECT_EQ(std::memcmp(a.LowMemory, b.LowMemory, LowMemorySize), 0) << "low memory";
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Place(a, a.PrgBankTable[i]), Place(b, b.PrgBankTable[i])) << "prg " << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Place(a, a.ChrBankTable[i]), Place(b, b.ChrBankTable[i])) << "chr " << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Place(a, a.NameTableWindows[i]), Place(b, b.NameTableWindows[i])) << "name table " << i;
    ExpectSamePicture(a.PpuState, b.PpuState);
    // videoMemory is a pointer, so sizeof would give the pointer's size; the lengths here and for
    // sprite memory are written out and must match the fills in Scribble.
    EXPECT_EQ(std::memcmp(a.PpuState.videoMemory, b.PpuState.videoMemory, 0x4000), 0) << "video memory";
    EXPECT_EQ(std::memcmp(a.PpuState.spriteRam, b.PpuState.spriteRam, 256), 0) << "sprite memory";
    EXPECT_EQ(a.spriteZeroOnLine, b.spriteZeroOnLine);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Place(a, a.MapperState.mmc5.bgBanks[i]), Place(b, b.MapperState.mmc5.bgBanks[i])) << "page " << i;
    EXPECT_TRUE(SameBoardRegisters(a.MapperState, b.MapperState)) << "board registers";
    EXPECT_EQ(a.CurrentBoard, b.CurrentBoard);
    EXPECT_TRUE(SameBytes(a.LineCarry, b.LineCarry)) << "frame carries";
    EXPECT_TRUE(SameBytes(a.ControllerPort, b.ControllerPort)) << "controller port";
    ExpectSameSound(a, b);
    EXPECT_EQ(a.DiskState.diskPosition, b.DiskState.diskPosition);
    EXPECT_EQ(a.DiskState.diskIrqEnabled, b.DiskState.diskIrqEnabled);
    EXPECT_EQ(a.DiskState.diskLineCount, b.DiskState.diskLineCount);
    EXPECT_EQ(a.DiskState.diskLineCarry, b.DiskState.diskLineCarry);
    for (int v = 0; v < MaxLibraryVoices; ++v) {
        const auto &va = a.Mixer.voices[v], &vb = b.Mixer.voices[v];
        EXPECT_EQ(va.allocated, vb.allocated) << "voice " << v;
        EXPECT_EQ(va.playing, vb.playing) << "voice " << v;
        EXPECT_EQ(va.level, vb.level) << "voice " << v;
        EXPECT_EQ(va.now.position, vb.now.position) << "voice " << v;
        EXPECT_EQ(va.now.gain, vb.now.gain) << "voice " << v;
    }
    EXPECT_EQ(a.Mixer.tailCount, b.Mixer.tailCount);
    EXPECT_EQ(a.Mixer.frameRemainder, b.Mixer.frameRemainder);
}

template <class Record>
void Fill(Record& r) {
    // The fill overwrites pointers and bools as well, so a caller has to save or reset such
    // members itself. The cast to void* keeps compilers from warning about memset on a class type.
    std::memset(static_cast<void*>(&r), 0x5A, sizeof r);
}

// Bools cannot hold the pattern: they take the opposite of the saving
// console's, so that one a section leaves out shows all the same.
void Scribble(Console& c, const Console& saved) {
    Fill(c.CpuState);
    std::memset(c.LowMemory, 0x5A, LowMemorySize);
    PpuStateRecord& p = c.PpuState;
    // The two buffer pointers are put back after the fill: with the pattern in them, the memsets
    // below would write through wild addresses.
    uint8_t* const video = p.videoMemory;
    uint8_t* const sprites = p.spriteRam;
    Fill(p);
    p.videoMemory = video;
    p.spriteRam = sprites;
    std::memset(video, 0x5A, 0x4000);
    std::memset(sprites, 0x5A, 256);
    uint8_t* banks[4];
    std::memcpy(banks, c.MapperState.mmc5.bgBanks, sizeof banks);
    Fill(c.MapperState);
    std::memcpy(c.MapperState.mmc5.bgBanks, banks, sizeof banks);
    Fill(c.LineCarry);
    Fill(c.ControllerPort);
    Fill(c.ApuRegisters);
    for (ChannelStateRecord& ch : c.ChannelState) Fill(ch);
    Fill(c.SoundFrameState);
    // These lines have to follow the fills, which cover the same members. A flag that is true in
    // the saving console becomes false here, so only a load that restores it makes the two agree
    // again.
    for (int i = 0; i < WrittenFlagCount; ++i) c.ApuRegisters.written[i] = !saved.ApuRegisters.written[i];
    for (int i = 0; i < 4; ++i) c.ChannelState[i].active = !saved.ChannelState[i].active;
    c.SoundFrameState.dmcPlaying = !saved.SoundFrameState.dmcPlaying;
    c.spriteZeroOnLine = !saved.spriteZeroOnLine;
    // The disk record is not filled whole; the four fields set here are the ones ExpectSameMachine
    // compares.
    c.DiskState.diskPosition = 0x5A5A;
    c.DiskState.diskIrqEnabled = c.DiskState.diskLineCount = c.DiskState.diskLineCarry = 0x5A5A;
}

class UnitStates : public testing::TestWithParam<const char*> {};

TEST_P(UnitStates, AStateLoadedIntoAFreshConsoleLeavesEveryRecordAsSaved) {
    test::TempDir dir;
    const std::string image = (dir / "game.nes").string();
    // The run works on a copy, so whatever a console writes beside its image stays in the
    // temporary directory.
    std::filesystem::copy_file(test::CartPath(GetParam()), image);
    const ConsolePtr a = MakeConsole(), b = MakeConsole();
    ASSERT_TRUE(LoadImageFile(*a, image));
    for (int f = 0; f < 90; ++f) {
        // The casts wrap the products into one byte: at frame 7, 7 * 37 = 259 becomes 3. Both pads
        // thus keep changing through the 90 frames.
        SetConsoleButtons(*a, static_cast<uint8_t>(f * 37), static_cast<uint8_t>(f * 11));
        RunConsoleFrame(*a);
    }
    std::vector<uint8_t> state(ConsoleStateSize(*a));
    ASSERT_TRUE(SaveConsoleState(*a, state.data(), state.size(), 7));

    // Everything a state restores is scribbled over first, so that a field
    // a section leaves out shows.
    ASSERT_TRUE(LoadImageFile(*b, image));
    RunConsoleFrames(*b, 3);
    Scribble(*b, *a);
    const char* why = nullptr;
    ASSERT_TRUE(LoadConsoleState(*b, state.data(), state.size(), 7, &why)) << why;
    // Compared before either console runs again, so a difference here comes from the load and not
    // from emulation.
    ExpectSameMachine(*a, *b);

    // And both run on alike, given the same buttons.
    SetConsoleButtons(*a, 0x81, 0x42);
    SetConsoleButtons(*b, 0x81, 0x42);
    // State that no comparison above covers would make the runs drift apart, which the second
    // comparison then has a chance to show.
    for (int f = 0; f < 30; ++f) {
        RunConsoleFrame(*a);
        RunConsoleFrame(*b);
    }
    EXPECT_EQ(std::memcmp(ConsoleRam(*a), ConsoleRam(*b), 0x800), 0);
    ExpectSameMachine(*a, *b);
}

INSTANTIATE_TEST_SUITE_P(Carts, UnitStates,
                         testing::Values("program_probe", "save_battery", "mmc3_irq", "mmc5_irq_line", "namco_irq",
                                         "sunsoft_fme7_irq", "vrc_6_irq", "sound_start_stop", "picture_sprite"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// The reset button: PPUCTRL, PPUMASK and PPUSTATUS cleared, the scanline
// counter disarmed, the program counter from the reset vector, the sound
// halted; RAM and the other CPU registers kept.
TEST(UnitReset, ClearsWhatTheButtonClearsAndKeepsTheRest) {
    const ConsolePtr c = MakeConsole();
    ASSERT_TRUE(LoadImageFile(*c, test::CartPath("mmc3_irq")));
    RunConsoleFrames(*c, 20);
    Console& m = *c;
    m.PpuState.control1 = 0x90;
    m.PpuState.control2 = 0x1E;
    m.PpuState.status = 0x80;
    m.MapperState.lineIrqEnabled = 1;
    m.CpuState.a = 0x12, m.CpuState.x = 0x34, m.CpuState.y = 0x56, m.CpuState.s = 0x1C0, m.CpuState.p = 0x05;
    const std::vector<uint8_t> ram(m.LowMemory, m.LowMemory + 0x800);
    ResetConsole(m);
    EXPECT_EQ(m.PpuState.control1, 0);
    EXPECT_EQ(m.PpuState.control2, 0);
    EXPECT_EQ(m.PpuState.status, 0);
    EXPECT_EQ(m.MapperState.lineIrqEnabled, 0);
    // The vector is stored low byte first, and << binds tighter than |: bytes 0x34 and 0x80 give
    // 0x8034.
    EXPECT_EQ(m.CpuState.pc, static_cast<uint32_t>(PeekConsole(m, 0xFFFC) | PeekConsole(m, 0xFFFD) << 8));
    EXPECT_EQ(m.CpuState.a, 0x12u);
    EXPECT_EQ(m.CpuState.x, 0x34u);
    EXPECT_EQ(m.CpuState.y, 0x56u);
    EXPECT_EQ(m.CpuState.s, 0x1C0u);
    EXPECT_EQ(m.CpuState.p, 0x05u);
    EXPECT_EQ(std::vector<uint8_t>(m.LowMemory, m.LowMemory + 0x800), ram);
    for (int v = 0; v < 5; ++v) {
        // SoundOutput holds handles, which index the mixer's voices. A negative one would index
        // out of bounds, so the assertion stops the test first.
        const VoiceHandle voice = m.SoundOutput.voices[v];
        ASSERT_GE(voice, 0);
        EXPECT_FALSE(m.Mixer.voices[voice].playing) << "voice " << v;
    }
}

// A console given another image starts as a fresh one would: nothing of the
// first image's run is left in any unit.
TEST(UnitClear, AnotherImageStartsAsInAFreshConsole) {
    const ConsolePtr used = MakeConsole(), fresh = MakeConsole();
    ASSERT_TRUE(LoadImageFile(*used, test::CartPath("mmc5_irq_line")));
    RunConsoleFrames(*used, 60);
    // There is no UnloadImage in between, so the load itself has to clear what the first image
    // left.
    ASSERT_TRUE(LoadImageFile(*used, test::CartPath("mmc3_irq")));
    ASSERT_TRUE(LoadImageFile(*fresh, test::CartPath("mmc3_irq")));
    // Checked once before any frame and once after 30, so that leftovers outside the compared
    // records can still show through the way the image runs.
    ExpectSameMachine(*used, *fresh);
    RunConsoleFrames(*used, 30);
    RunConsoleFrames(*fresh, 30);
    ExpectSameMachine(*used, *fresh);
}

}  // namespace
