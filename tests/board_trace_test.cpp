// The trace lines of board writes: the dispatcher's line for every write,
// then whatever line the board's handler adds of its own, for every board;
// and nothing at all while tracing is off.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "cpu/bus.h"
#include "cpu/machine.h"
#include "mappers/mapper.h"
#include "tests/board_fixture.h"
#include "tests/test_console.h"
#include "trace/trace.h"

namespace {

using namespace board;

// The dispatcher's bank tag, two upper-case hex digits, replaced by "TT".
std::string MaskTag(std::string trace) {
    // Lower-case digits are left out on purpose: a tag printed in lower case stays unmasked and
    // the comparison fails.
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    // Only the tag at the very start is masked, so "\n3F 8003: 5A to 8000\n" becomes "\nTT 8003:
    // 5A to 8000\n". Text of another shape, the empty log included, comes back unchanged and shows
    // up as it is in the failure message.
    if (trace.size() > 3 && trace[0] == '\n' && hex(trace[1]) && hex(trace[2])) trace[1] = trace[2] = 'T';
    return trace;
}

// Expects the tag already masked by MaskTag. With four-digit addresses the line is 21 characters,
// and even eight-digit ones make 29, so the buffer of 40 never cuts it short.
std::string DispatcherLine(uint32_t pc, uint8_t value, uint32_t address) {
    char line[40];
    std::snprintf(line, sizeof line, "\nTT %04X: %02X to %04X\n", pc, value, address);
    return line;
}

// One row of the table. The last two fields have defaults, so a row with nothing more to say ends
// at entryLines.
struct TraceCase {
    const char* name;
    int mapper;
    // Rows give the address first and the value second, the reverse of the order BusWrite takes
    // them in.
    Write write;
    int entryLines;                  // copies of "\nVV to AAAA\n" after the dispatcher's line
    // Compared verbatim, newlines included, as MaskTag touches nothing past the first tag.
    const char* extra = "";          // what the board appends after them
    // Registers the traced line depends on are set here: 0x34 to $5000 first makes the later 0x92
    // to $5800 log "IRQ 9234".
    std::vector<Write> before = {};  // untraced writes first
    friend void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.name; }
};

class BoardTrace : public testing::TestWithParam<TraceCase> {};

// Builds the expected text in the order it is logged: dispatcher's line, entry lines, extra. For
// 0x05 to $8000 on mapper 91 that is "\nTT 8003: 05 to 8000\n" and then "\n05 to 8000\n" twice.
TEST_P(BoardTrace, DispatcherLineThenTheBoardsOwn) {
    const TraceCase& c = GetParam();
    Load(c.mapper);
    Apply(c.before);
    std::string expected = DispatcherLine(0x8003, c.write.value, c.write.address);
    for (int i = 0; i < c.entryLines; ++i) expected += EntryLine(c.write.value, c.write.address);
    expected += c.extra;
    {
        const Tracing on;
        // No instruction is run, so the pc is put in place by hand; it must match the one given to
        // DispatcherLine above.
        tc.CpuState.pc = 0x8003;
        BusWrite(tc, c.write.value, c.write.address);
        // Read while the scope is still open, because the check after it needs the log to be empty
        // again once tracing ends.
        EXPECT_EQ(MaskTag(TraceText()), expected);
    }
    // The same write once more, so a line logged without regard to the trace switch would be
    // caught.
    BusWrite(tc, c.write.value, c.write.address);
    EXPECT_EQ(tc.TraceLog.traceLength, 0u) << "tracing is off";
}

