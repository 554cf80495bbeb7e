// The command line and the scripted-input format: public interfaces that
// scripts rely on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cpu/input.h"
#include "shell/input_script.h"
#include "shell/options.h"

namespace {

TEST(Options, EveryOptionAndTheImage) {
    // The image is the one argument that is neither an option nor an option's value. Values follow
    // their options as separate arguments, and "120" has to arrive as a number.
    const OptionsResult r = ParseOptions({"--window", "--plain-loops", "--no-vsync", "--no-messages", "--no-auto-pause", "--frames", "120", "--input", "keys.txt",
                                          "--screenshot", "s.png", "--dump-ram", "ram.bin", "--record-audio",
                                          "a.wav", "game.nes"});
    ASSERT_TRUE(r.ok) << r.error;
    const ProgramOptions& o = r.options;
    EXPECT_TRUE(o.window);
    EXPECT_TRUE(o.plainLoops);
    EXPECT_TRUE(o.noVsync);
    EXPECT_TRUE(o.noMessages);
    EXPECT_TRUE(o.noAutoPause);
    // Not given above, so it must keep its default; the other switches must not turn it on.
    EXPECT_FALSE(o.headless);
    EXPECT_EQ(o.frames, 120);
    EXPECT_EQ(o.inputScript, "keys.txt");
    EXPECT_EQ(o.screenshot, "s.png");
    EXPECT_EQ(o.dumpRam, "ram.bin");
    EXPECT_EQ(o.recordAudio, "a.wav");
    EXPECT_EQ(o.imagePath, "game.nes");
}

TEST(Options, Errors) {
    // A frame count must be plain digits above zero, so "0", "-3", "12x" and "+5" all fail.
    // Options that take a value fail without one. Two images are too many, and none is too few
    // unless the disk system is asked for, which in turn accepts no image. "--disk-dir" does not
    // stand in for "--disk-system", with or without "--headless".
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},           {"--frames", "0"},   {"--frames", "-3"},      {"--frames", "12x"},
        {"--frames", "+5"},     {"--bogus"},         {"a.nes", "b.nes"},      {"--headless"},
        {"--input"},            {"--screenshot"},    {"--dump-ram"},          {"--record-audio"},
        {"--disk-dir"},         {"--disk-dir", ""},  {"--disk-dir", "d"},     {"--disk-system", "a.nes"},
        {"--disk-dir", "d", "--headless"},
    };
    for (const auto& args : bad) {
        const OptionsResult r = ParseOptions(args);
        EXPECT_FALSE(r.ok) << args[0];
        // A refusal must also say why, as the error text is all the caller has to show.
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(Options, TheDiskSystemNeedsNoImage) {
    const OptionsResult r = ParseOptions({"--headless", "--disk-system", "--disk-dir", "disks"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_TRUE(r.options.diskSystem);
    EXPECT_EQ(r.options.diskDir, "disks");
    EXPECT_TRUE(r.options.imagePath.empty());
    // The folder may be left out, and stays empty in the result, although giving an empty one with
    // "--disk-dir" is an error.
    const OptionsResult here = ParseOptions({"--disk-system"});
    ASSERT_TRUE(here.ok) << here.error;
    EXPECT_TRUE(here.options.diskDir.empty());
}

TEST(Options, DoubleDashEndsOptions) {
    // Without the "--" before it, this name would be taken for an unknown option, as "--bogus" is.
    const OptionsResult r = ParseOptions({"--headless", "--", "--odd-name.nes"});
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.options.imagePath, "--odd-name.nes");
}

TEST(Options, HelpMentionsEveryOption) {
    const std::string usage = UsageText();
    // The list is kept by hand, so a new option is covered only once its name is added here.
    for (const char* o : {"--window", "--plain-loops", "--no-vsync", "--no-messages", "--no-auto-pause", "--headless", "--frames", "--input",
                          "--screenshot", "--dump-ram", "--record-audio", "--disk-system", "--disk-dir", "--help",
                          "--version"})
        EXPECT_NE(usage.find(o), std::string::npos) << o;
    for (const char* name : {"disksys.rom", "F60.dka", "f60.dkb"}) EXPECT_NE(usage.find(name), std::string::npos) << name;
}

TEST(InputScript, RangesKeysAndComments) {
    const InputScriptResult r = ParseInputScript(
        "# start the game\n"
        "10 12 RETURN\n"
        "\n"
        "  20 20 Z LEFT   # jump left\n"
        "30 40 1 F5\n");
    ASSERT_TRUE(r.ok) << r.error;
    // Five lines give three entries, since the comment line and the blank one produce none.
    ASSERT_EQ(r.script.entries.size(), 3u);
    uint8_t keys[256] = {};
    // Frame 9 lies just before the range 10 to 12. Frame 12 below is its last, and both ends
    // belong to the range.
    r.script.Apply(9, keys);
    EXPECT_EQ(keys[ScanCode::Return], 0);
    r.script.Apply(12, keys);
    EXPECT_EQ(keys[ScanCode::Return], 0x80);
    // Cleared by hand, so that the Return set for frame 12 cannot be mistaken for one set for
    // frame 20.
    std::memset(keys, 0, sizeof keys);
    // The range 20 20 is a single frame, and both keys named on the line are held in it.
    r.script.Apply(20, keys);
    EXPECT_EQ(keys[ScanCode::Z], 0x80);
    EXPECT_EQ(keys[ScanCode::Left], 0x80);
    EXPECT_EQ(keys[ScanCode::Return], 0);
    std::memset(keys, 0, sizeof keys);
    r.script.Apply(35, keys);
    // 0x02 is the scan code of the "1" key, so a digit after the two frame numbers is read as a
    // key's name.
    EXPECT_EQ(keys[0x02], 0x80);
    EXPECT_EQ(keys[ScanCode::F5], 0x80);
}

TEST(InputScript, EveryKeyNameHasItsScanCode) {
    // Keys that share a place on the number pad differ by the high bit: NUMPAD8 is 0x48 and UP is
    // 0xC8, DECIMAL is 0x53 and DELETE is 0xD3. Mixing up such a pair would press the wrong key.
    const struct {
        const char* name;
        int code;
    } names[] = {
        {"Z", 0x2C},      {"LALT", 0x38},   {"DECIMAL", 0x53}, {"LSHIFT", 0x2A},  {"LCTRL", 0x1D},
        {"NUMPAD0", 0x52}, {"TAB", 0x0F},   {"RETURN", 0x1C},  {"UP", 0xC8},      {"U", 0x16},
        {"DOWN", 0xD0},   {"J", 0x24},      {"LEFT", 0xCB},    {"H", 0x23},       {"RIGHT", 0xCD},
        {"K", 0x25},      {"END", 0xCF},    {"DELETE", 0xD3},  {"NUMPAD8", 0x48}, {"NUMPAD5", 0x4C},
        {"NUMPAD4", 0x4B}, {"NUMPAD6", 0x4D}, {"M", 0x32},     {"R", 0x13},       {"ESCAPE", 0x01},
        {"F5", 0x3F},     {"F7", 0x41},     {"1", 0x02},       {"9", 0x0A},       {"I", 0x17},
        {"S", 0x1F},
    };
    for (const auto& n : names) EXPECT_EQ(ScanCodeForKeyName(n.name), n.code) << n.name;
    EXPECT_EQ(ScanCodeForKeyName("z"), -1);  // names are fixed, upper case
    EXPECT_EQ(ScanCodeForKeyName("SPACEBAR"), -1);
}

TEST(InputScript, MalformedLinesNameTheLine) {
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"1 2 Z\nx 2 Z\n", "line 2"},       {"5 4 Z\n", "line 1"},     {"1 2\n", "line 1"},
        {"1\n", "line 1"},                  {"0 3 Z\n", "line 1"},     {"# c\n1 2 BOGUS\n", "line 2"},
        {"1 2 Z\n\n\n3 -4 Z\n", "line 4"},  {"1.5 2 Z\n", "line 1"},
    };
    for (const auto& c : cases) {
        const InputScriptResult r = ParseInputScript(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        // The error has to begin with the line's number, not merely contain it.
        EXPECT_EQ(r.error.rfind(c.line, 0), 0u) << c.text << " -> " << r.error;
    }
}

}  // namespace
