// Start-up as a newcomer meets it: the real program without a display, with
// the paths people type, and without a sound device.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* NoDisplay = "no display available; use --headless to run without a window";
// Every way the desktop could be found, removed.
const std::vector<std::string> DesktopVariables = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

struct StartupCase {
    const char* name;
    std::vector<std::string> args;  // "CART" stands for the probe cartridge
    int status;
    std::vector<const char*> says;  // lines stderr must hold
};

class Startup : public testing::TestWithParam<StartupCase> {};

TEST_P(Startup, EndsAtOnceWithItsMessage) {
    const StartupCase& c = GetParam();
    test::TempDir dir;
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(a == "CART" ? test::CartPath("program_probe") : a);
    const test::ProgramRun run = test::RunProgram(args, dir.path(), {}, DesktopVariables, 10);
    EXPECT_EQ(run.status, c.status) << run.errors;
    for (const char* line : c.says) EXPECT_NE(run.errors.find(line), std::string::npos) << run.errors;
    // Nothing is left behind: no battery file, no trace.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

const StartupCase StartupCases[] = {
    {"WindowWithoutADisplay", {"--window", "CART"}, 1, {NoDisplay}},
    {"FullScreenWithoutADisplay", {"CART"}, 1, {NoDisplay}},
    {"ChooserWithoutADisplay", {}, 1, {NoDisplay}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Startup, testing::ValuesIn(StartupCases),
                         [](const testing::TestParamInfo<StartupCase>& info) { return std::string(info.param.name); });

// Images that cannot start: the established box text, and before it one line
// naming the file and the reason.
struct BadImageCase {
    const char* name;
    std::vector<uint8_t> bytes;  // written as game.nes; empty with `directory`
    bool directory;
    bool absent;
    const char* box;
    const char* reason;
};

class BadImage : public testing::TestWithParam<BadImageCase> {};

std::vector<uint8_t> Header(uint8_t prg, uint8_t chr) {
    std::vector<uint8_t> h = {'N', 'E', 'S', 0x1A, prg, chr};
    h.resize(16, 0);
    return h;
}

TEST_P(BadImage, IsRefusedWithItsPathAndReason) {
    const BadImageCase& c = GetParam();
    test::TempDir dir;
    const fs::path image = dir / "game.nes";
    if (c.directory)
        fs::create_directory(image);
    else if (!c.absent)
        test::WriteFile(image, c.bytes);
    const test::ProgramRun run = test::RunProgram({"--headless", "game.nes"}, dir.path());
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find(std::string("brisca: game.nes: ") + c.reason), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(std::string("ERROR: ") + c.box), std::string::npos) << run.errors;
}

const BadImageCase BadImages[] = {
    {"Missing", {}, false, true, "Unknown File Format", "No such file or directory"},
    {"Directory", {}, true, false, "Unknown File Format", "Is a directory"},
    {"Empty", {}, false, false, "Unknown File Format", "too short for an iNES header (0 bytes)"},
    {"Text", {'#', ' ', 'B', 'r', 'i', 's', 'c', 'a', '\n', 'x', 'y', 'z', 'w', 'v', 'u', 't', 's'}, false, false,
     "Unknown File Format", "not an iNES image"},
    {"NoProgramRom", Header(0, 1), false, false, "Unsupported program ROM size", "unsupported size: 0 banks of program ROM"},
    {"TooMuchPatternRom", Header(1, 65), false, false, "Unsupported pattern ROM size",
     "unsupported size: 65 banks of pattern ROM"},
    {"Truncated", Header(2, 1), false, false, "Could not load file", "the file ends before the 2 banks of program ROM"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BadImage, testing::ValuesIn(BadImages),
                         [](const testing::TestParamInfo<BadImageCase>& info) { return std::string(info.param.name); });

TEST(StartupMessages, NoDisplayIsSaidOnceWithoutLibraryNoise) {
    test::TempDir dir;
    const test::ProgramRun run = test::RunProgram({"--window", test::CartPath("program_probe")}, dir.path(), {},
                                                  DesktopVariables, 10);
    EXPECT_EQ(run.errors, std::string("brisca: ") + NoDisplay + "\n");
}

TEST(StartupMessages, WithoutASoundDeviceTheGameRunsSilentlyAndSaysSo) {
    test::TempDir dir;
    // The dummy video driver stands in for a display; the sound driver named
    // does not exist.
    const test::ProgramRun run =
        test::RunProgram({"--window", "--frames", "3", test::CartPath("program_probe")}, dir.path(),
                         {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=none-such"}, {"DISPLAY", "WAYLAND_DISPLAY"}, 20);
    if (run.errors.find(NoDisplay) != std::string::npos) GTEST_SKIP() << "this SDL has no dummy video driver";
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "brisca: no sound device; the game runs without sound\n");
}

}  // namespace