// Rows are grouped by entryLines: 0, then 1, then the mix for mapper 91, then boards with text of
// their own. Names must be unique, since they become test names. In the two $5800 rows bit 7 of
// the value decides: 0x92 logs the counter, 0x12 does not, even after 0x92 has armed it.
const TraceCase TraceCases[] = {
    // Only the dispatcher's line.
    {"M0", 0, {0x8000, 0x5A}, 0},
    {"M0_ProgramRam", 0, {0x6000, 0x5A}, 0},
    {"M200", 200, {0x8000, 0x5A}, 0},
    {"Mmc1", 1, {0x8000, 0x01}, 0},
    {"Mmc1_Below8000", 1, {0x6000, 0x01}, 0},
    {"Unrom", 2, {0x8000, 0x01}, 0},
    {"Cnrom", 3, {0x8000, 0x01}, 0},
    {"Mmc3", 4, {0x8000, 0x01}, 0},
    {"Mmc3_IrqLatch", 4, {0xC000, 0x20}, 0},
    {"Ffe4", 6, {0x8000, 0x01}, 0},
    {"Aorom", 7, {0x8000, 0x01}, 0},
    {"Ffe3", 8, {0x8000, 0x01}, 0},
    {"Mmc2", 9, {0xA000, 0x05}, 0},
    {"Mmc4", 10, {0xA000, 0x05}, 0},
    {"ColorDreams", 11, {0x8000, 0x21}, 0},
    {"M34", 34, {0x7FFE, 0x01}, 0},
    {"Gnrom", 66, {0x8000, 0x01}, 0},
    {"M70", 70, {0x8000, 0x01}, 0},
    {"Jf17", 72, {0x8000, 0xC1}, 0},
    {"M79", 79, {0x8000, 0x10}, 0},
    {"X1005", 80, {0x7EFA, 0x03}, 0},
    {"X1017", 82, {0x7EFF, 0x0C}, 0},
    {"Jf13", 86, {0x6000, 0x01}, 0},
    {"M87", 87, {0x6000, 0x02}, 0},
    {"M88", 88, {0x8000, 0x01}, 0},
    {"M89", 89, {0x8000, 0x01}, 0},
    {"Jf19", 92, {0x8000, 0xC1}, 0},
    {"M93", 93, {0x8000, 0x10}, 0},
    {"Mmc6_Ram", 4, {0x7000, 0x10}, 0},
    {"Rambo1", 64, {0xC001, 0x01}, 0},
    {"M76", 76, {0x8001, 0x10}, 0},
    {"M95", 95, {0x8001, 0x20}, 0},
    {"Txsrom", 118, {0x8001, 0x80}, 0},
    {"Tqrom", 119, {0x8001, 0x40}, 0},
    {"M154", 154, {0x8000, 0x40}, 0},
    {"Dxrom", 206, {0x8001, 0x10}, 0},
    {"X1005Nt", 207, {0x7EF0, 0x85}, 0},
    {"Namco175", 210, {0xC000, 0x01}, 0},
    {"M218", 218, {0x8000, 0x10}, 0},
    // The board's entry line after it, for every write its handler sees,
    // decoded or not.
    {"Mmc5", 5, {0x5114, 0x42}, 1},
    {"Mmc5_Undecoded", 5, {0x8000, 0x42}, 1},
    {"M15", 15, {0x8000, 0x81}, 1},
    {"M15_Mirror", 15, {0x8004, 0x81}, 1},
    {"Bandai", 16, {0x8000, 0x5A}, 1},
    {"Bandai_Below6000", 16, {0x5001, 0x07}, 1},
    {"Ffe8", 17, {0x8000, 0x5A}, 1},
    {"Ffe8_Register", 17, {0x4504, 0x07}, 1},
    {"Jaleco", 18, {0x8000, 0x5A}, 1},
    {"Jaleco_Below8000", 18, {0x5001, 0x07}, 1},
    {"Namco", 19, {0xE000, 0x05}, 1},
    {"Namco_CounterLow", 19, {0x5000, 0x34}, 1},
    {"Vrc4_21", 21, {0x8000, 0x5A}, 1},
    {"Vrc4_21Below8000", 21, {0x5001, 0x07}, 1},
    {"Vrc2a", 22, {0x8000, 0x5A}, 1},
    {"Vrc2a_Below8000", 22, {0x5001, 0x07}, 1},
    {"Vrc2b", 23, {0x8000, 0x5A}, 1},
    {"Vrc2b_Below8000", 23, {0x5001, 0x07}, 1},
    {"Vrc6_24", 24, {0x8000, 0x5A}, 1},
    {"Vrc6_24Below8000", 24, {0x5001, 0x07}, 1},
    {"Vrc4_25", 25, {0x8000, 0x5A}, 1},
    {"Vrc4_25Below8000", 25, {0x5001, 0x07}, 1},
    {"Vrc6_26", 26, {0x8000, 0x5A}, 1},
    {"Vrc6_26Below8000", 26, {0x5001, 0x07}, 1},
    {"G101", 32, {0xB003, 0x4C}, 1},
    {"Tc0190", 33, {0xC000, 0xF0}, 1},
    {"Tc0690", 48, {0xC000, 0xF0}, 1},
    {"H3001", 65, {0x9005, 0x10}, 1},
    {"Sunsoft3", 67, {0x8000, 0x5A}, 1},
    {"Sunsoft3_Below8000", 67, {0x5001, 0x07}, 1},
    {"Sunsoft4", 68, {0x8000, 0x5A}, 1},
    {"Sunsoft4_Below8000", 68, {0x5001, 0x07}, 1},
    {"Fme7", 69, {0x8000, 0x5A}, 1},
    {"Fme7_Below8000", 69, {0x5001, 0x07}, 1},
    {"Vrc3", 73, {0x8000, 0x5A}, 1},
    {"Vrc3_Below8000", 73, {0x5001, 0x07}, 1},
    {"Vrc1", 75, {0x8000, 0x5A}, 1},
    {"Vrc1_Below8000", 75, {0x5001, 0x07}, 1},
    {"M77", 77, {0x8000, 0x23}, 1},
    {"M78", 78, {0xC000, 0x2B}, 1},
    {"Vrc7_Decoded", 85, {0x8000, 0x78}, 1},
    {"Vrc7_Below8000", 85, {0x7001, 0x9A}, 1},
    {"M90", 90, {0x8002, 0x05}, 1},
    {"M90_Undecoded", 90, {0x9000, 0x05}, 1},
    // Mapper 91 repeats the line for writes it leaves without effect, but
    // not for the low nibbles 6 and 7 of $7000-$7FFF.
    {"M91_Pattern", 91, {0x6000, 0x05}, 1},
    {"M91_Program", 91, {0x7001, 0x05}, 1},
    {"M91_7006", 91, {0x7006, 0x05}, 1},
    {"M91_7FF7", 91, {0x7FF7, 0x05}, 1},
    {"M91_6004", 91, {0x6004, 0x05}, 2},
    {"M91_7004", 91, {0x7004, 0x05}, 2},
    {"M91_700C", 91, {0x700C, 0x05}, 2},
    {"M91_8000", 91, {0x8000, 0x05}, 2},
    {"M91_4020", 91, {0x4020, 0x05}, 2},
    // Lines of their own.
    {"Namco_Arming", 19, {0x5800, 0x92}, 1, "\nIRQ 9234\n", {{0x5000, 0x34}}},
    {"Namco_DisablingLogsNoCounter", 19, {0x5800, 0x12}, 1, "", {{0x5000, 0x34}, {0x5800, 0x92}}},
    {"Vrc7_SoundSelect", 85, {0x9010, 0x12}, 1, "$12->$9010"},
    {"Vrc7_SoundData", 85, {0x9030, 0x34}, 1, "    $34->$9030\n"},
    {"Vrc7_Undecoded", 85, {0x8001, 0x56}, 1, "\n56 to 8001"},
};

