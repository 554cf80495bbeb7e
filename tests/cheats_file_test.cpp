// A game's cheats file: its lines, and a windowed run that applies it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "shell/cheats_file.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

// Covers the cheats file from text to effect: the first test parses lines and derives the file's
// path from the configuration file and the image, the second runs the real program and reads its
// RAM dump. The probe cartridge copies the ROM byte at $9000 to $0200, which makes an applied code
// visible there.
TEST(CheatsFile, LinesCodesNamesAndBadLines) {
    const CheatsFile f = ParseCheatsFile(
        "# my codes\n"
        "SXIOPO infinite lives\n"
        "\n"
        "-0075:09   start on world 9\r\n"
        "  91D9?AD:EA\n"
        "SXIOPQ broken\n"
        "-\n"
        "2000:01 not RAM\n");
    ASSERT_EQ(f.entries.size(), 3u);
    EXPECT_EQ(f.entries[0].code.address, 0x91D9);
    EXPECT_EQ(f.entries[0].name, "infinite lives");
    EXPECT_TRUE(f.entries[0].on);
    // A leading minus keeps the entry in the list but switched off.
    EXPECT_FALSE(f.entries[1].on);
    EXPECT_EQ(f.entries[1].name, "start on world 9");
    EXPECT_EQ(f.entries[2].code.compare, 0xAD);
    EXPECT_EQ(f.entries[2].name, "");
    ASSERT_EQ(f.warnings.size(), 3u);
    EXPECT_EQ(f.warnings[0].rfind("6: ", 0), 0u) << f.warnings[0];
    EXPECT_EQ(f.warnings[1].rfind("7: ", 0), 0u) << f.warnings[1];
    EXPECT_EQ(f.warnings[2].rfind("8: ", 0), 0u) << f.warnings[2];
    EXPECT_EQ(CheatsFilePath("/c/brisca/brisca.conf", "/g/My Game.nes"), "/c/brisca/cheats/My Game.cht");
    EXPECT_EQ(CheatsFilePath("", "/g/x.nes"), "");
}

TEST(CheatsFile, AWindowedRunAppliesItAndAHeadlessOneDoesNot) {
    test::TempDir dir;
    fs::create_directories(dir / "config/brisca/cheats");
    std::ofstream(dir / "config/brisca/cheats/game.cht") << "9000?11:55 a ROM byte\n-0300:77 off\nbad line\n";
    fs::copy_file(test::CartPath("cheat_probe"), dir / "game.nes");
    const std::string config = "XDG_CONFIG_HOME=" + (dir / "config").string();
    const test::ProgramRun window =
        test::RunProgram({"--window", "--frames", "10", "--dump-ram", "w.bin", "game.nes"}, dir.path(),
                         {config, "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    // Only a failed start that says "Could not" skips the test; another failure still fails below.
    if (window.status == 1 && window.errors.find("Could not") != std::string::npos)
        GTEST_SKIP() << "SDL has no dummy video driver here: " << window.errors;
    ASSERT_EQ(window.status, 0) << window.errors;
    // The bad third line is reported, yet the run goes on and the first line still applies.
    EXPECT_NE(window.errors.find("game.cht:3:"), std::string::npos) << window.errors;
    const std::vector<uint8_t> ram = test::ReadFile(dir / "w.bin");
    EXPECT_EQ(ram[0x200], 0x55);
    EXPECT_NE(ram[0x300], 0x77) << "a code that is off applied";
    const test::ProgramRun headless =
        test::RunProgram({"--headless", "--frames", "10", "--dump-ram", "h.bin", "game.nes"}, dir.path(), {config});
    ASSERT_EQ(headless.status, 0) << headless.errors;
    // 0x11 is the cartridge's own byte, so the same file had no effect without a window.
    EXPECT_EQ(test::ReadFile(dir / "h.bin")[0x200], 0x11);
}

}  // namespace
