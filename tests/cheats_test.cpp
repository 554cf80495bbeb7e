// Cheat codes: decoding, RAM holds and program-ROM reads through the
// console, bank by bank, and what they must leave alone (the image, states).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cheats/cheats.h"
#include "console/console.h"
#include "console/machine.h"
#include "tests/harness.h"

namespace {

CheatCode Code(const std::string& text) {
    CheatCode code;
    std::string why;
    EXPECT_TRUE(ParseCheatCode(text, code, why)) << text << ": " << why;
    return code;
}

TEST(CheatCodes, Decode) {
    struct Case {
        const char* text;
        CheatCode::Kind kind;
        uint16_t address;
        uint8_t value;
        bool hasCompare;
        uint8_t compare;
    };
    using K = CheatCode::Kind;
    const Case cases[] = {
        {"SXIOPO", K::RomRead, 0x91D9, 0xAD, false, 0},  // a well-known code: $91D9 reads $AD
        {"sxiopo", K::RomRead, 0x91D9, 0xAD, false, 0},
        {"AAAAAA", K::RomRead, 0x8000, 0x00, false, 0},
        {"NNNNNN", K::RomRead, 0xFFFF, 0xFF, false, 0},
        {"AAAAAAAA", K::RomRead, 0x8000, 0x00, true, 0x00},
        {"NNNNNNNN", K::RomRead, 0xFFFF, 0xFF, true, 0xFF},
        // The value's top bit from letter 6 for six letters, letter 8 for eight.
        {"AAAAAE", K::RomRead, 0x8000, 0x08, false, 0},
        {"AAAAAEAA", K::RomRead, 0x8000, 0x00, true, 0x08},
        {"AAAAAAAE", K::RomRead, 0x8000, 0x08, true, 0x00},
        {"0075:09", K::RamHold, 0x0075, 0x09, false, 0},
        {"$0875:$FF", K::RamHold, 0x0075, 0xFF, false, 0},  // a mirror
        {"0x1FFF:0x1", K::RamHold, 0x07FF, 0x01, false, 0},
        {"91D9?AD:EA", K::RomRead, 0x91D9, 0xEA, true, 0xAD},
        {" 8000?00:01 ", K::RomRead, 0x8000, 0x01, true, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CheatCode code = Code(c.text);
        EXPECT_EQ(code.kind, c.kind);
        EXPECT_EQ(code.address, c.address);
        EXPECT_EQ(code.value, c.value);
        EXPECT_EQ(code.hasCompare, c.hasCompare);
        EXPECT_EQ(code.compare, c.compare);
    }
}

TEST(CheatCodes, Refused) {
    const std::pair<const char*, const char*> cases[] = {
        {"SXIOPQ", "Q is not a Game Genie letter"},
        {"SXIOP", "not a cheat code"},
        {"SXIOPOA", "not a cheat code"},
        {"", "empty"},
        {"2000:01", "CPU RAM"},
        {"6000:01", "CPU RAM"},
        {"0075:100", "not a byte"},
        {"0075:", "not a byte"},
        {":01", "CPU RAM"},
        {"7FFF?00:01", "$8000-$FFFF"},
        {"8000?1FF:00", "compare byte"},
        {"zz:01", "CPU RAM"},
        {"10000:01", "CPU RAM"},
    };
    for (const auto& [text, says] : cases) {
        SCOPED_TRACE(text);
        CheatCode code;
        std::string why;
        EXPECT_FALSE(ParseCheatCode(text, code, why));
        EXPECT_NE(why.find(says), std::string::npos) << why;
    }
}

class CheatConsole : public testing::Test {
protected:
    ConsolePtr console = MakeConsole();
    Console& c = *console;

    void Load(const std::vector<uint8_t>& image) { ASSERT_TRUE(LoadImageMemory(c, image.data(), image.size())); }
    void Set(const std::vector<std::string>& texts) {
        std::vector<CheatCode> codes;
        for (const std::string& t : texts) codes.push_back(Code(t));
        std::string why;
        ASSERT_TRUE(SetConsoleCheats(c, codes, &why)) << why;
    }
    void Frames(int n) { RunConsoleFrames(c, n); }
};

TEST_F(CheatConsole, RamHoldsAndRomReadsOnACartridge) {
    Load(test::ReadFile(test::CartPath("cheat_probe")));
    Frames(3);
    EXPECT_EQ(PeekConsole(c, 0x0200), 0x11);
    EXPECT_EQ(PeekConsole(c, 0x0202), 0x22);
    // A data read with a matching compare, one that does not match, an
    // instruction's operand fetched through the code window, a RAM hold.
    Set({"9000?11:55", "C001?23:44", "C001?22:33", "0300:77"});
    Frames(1);
    EXPECT_EQ(PeekConsole(c, 0x0300), 0x77) << "held after the frame";
    Frames(1);
    EXPECT_EQ(PeekConsole(c, 0x0200), 0x55);
    EXPECT_EQ(PeekConsole(c, 0x0202), 0x33);
    EXPECT_EQ(PeekConsole(c, 0x0201), 0x77) << "the game saw the held byte";
    EXPECT_EQ(PeekConsole(c, 0x9000), 0x55) << "every CPU read sees it";
    // Codes off: the cartridge as it was.
    Set({});
    Frames(1);
    EXPECT_EQ(PeekConsole(c, 0x0200), 0x11);
    EXPECT_EQ(PeekConsole(c, 0x0202), 0x22);
    EXPECT_EQ(PeekConsole(c, 0x0300), 0x78);
}

TEST_F(CheatConsole, AReadCodeFollowsTheBankInItsWindow) {
    // UNROM, 16 banks of 16 KB: $8000 shows page 2k, whose first byte is 2k.
    Load(test::MakeImage({.prg16k = 16, .chr8k = 0, .mapper = 2}));
    Set({"8000?06:99", "PAAZAA"});  // PAAZAA: $A000 reads $01, whatever the bank
    const struct {
        uint8_t bank, at8000;
    } cases[] = {{0, 0x00}, {3, 0x99}, {5, 0x0A}, {3, 0x99}};
    for (const auto& k : cases) {
        SCOPED_TRACE(int(k.bank));
        PokeConsole(c, 0x8000, k.bank);  // the bank register
        EXPECT_EQ(PeekConsole(c, 0x8000), k.at8000);
        EXPECT_EQ(PeekConsole(c, 0xA000), 0x01);
    }
    // The last bank, fixed at $C000, never shows the code's value there.
    EXPECT_EQ(PeekConsole(c, 0xC000), 30);
    // The image's page itself is untouched.
    EXPECT_EQ(c.CartridgeImage.prgPages[6][0], 6);
}

TEST_F(CheatConsole, StatesNeitherHoldNorLoseTheCodes) {
    Load(test::ReadFile(test::CartPath("cheat_probe")));
    Frames(5);
    std::vector<uint8_t> plain(ConsoleStateSize(c)), cheated(plain.size());
    const uint32_t tag = 7;
    ASSERT_TRUE(SaveConsoleState(c, plain.data(), plain.size(), tag));
    Set({"9000?11:55", "C001?22:33"});
    ASSERT_TRUE(SaveConsoleState(c, cheated.data(), cheated.size(), tag));
    EXPECT_EQ(plain, cheated) << "the state holds the codes' pages";
    Frames(2);
    ASSERT_TRUE(LoadConsoleState(c, plain.data(), plain.size(), tag, nullptr));
    EXPECT_EQ(PeekConsole(c, 0x9000), 0x55) << "the codes stay in force after a load";
    Frames(1);
    EXPECT_EQ(PeekConsole(c, 0x0202), 0x33);
    // A new image starts without codes.
    Load(test::ReadFile(test::CartPath("cheat_probe")));
    EXPECT_EQ(PeekConsole(c, 0x9000), 0x11);
}

TEST_F(CheatConsole, TheDiskSystemTakesRamHoldsOnly) {
    Load(test::MakeImage({}));
    c.MapperNumber = 20;  // how the refusal reads for the disk system's RAM windows
    std::string why;
    EXPECT_FALSE(SetConsoleCheats(c, {Code("SXIOPO")}, &why));
    EXPECT_NE(why.find("disk system"), std::string::npos) << why;
    EXPECT_TRUE(SetConsoleCheats(c, {Code("0075:01")}, &why));
}

}  // namespace