INSTANTIATE_TEST_SUITE_P(Boards, BoardTrace, testing::ValuesIn(TraceCases), ByName());

// Every known board, with tracing off, at the addresses where boards decode
// registers or trace twice.
TEST(BoardTraceOff, NoWriteAddsAnything) {
    for (int mapper = 0; mapper < 256; ++mapper) {
        if (!MapperSupported(mapper)) continue;
        Load(mapper);
        // Empties the log after loading, so that whatever is counted below comes from the writes.
        InitTrace(tc);
        // The writes build on each other within one board, and the length is checked once after
        // all twelve, so a failure names the mapper but not the address. The value 0x81 has bit 7
        // set, which at $5800 is the case where mapper 19 logs its counter when tracing is on.
        for (uint32_t address : {0x4020u, 0x4504u, 0x5000u, 0x5800u, 0x6000u, 0x7006u, 0x7EFFu, 0x8000u, 0x8001u,
                                 0x9010u, 0x9030u, 0xFFFFu})
            BusWrite(tc, 0x81, address);
        EXPECT_EQ(tc.TraceLog.traceLength, 0u) << "mapper " << mapper;
    }
}

// The bank tag: 0 for an instruction in the $6000 window, the same for every
// instruction in one 8 KB block.
TEST(BoardTraceTag, FollowsTheBlockThePcIsIn) {
    Load(0);
    const Tracing on;
    // Logs a single write made from the given pc and returns the tag. The log is emptied first, or
    // the tag of an earlier call would be read again, and it is left filled so the caller can look
    // at the whole line.
    auto tagAt = [](uint32_t pc) {
        InitTrace(tc);
        SetTraceActive(tc, true);
        tc.CpuState.pc = pc;
        BusWrite(tc, 0x01, 0x8000);
        const std::string text = TraceText();
        // Skips the leading newline. Text too short to hold a tag is returned whole, so the
        // comparison fails and shows it.
        return text.size() > 3 ? text.substr(1, 2) : text;
    };
    EXPECT_EQ(tagAt(0x6010), "00");
    EXPECT_EQ(TraceText(), "\n00 6010: 01 to 8000\n");
    // The tag's value is not pinned here, only that it is two hex digits and that the block's
    // other end gives the same.
    const std::string first = tagAt(0x8010);
    EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(first[0])) && std::isxdigit(static_cast<unsigned char>(first[1])))
        << first;
    // $8010 and $9FF0 lie near the two ends of $8000-$9FFF; both give 4 when shifted right by 13.
    EXPECT_EQ(tagAt(0x9FF0), first);
}

}  // namespace
