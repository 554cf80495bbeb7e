// ld65's debug file as a symbol table: what it names, what is refused with
// which line, the labels in trace lines, and breaks at labels and addresses.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/machine.h"
#include "cpu/cpu.h"
#include "tests/cpu_fixture.h"
#include "tests/harness.h"
#include "tests/test_console.h"
#include "trace/debug_info.h"
#include "trace/trace.h"

namespace {

// debug_banks: bank 0 and bank 1 each hold a routine at $8000.
const std::string BanksDbg = std::string(BRISCA_CART_DIR) + "/debug_banks.dbg";

// A console of the test's own, loaded through the face as the program loads.
class DebugInfo : public testing::Test {
protected:
    // The ASSERTs end this helper but not the test that called it. With `symbols` false the symbol
    // table is not touched, so a test that had set one clears it itself.
    void LoadBanks(bool symbols) {
        ASSERT_TRUE(LoadImageFile(m, test::CartPath("debug_banks")));
        if (!symbols) return;
        std::string error;
        ASSERT_TRUE(SetConsoleSymbols(m, BanksDbg, error)) << error;
    }
    ConsolePtr console_ = MakeConsole();
    // Bound to what `console_` owns, so it must stay declared after it: members are initialised in
    // the order of their declaration.
    Console& m = *console_;
};

// A small file as ld65 writes it: a program-ROM segment, a zero-page
// segment, a label in each and an address equate.
const std::vector<std::string> Fixture = {
    "version\tmajor=2,minor=0",
    "info\tcsym=0,file=0,lib=0,line=0,mod=0,scope=0,seg=2,span=0,sym=3,type=0",
    "seg\tid=0,name=\"CODE\",start=0x008000,size=0x0100,addrsize=absolute,type=ro,oname=\"x.nes\",ooffs=16",
    "seg\tid=1,name=\"ZEROPAGE\",start=0x000000,size=0x0010,addrsize=zeropage,type=rw",
    "sym\tid=0,name=\"main\",addrsize=absolute,scope=0,def=0,val=0x8000,seg=0,type=lab",
    "sym\tid=1,name=\"counter\",addrsize=zeropage,scope=0,def=1,val=0x5,seg=1,type=lab",
    "sym\tid=2,name=\"PPUCTRL\",addrsize=absolute,scope=0,def=2,val=0x2000,type=equ",
};

// Each line gets its newline, the last one too, so line n of the text is element n - 1 of the
// vector. The expected refusal lines rest on this.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

// A file that cannot be opened gives an empty string, which ParseDebugInfo then refuses; a missing
// cart file thus fails at the parse and not here.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first symbol of that name in table order, or null. The pointer goes into `t.symbols`, so it
// holds only while the table lives and is not changed.
const DebugSymbol* Named(const SymbolTable& t, const std::string& name) {
    for (const DebugSymbol& s : t.symbols)
        if (s.name == name) return &s;
    return nullptr;
}

TEST_F(DebugInfo, TheCartsLabelsNameTheirAddressesAndImageBytes) {
    SymbolTable t;
    std::string error;
    ASSERT_TRUE(ParseDebugInfo(ReadText(BanksDbg), t, error)) << error;
    const struct {
        const char* name;
        uint16_t address;
        // Counted from the start of the image file, so the 16 header bytes are included; -1 for a
        // name with no byte in the image. `reset` at $C001 lies in the fourth 16K bank: 3 * 0x4000
        // + 1 = 0xC001, plus 16.
        int32_t fileOffset;
        bool label;
    } cases[] = {
        {"bank0_entry", 0x8000, 16, true},
        {"bank1_entry", 0x8000, 16 + 0x4000, true},
        {"reset", 0xC001, 16 + 0xC001, true},
        {"RESULTS", 0x0300, -1, false},
    };
    for (const auto& c : cases) {
        const DebugSymbol* s = Named(t, c.name);
        // An ASSERT, because the lines below read through the pointer.
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(s->address, c.address) << c.name;
        EXPECT_EQ(s->fileOffset, c.fileOffset) << c.name;
        EXPECT_EQ(s->label, c.label) << c.name;
    }
    EXPECT_EQ(Named(t, "PRG_BANKS"), nullptr) << "a small constant names no address";
}

// The same labels as in the parse test, but with offsets from the first program byte:
// `bank1_entry` is 16 + 0x4000 in the file and 0x4000 here.
TEST_F(DebugInfo, FindLabelGivesTheProgramRomOffset) {
    LoadBanks(true);
    const struct {
        const char* name;
        uint16_t address;
        int32_t romOffset;
    } cases[] = {{"bank0_entry", 0x8000, 0}, {"bank1_entry", 0x8000, 0x4000}, {"reset", 0xC001, 0xC001}};
    for (const auto& c : cases) {
        uint16_t address = 0;
        // No case expects -2, so a lookup that succeeds without setting the offset is caught.
        int32_t rom = -2;
        ASSERT_TRUE(FindLabel(m, c.name, address, rom)) << c.name;
        EXPECT_EQ(address, c.address) << c.name;
        EXPECT_EQ(rom, c.romOffset) << c.name;
    }
    // Left unset, since for the two refused names just the return value is looked at.
    uint16_t address;
    int32_t rom;
    EXPECT_FALSE(FindLabel(m, "RESULTS", address, rom)) << "an equate is no label";
    EXPECT_FALSE(FindLabel(m, "nowhere", address, rom));
}

// `bank0_entry` and `bank1_entry` share $8000, so the address alone cannot choose between them;
// the ROM byte mapped there decides. Bank 2 has no label at its start and gives null.
TEST_F(DebugInfo, ARomLabelNamesItsAddressOnlyWhileItsBankIsMapped) {
    LoadBanks(true);
    // A reference into the table the console holds, good as long as the symbols are neither
    // replaced nor cleared.
    const SymbolTable& t = *m.DebugWatch.symbols;
    const struct {
        uint8_t bank;
        const char* name;  // null: none
    } cases[] = {{0, "bank0_entry"}, {1, "bank1_entry"}, {2, nullptr}};
    for (const auto& c : cases) {
        PokeConsole(m, 0xC02C + c.bank, c.bank);  // UxROM: the bank number, written where the ROM holds it
        // The last argument tells whether equates may answer: true for a data operand, false for
        // the address of an instruction, where just labels count.
        const char* name = SymbolAt(m, t, 0x8000, false);
        EXPECT_STREQ(name ? name : "(none)", c.name ? c.name : "(none)") << int(c.bank);
    }
    EXPECT_STREQ(SymbolAt(m, t, 0x0300, true), "RESULTS");
    EXPECT_EQ(SymbolAt(m, t, 0x0300, false), nullptr) << "an equate names no code";
}

// The table is handed to SymbolAt directly and is not set on the console, so the image is loaded
// without symbols. `counter` lies in a segment with no place in the output file, and PPUCTRL in no
// segment, so neither depends on a bank.
TEST_F(DebugInfo, RamLabelsAndEquatesNameAddressesWhateverIsMapped) {
    SymbolTable t;
    std::string error;
    ASSERT_TRUE(ParseDebugInfo(Join(Fixture), t, error)) << error;
    LoadBanks(false);
    EXPECT_STREQ(SymbolAt(m, t, 0x0005, true), "counter");
    EXPECT_STREQ(SymbolAt(m, t, 0x0005, false), "counter");
    EXPECT_STREQ(SymbolAt(m, t, 0x2000, true), "PPUCTRL");
    // "main" names the image's first program byte, which bank 0 maps at $8000.
    EXPECT_STREQ(SymbolAt(m, t, 0x8000, false), "main");
    // With bank 1 in place $8000 shows program offset 0x4000, while `main` stands for offset 0, so
    // the name no longer fits.
    PokeConsole(m, 0xC02D, 1);
    EXPECT_EQ(SymbolAt(m, t, 0x8000, false), nullptr);
}

// `@loop` is defined first but has a parent, so `wait` beats it; `wait` beats `later` by coming
// earlier, and BUFFER loses even where equates are allowed. `@only` shows that a label with a
// parent is still used when nothing better names the address.
TEST_F(DebugInfo, SeveralNamesForOneAddressPreferPlainLabelsThenTheFirstDefined) {
    std::vector<std::string> lines = {
        "version\tmajor=2,minor=0",
        "info\tcsym=0,file=0,lib=0,line=0,mod=0,scope=0,seg=0,span=0,sym=5,type=0",
        "sym\tid=0,name=\"@loop\",addrsize=absolute,scope=0,def=0,val=0x300,type=lab,parent=1",
        "sym\tid=1,name=\"wait\",addrsize=absolute,scope=0,def=0,val=0x300,type=lab",
        "sym\tid=2,name=\"later\",addrsize=absolute,scope=0,def=0,val=0x300,type=lab",
        "sym\tid=3,name=\"BUFFER\",addrsize=absolute,scope=0,def=0,val=0x300,type=equ",
        "sym\tid=4,name=\"@only\",addrsize=absolute,scope=0,def=0,val=0x301,type=lab,parent=1",
    };
    SymbolTable t;
    std::string error;
    ASSERT_TRUE(ParseDebugInfo(Join(lines), t, error)) << error;
    EXPECT_STREQ(SymbolAt(m, t, 0x300, false), "wait");
    EXPECT_STREQ(SymbolAt(m, t, 0x300, true), "wait");
    EXPECT_STREQ(SymbolAt(m, t, 0x301, false), "@only");
}

TEST_F(DebugInfo, NewerVocabularyIsSkipped) {
    std::vector<std::string> lines = Fixture;
    // An unknown record type, put in before the segments. It moves the lines after it down by one,
    // so index 4 below is the ZEROPAGE segment and no longer `main`.
    lines.insert(lines.begin() + 2, "future\tid=0,shape=\"round\",weight=0x12");
    lines[4] += ",colour=blue";
    // An empty line between records has to be passed over as well.
    lines.push_back("");
    lines.push_back("csym\tid=0,name=\"x\",scope=0,type=auto,offs=0,sc=auto");
    // Index 1 is still the info line, as the insertion came after it. It now announces the csym
    // record added above and carries a key of its own that is unknown; the segment and symbol
    // counts stay true.
    lines[1] = "info\tcsym=1,file=0,lib=0,line=0,mod=0,scope=0,seg=2,span=0,sym=3,type=0,newthing=7";
    SymbolTable t;
    std::string error;
    ASSERT_TRUE(ParseDebugInfo(Join(lines), t, error)) << error;
    EXPECT_NE(Named(t, "main"), nullptr);
}

// The fixture with one line replaced (or removed, or cut), and the line the
// refusal must name.
struct Damage {
    const char* what;
    int line;                 // 1-based line of the fixture to change
    const char* replacement;  // null: the line is removed
    int refusedLine;
};

TEST_F(DebugInfo, MalformedFilesAreRefusedWithTheirLine) {
    const Damage cases[] = {
        {"no record type", 3, "\tid=0,name=\"CODE\",start=0x8000,size=1", 3},
        {"no separator", 3, "seg", 3},
        {"no key", 5, "sym\tid=0,=3", 5},
        {"no value", 5, "sym\tid=0,name=", 5},
        {"stray character", 5, "sym\tid=0,name=\"main\";val=1", 5},
        {"bad number", 5, "sym\tid=0,name=\"main\",addrsize=absolute,val=0x80G0,seg=0,type=lab", 5},
        {"string as number", 5, "sym\tid=0,name=\"main\",addrsize=absolute,val=\"1\",seg=0,type=lab", 5},
        {"unterminated string", 5, "sym\tid=0,name=\"main,addrsize=absolute,val=0x8000,seg=0,type=lab", 5},
        {"label without value", 5, "sym\tid=0,name=\"main\",addrsize=absolute,seg=0,type=lab", 5},
        {"symbol without name", 5, "sym\tid=0,addrsize=absolute,val=0x8000,seg=0,type=lab", 5},
        {"segment without start", 3, "seg\tid=0,name=\"CODE\",size=0x0100,type=ro", 3},
        {"key twice", 5, "sym\tid=0,id=0,name=\"main\",val=0x8000,type=lab", 5},
        {"id out of range", 5, "sym\tid=3,name=\"main\",addrsize=absolute,val=0x8000,seg=0,type=lab", 5},
        {"id twice", 6, "sym\tid=0,name=\"counter\",addrsize=zeropage,val=0x5,seg=1,type=lab", 6},
        {"symbol in a missing segment", 5, "sym\tid=0,name=\"main\",addrsize=absolute,val=0x8000,seg=7,type=lab", 5},
        {"count out of range", 2, "info\tseg=2,sym=99999999", 2},
        {"no version", 1, nullptr, 1},
        {"other version", 1, "version\tmajor=3,minor=0", 1},
        {"record before info", 2, "seg\tid=0,name=\"CODE\",start=0x8000,size=1", 2},
    };
    for (const Damage& d : cases) {
        std::vector<std::string> lines = Fixture;
        if (d.replacement)
            lines[d.line - 1] = d.replacement;
        else
            lines.erase(lines.begin() + d.line - 1);
        SymbolTable t;
        std::string error;
        EXPECT_FALSE(ParseDebugInfo(Join(lines), t, error)) << d.what;
        // An error starts with the line number and a colon. Without a colon `find` gives npos, the
        // whole text is compared, and the check fails as it should.
        EXPECT_EQ(error.substr(0, error.find(':')), std::to_string(d.refusedLine)) << d.what << ": " << error;
    }
}

TEST_F(DebugInfo, TruncatedFilesAreRefusedWhereTheyEnd) {
    // Cutting 10 characters takes `,type=equ` and the newline, so the last symbol has lost its
    // type. The cut at PPUCTRL leaves `name="PPU` with no closing quote.
    const std::string whole = Join(Fixture);
    const struct {
        const char* what;
        std::string text;
        int refusedLine;
    } cases[] = {
        {"cut inside the last line", whole.substr(0, whole.size() - 10), 7},
        {"cut inside a string", whole.substr(0, whole.find("PPUCTRL") + 3), 7},
        {"last record missing", Join({Fixture.begin(), Fixture.end() - 1}), 6},
        {"only the header", Join({Fixture.begin(), Fixture.begin() + 2}), 2},
        {"more records than announced", whole + Fixture[6] + "\n", 8},
        {"empty", "", 1},
    };
    for (const auto& c : cases) {
        SymbolTable t;
        std::string error;
        EXPECT_FALSE(ParseDebugInfo(c.text, t, error)) << c.what;
        EXPECT_EQ(error.substr(0, error.find(':')), std::to_string(c.refusedLine)) << c.what << ": " << error;
    }
}

TEST_F(DebugInfo, SymbolFilesThatCannotBeReadAreRefusedAndTheOldTableStays) {
    test::TempDir dir;
    const std::string damaged = (dir / "damaged.dbg").string();
    std::vector<std::string> lines = Fixture;
    lines[4] = "sym\tid=0,name=\"main\",val=0x8000,type=lab,seg=9";
    const std::string text = Join(lines);
    test::WriteFile(damaged, std::vector<uint8_t>(text.begin(), text.end()));
    LoadBanks(true);
    // Comparing this with the pointer after each refusal shows that the console still holds the
    // very same table, not one rebuilt with equal contents.
    const auto before = m.DebugWatch.symbols;
    const struct {
        std::string path;
        // A file that cannot be read is reported as path and message; one that is read but refused
        // has the line number in between.
        std::string errorStart;
    } cases[] = {
        {(dir / "missing.dbg").string(), (dir / "missing.dbg").string() + ": "},
        {dir.path().string(), dir.path().string() + ": "},
        {damaged, damaged + ":5: "},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(SetConsoleSymbols(m, c.path, error)) << c.path;
        EXPECT_EQ(error.substr(0, c.errorStart.size()), c.errorStart) << error;
        EXPECT_EQ(m.DebugWatch.symbols, before);
    }
}

// The traced frame of debug_banks, from its $4031 read to the frame's end.
std::string TracedFrame(Console& m) {
    RunConsoleFrame(m);
    // Copied by length, so the text needs no terminator and stays as it is when a later frame
    // fills the buffer again.
    return std::string(m.TraceLog.buffer.get(), m.TraceLog.traceLength);
}

// Operands get their name in angle brackets, an instruction at a label gets it after a semicolon.
// $8000 appears under both names, as the cart changes the bank between its two calls.
TEST_F(DebugInfo, TraceLinesNameOperandsAndInstructions) {
    LoadBanks(true);
    const std::string trace = TracedFrame(m);
    // The newlines at both ends make each entry match a whole line, so `LDA #00` also proves that
    // nothing was added to it.
    for (const char* line : {
             "\n[C007] LDA #00\n",
             "\n[C009] STA C02C <bank_numbers>\n",
             "\n[C012] JSR 8000 <bank0_entry>\n",
             "\n[8000] LDA #A0  ; bank0_entry\n",
             "\n[C015] STA 0300 <RESULTS>\n",
             "\n[C023] JSR 8000 <bank1_entry>\n",
             "\n[8000] LDA #B1  ; bank1_entry\n",
         })
        EXPECT_NE(trace.find(line), std::string::npos) << line << "\nin\n" << trace.substr(0, 800);
}

TEST_F(DebugInfo, WithoutSymbolsTheTraceIsTheSameLessTheNames) {
    LoadBanks(true);
    const std::string named = TracedFrame(m);
    // Needed before the second load, which would not remove the table.
    ClearConsoleSymbols(m);
    LoadBanks(false);
    const std::string plain = TracedFrame(m);
    // Keeps the comparison from passing on two empty or nearly empty traces.
    ASSERT_GT(plain.size(), 1000u);
    EXPECT_EQ(plain.find('<'), std::string::npos);
    EXPECT_EQ(plain.find(';'), std::string::npos);
    // Takes out ` <name>` first, then `  ; name` up to the end of the line. Neither pattern can
    // cross a newline, so a stray bracket cannot swallow the lines after it.
    const std::string stripped = std::regex_replace(std::regex_replace(named, std::regex(" <[^>\n]*>"), ""),
                                                    std::regex("  ; [^\n]*"), "");
    EXPECT_EQ(stripped, plain);
    // Without this the test would also pass if no name had been written at all.
    EXPECT_NE(named, plain);
}

// Runs frames until the break is hit; false when three frames do not reach it.
bool RunToBreak(Console& m, BreakReport& report) {
    for (int frame = 0; frame < 3; ++frame) {
        RunConsoleFrame(m);
        // Asked after a whole frame, so the report must have kept the registers of the moment of
        // the hit; by now the CPU has moved on.
        if (BreakHit(m, report)) return true;
    }
    return false;
}

TEST_F(DebugInfo, ABreakReportsTheRegistersBeforeTheInstructionRuns) {
    const struct {
        const char* target;
        bool symbols;
        uint16_t pc;
        uint8_t a, x, y, s;
        int32_t romOffset;
        const char* label;
    } cases[] = {
        // At $8000 the JSR has pushed two bytes on the $FF the cart set.
        {"bank1_entry", true, 0x8000, 0x11, 0x22, 0x02, 0xFD, 0x4000, "bank1_entry"},
        {"bank0_entry", true, 0x8000, 0x11, 0x22, 0x01, 0xFD, 0x0000, "bank0_entry"},
        {"8000", true, 0x8000, 0x11, 0x22, 0x01, 0xFD, 0x0000, "bank0_entry"},  // any bank: the first call
        {"$C001", false, 0xC001, 0x00, 0x00, 0x00, 0xFF, 0xC001, ""},           // the first instruction
        {"reset", true, 0xC001, 0x00, 0x00, 0x00, 0xFF, 0xC001, "reset"},
    };
    for (const auto& c : cases) {
        // Reloading for each case starts the cart afresh, so the cases at $C001 can meet its first
        // instruction again.
        LoadBanks(c.symbols);
        uint16_t address;
        int32_t rom;
        std::string error;
        // Must follow the load, as a label is looked up in the console's symbols. An address in
        // hex, with or without `$`, needs none.
        ASSERT_TRUE(ParseBreakTarget(m, c.target, address, rom, error)) << c.target << ": " << error;
        ArmBreak(m, address, rom);
        BreakReport r;
        ASSERT_TRUE(RunToBreak(m, r)) << c.target;
        EXPECT_EQ(r.pc, c.pc) << c.target;
        EXPECT_EQ(r.a, c.a) << c.target;
        EXPECT_EQ(r.x, c.x) << c.target;
        EXPECT_EQ(r.y, c.y) << c.target;
        EXPECT_EQ(r.romOffset, c.romOffset) << c.target;
        EXPECT_EQ(r.label, c.label) << c.target;
        EXPECT_EQ(r.s, c.s) << c.target;
        EXPECT_EQ(r.p & 0x83, 0) << c.target << ": N, Z and C clear after LDY #1, #2 or at power-on";
        EXPECT_FALSE(m.TraceLog.everyInstruction) << c.target << ": the hit disarms the break";
        // The run went on as without a break.
        EXPECT_EQ(ConsoleRam(m)[0x300], 0xA0);
        EXPECT_EQ(ConsoleRam(m)[0x301], 0xB1);
        // The `$C001` case expects an empty label, so the table of the case before it must be
        // gone.
        ClearConsoleSymbols(m);
    }
}

// A break needs an instruction to start at the address and, if an offset is given, the bank to
// match; -1 accepts any bank. Offset 0x8000 is the start of bank 2, which the cart does not call,
// and $C002 is inside the instruction at $C001.
TEST_F(DebugInfo, ABreakNeverReachedLeavesNothingHit) {
    const struct {
        const char* what;
        uint16_t address;
        int32_t romOffset;
    } cases[] = {
        {"an address never run", 0x9000, -1},
        {"a bank never mapped", 0x8000, 0x8000},
        {"the middle of an instruction", 0xC002, -1},
    };
    for (const auto& c : cases) {
        LoadBanks(false);
        ArmBreak(m, c.address, c.romOffset);
        BreakReport r;
        EXPECT_FALSE(RunToBreak(m, r)) << c.what;
        EXPECT_TRUE(m.TraceLog.everyInstruction) << c.what << ": still armed";
        DisarmBreak(m);
        EXPECT_FALSE(m.TraceLog.everyInstruction);
    }
}

TEST_F(DebugInfo, BreaksAndSymbolsStayOutOfTheState) {
    LoadBanks(false);
    RunConsoleFrame(m);
    std::vector<uint8_t> plain(ConsoleStateSize(m)), watched(ConsoleStateSize(m));
    // Taken before any symbols or break are set, for comparison with the same machine once it has
    // both. No frame runs in between, so every byte must agree.
    ASSERT_TRUE(SaveConsoleState(m, plain.data(), plain.size(), 1));
    std::string error;
    ASSERT_TRUE(SetConsoleSymbols(m, BanksDbg, error)) << error;
    ArmBreak(m, 0x9000, -1);
    ASSERT_EQ(ConsoleStateSize(m), watched.size());
    ASSERT_TRUE(SaveConsoleState(m, watched.data(), watched.size(), 1));
    EXPECT_EQ(plain, watched);
    // This state knows nothing of a break, so one that is still armed afterwards was left alone by
    // the load.
    ASSERT_TRUE(LoadConsoleState(m, plain.data(), plain.size(), 1));
    EXPECT_TRUE(m.DebugWatch.breakArmed) << "a state load keeps the break";
    EXPECT_NE(m.DebugWatch.symbols, nullptr);
}

TEST(BreakOutsideTheLoop, TheFrameRunnersLoneInstructionIsWatched) {
    test::BareMachine bare;
    // A lone NOP: it changes no register but the program counter, so the 0x42 set in A can be
    // expected in the report.
    bare.Poke(0x8000, {0xEA});
    tc.CpuState.pc = 0x8000;
    tc.CpuState.a = 0x42;
    ArmBreak(tc, 0x8000);
    RunOneInstruction(tc);
    BreakReport r;
    EXPECT_TRUE(BreakHit(tc, r));
    EXPECT_EQ(r.a, 0x42);
    EXPECT_EQ(r.romOffset, -1) << "the bare machine's windows hold no image";
    DisarmBreak(tc);
    EXPECT_FALSE(tc.TraceLog.everyInstruction);
}

// Damaged copies of a real file: each parses or is refused naming a line
// of the text, and never reads past it.
TEST_F(DebugInfo, DamagedFilesNeverCrash) {
    const std::string whole = ReadText(BanksDbg);
    const int lines = static_cast<int>(std::count(whole.begin(), whole.end(), '\n'));
    // A fixed seed gives the same 3000 texts on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string text = whole;
        for (int edits = 1 + static_cast<int>(rng() % 4); edits > 0; --edits) {
            const size_t at = rng() % text.size();
            switch (rng() % 4) {
                case 0: text[at] = static_cast<char>(rng()); break;
                case 1: text.erase(at, 1 + rng() % 40); break;
                // The literal has nine characters, and index 9 is its terminating zero, so a zero
                // byte is among those inserted.
                case 2: text.insert(at, 1, "\"=,\n\t0x9-"[rng() % 10]); break;
                case 3: text.resize(at); break;
            }
            // An erase or a cut at position 0 can leave nothing, and the next edit would then take
            // a remainder by zero.
            if (text.empty()) break;
        }
        SymbolTable t;
        std::string error;
        if (ParseDebugInfo(text, t, error)) continue;
        // atoi stops at the colon and gives 0 if the error does not start with a number, which the
        // check below rejects.
        const int line = std::atoi(error.c_str());
        EXPECT_TRUE(line >= 1 && line <= lines + 1) << error;
        EXPECT_NE(error.find(": "), std::string::npos) << error;
    }
}

TEST(BreakReportLine, NamesTheLabelWhenKnown) {
    // The value 0x12 has no place in the printed line. Registers come out as two hex digits, the
    // address as four, and the 241 in decimal.
    BreakReport r{0xC012, 0x00, 0x01, 0x02, 0xFD, 0x24, 0x12, 241, "reset"};
    EXPECT_EQ(FormatBreakReport(r), "break at C012 (reset): A=00 X=01 Y=02 S=FD P=24 line 241");
    r.label.clear();
    EXPECT_EQ(FormatBreakReport(r), "break at C012: A=00 X=01 Y=02 S=FD P=24 line 241");
}

}  // namespace
