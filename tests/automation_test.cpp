// Driven runs of the program: test cartridges reporting at $6000, exit
// conditions, frame hashes and the expected picture.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/png_codec.h"
#include "shell/automation.h"
#include "shell/options.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

// Runs the program headless on test cartridges and judges it by what a user or script would see:
// exit status, the two output streams and the files it leaves. Place fills the temporary directory
// with the cartridge and key script, and must come before Run, which names both files on the
// command line. Runs within one test share that directory, so a battery file, recording or picture
// from one run can feed the next. The option parser and the hash function are also called
// directly.
class Automation : public testing::Test {
protected:
    test::TempDir dir;

    // The cartridge copied in as game.nes; `keys` as the input script.
    void Place(const std::string& cart, const std::string& keys = {}) {
        // A test may place a cartridge more than once, and copy_file would fail on the existing
        // game.nes without overwrite_existing. Other files stay as they are, game.sav among them.
        fs::copy_file(test::CartPath(cart), dir / "game.nes", fs::copy_options::overwrite_existing);
        // Opening the stream truncates the old script. With no keys it still leaves an empty file,
        // which Run needs because it passes --input keys.txt each time.
        std::ofstream(dir / "keys.txt") << keys;
    }
    // The caller's arguments go between the fixed options and the image name, which comes last. An
    // option and its value are two neighbouring elements.
    test::ProgramRun Run(std::vector<std::string> args) {
        std::vector<std::string> all = {"--headless", "--input", "keys.txt"};
        all.insert(all.end(), args.begin(), args.end());
        all.push_back("game.nes");
        return test::RunProgram(all, dir.path());
    }
    // A file that cannot be opened gives an empty list, so a missing hash file shows up as a wrong
    // line count. The newline ending the last line adds no extra entry.
    std::vector<std::string> Lines(const std::string& file) {
        std::ifstream in(dir / file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

// ---- The $6000 protocol.

TEST_F(Automation, TestCartridgeOutcomes) {
    struct Case {
        const char* name;
        const char* keys;  // held in frames 1-3
        int status;
        const char* output;
        const char* says;  // on stderr
    };
    // One cartridge plays all five parts, and the keys held at the start choose which. A code it
    // reports becomes the exit status, as with 3; runs without a report end with a status of the
    // program's own.
    const Case cases[] = {
        {"passes", "", 0, "all passed\n", ""},
        {"fails with its code", "Z", 3, "failed: code 3\n", ""},
        {"passes after the reset it asked for", "LSHIFT", 0, "passed after reset\n", ""},
        {"never finishes", "TAB", StatusNotFinished, "", "did not finish within 600 frames"},
        {"never shows the signature", "RETURN", StatusNoSignature, "", "never showed its signature"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty string makes an empty script; "Z" becomes the line "1 3 Z", first frame, last
        // frame, then keys.
        Place("test_report", *c.keys ? std::string("1 3 ") + c.keys + "\n" : "");
        // The cases share a directory, so the battery file of the case before must not reach this
        // one. Removing a file that isn't there is no error, which the first case relies on.
        fs::remove(dir / "game.sav");
        const test::ProgramRun run = Run({"--test-rom", "--frames", "600"});
        EXPECT_EQ(run.status, c.status) << run.errors;
        EXPECT_EQ(run.output, c.output);
        // An empty text is found at position 0, so this holds for the passing cases whatever was
        // printed.
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    }
}

TEST_F(Automation, TheReadmesExampleCartridgePasses) {
    Place("ci_hello_test");
    const test::ProgramRun run = Run({"--test-rom"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "hello_test: 2 + 2 = 4, passed\n");
    // The same cartridge without the $6000 protocol: a byte in its RAM ends the run. The 600
    // frames only bound a run in which the flag is never set.
    const test::ProgramRun flag = Run({"--exit-when", "0x00F0=1", "--frames", "600"});
    EXPECT_EQ(flag.status, 0) << flag.errors;
}

TEST_F(Automation, AResetComesAtLeast100msAfterItWasAskedFor) {
    // The cartridge asks after its tenth vertical blank (frame 10) and,
    // reset, reports after five more: the frames the run took show when
    // the reset came.
    Place("test_report", "1 3 LSHIFT\n");
    const test::ProgramRun run = Run({"--test-rom", "--frames", "600", "--frame-hashes", "hashes.txt"});
    ASSERT_EQ(run.status, 0) << run.errors;
    // One hash line is written per frame, so the line count is the length of the run: ten frames
    // before the request, the delay, and five after the reset.
    EXPECT_EQ(Lines("hashes.txt").size(), 10u + TestResetDelayFrames + 5u);
    // Six frames would last 99.8 ms, just too short; seven last 116.5 ms.
    EXPECT_GE(TestResetDelayFrames * 1000.0 / 60.0988, 100.0);
}

TEST_F(Automation, ALastRunsReportInBatteryRamIsNotTakenForThisRuns) {
    Place("test_report", "1 3 Z\n");
    ASSERT_EQ(Run({"--test-rom", "--frames", "600"}).status, 3);
    // Without a saved report from the first run, the second would prove nothing.
    ASSERT_TRUE(fs::exists(dir / "game.sav"));
    // The same battery file, now a passing run: the old code 3 must not end it.
    std::ofstream(dir / "keys.txt") << "";
    const test::ProgramRun run = Run({"--test-rom", "--frames", "600"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.output, "all passed\n");
}

// ---- Exit conditions.

TEST(AutomationOptions, ExitConditionsParse) {
    struct Case {
        const char* text;
        bool ok;
        uint16_t address;
        uint8_t mask, value;
        bool notEqual;
    };
    // Numbers may be decimal, 0x or $ hexadecimal, and a condition without a mask gets 0xFF.
    // Addresses end at 0xFFFF, masks and values at 0xFF. In the rows marked false the remaining
    // fields are not compared.
    const Case cases[] = {
        {"0x6000=1", true, 0x6000, 0xFF, 1, false},
        {"$10!=$FF", true, 0x10, 0xFF, 0xFF, true},
        {"16&0x80=128", true, 16, 0x80, 0x80, false},
        {"0x300&3!=0", true, 0x300, 3, 0, true},
        {"0x10000=1", false, 0, 0, 0, false},
        {"0x10=256", false, 0, 0, 0, false},
        {"0x10&0x1FF=1", false, 0, 0, 0, false},
        {"0x10&0x0F=0x10", false, 0, 0, 0, false},  // can never match
        {"0x10", false, 0, 0, 0, false},
        {"=1", false, 0, 0, 0, false},
        {"0x10=", false, 0, 0, 0, false},
        {"0x10==1", false, 0, 0, 0, false},
        {"-1=1", false, 0, 0, 0, false},
        {"0x=1", false, 0, 0, 0, false},
        {"12ab=1", false, 0, 0, 0, false},
        {"99999999999999999999=1", false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExitCondition e;
        std::string why;
        ASSERT_EQ(ParseExitCondition(c.text, e, why), c.ok) << why;
        if (!c.ok) {
            // The message must quote the whole condition, so that the user can tell which of
            // several --exit-when options was refused.
            EXPECT_NE(why.find(c.text), std::string::npos) << why;
            continue;
        }
        EXPECT_EQ(e.address, c.address);
        EXPECT_EQ(e.mask, c.mask);
        EXPECT_EQ(e.value, c.value);
        EXPECT_EQ(e.notEqual, c.notEqual);
    }
    // A status address needs at least one exit condition to go with it, and must fit 16 bits like
    // a condition's address. Conditions themselves may be repeated.
    EXPECT_FALSE(ParseOptions({"--exit-status-from", "0x10", "x.nes"}).ok);
    EXPECT_FALSE(ParseOptions({"--exit-when", "0x10=1", "--exit-status-from", "0x10000", "x.nes"}).ok);
    EXPECT_TRUE(ParseOptions({"--exit-when", "0x10=1", "--exit-when", "0x11!=0", "x.nes"}).ok);
}

TEST_F(Automation, ExitConditionsEndTheRunWithTheirStatus) {
    // program_probe counts frames at $0300 and writes $A5 to $6000.
    Place("program_probe");
    struct Case {
        std::vector<std::string> args;
        int status;
        size_t frames;  // hash lines written
    };
    // In the third row the counter's high digit first becomes 3 at 0x30, which is 48: hence 48
    // hash lines, and the counter itself as exit status. In the fourth the counter is already
    // nonzero after frame 1. In the last the limit of 50 comes before the count of 200.
    const Case cases[] = {
        {{"--exit-when", "0x300=20"}, 0, 20},                          // frame N counts N
        {{"--exit-when", "0x6000=0xA5"}, 0, 1},                        // any byte the CPU sees
        {{"--exit-when", "0x300&0xF0=0x30", "--exit-status-from", "0x300"}, 0x30, 48},
        {{"--exit-when", "0x300=200", "--exit-when", "0x300!=0"}, 0, 1},  // any one ends it
        {{"--exit-when", "0x300=200", "--frames", "50"}, StatusNotFinished, 50},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        SCOPED_TRACE(args[1]);
        args.insert(args.end(), {"--frame-hashes", "h.txt"});
        // Cases without a limit of their own get one far above their expected length, so a
        // condition that fails to match ends as a wrong status instead of a run without end.
        if (std::find(args.begin(), args.end(), "--frames") == args.end()) args.insert(args.end(), {"--frames", "5000"});
        const test::ProgramRun run = Run(args);
        EXPECT_EQ(run.status, c.status) << run.errors;
        EXPECT_EQ(Lines("h.txt").size(), c.frames);
    }
    // Malformed: exit 2 with the reason, before anything runs.
    const test::ProgramRun bad = Run({"--exit-when", "0x300=0x1FF"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.errors.find("0x1FF is not a byte"), std::string::npos) << bad.errors;
}

// ---- Symbols and breaks.

TEST_F(Automation, BreakAtALabelOrAnAddress) {
    Place("debug_banks");
    fs::copy_file(fs::path(test::CartPath("debug_banks")).replace_extension(".dbg"), dir / "game.dbg");
    // A symbol file that breaks off within its first line; the error has to give the file and
    // line, as "cut.dbg:1:".
    test::WriteFile(dir / "cut.dbg", {'v', 'e', 'r', 's', 'i', 'o', 'n'});
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* output;  // the start of stdout
        const char* says;    // on stderr
    };
    // Reaching the break is success, status 0; running out of frames first is StatusNotFinished; a
    // label or file that can't be resolved is status 2. Without symbols the report shows the bare
    // address, with no name in brackets.
    const Case cases[] = {
        {{"--symbols", "game.dbg", "--break-at", "bank1_entry"}, 0, "break at 8000 (bank1_entry): A=11 X=22", ""},
        {{"--break-at", "$8000"}, 0, "break at 8000: ", ""},
        {{"--symbols", "game.dbg", "--break-at", "0x1234"}, StatusNotFinished, "", "never reached --break-at 0x1234"},
        {{"--symbols", "game.dbg", "--break-at", "no_such_label"}, 2, "", "no_such_label"},
        {{"--break-at", "bank1_entry"}, 2, "", "bank1_entry"},  // no symbols: not a label
        {{"--symbols", "cut.dbg"}, 2, "", "cut.dbg:1:"},
        {{"--symbols", "missing.dbg"}, 2, "", "missing.dbg"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        SCOPED_TRACE(args.back());
        args.insert(args.end(), {"--frames", "60"});
        const test::ProgramRun run = Run(args);
        EXPECT_EQ(run.status, c.status) << run.errors;
        // Only the beginning is compared, as the rest of the break report is not fixed here.
        // substr accepts output shorter than the expected text, and an empty expectation matches
        // anything.
        EXPECT_EQ(run.output.substr(0, std::string(c.output).size()), c.output) << run.output;
        EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    }
}

// ---- Rewind and cheats through the program.

TEST_F(Automation, BackspaceRunsTheGameBackwardsExactly) {
    // program_probe counts frames at $0300: 100 frames on, 30 back, 30 on
    // again end where 100 frames alone do, byte for byte.
    Place("program_probe", "101 130 BACKSPACE\n");
    // The frame limit counts passes, including those spent going back: 100 forward, 30 back to
    // frame 70, then 30 forward to 100 makes 160 passes.
    ASSERT_EQ(Run({"--rewind-seconds", "10", "--frames", "160", "--dump-ram", "rewound.bin"}).status, 0);
    std::ofstream(dir / "keys.txt") << "";
    ASSERT_EQ(Run({"--frames", "100", "--dump-ram", "plain.bin"}).status, 0);
    const std::vector<uint8_t> rewound = test::ReadFile(dir / "rewound.bin"), plain = test::ReadFile(dir / "plain.bin");
    ASSERT_EQ(rewound.size(), 10240u);
    EXPECT_EQ(rewound[0x300], 100);
    // Comparing the whole dump catches state that the rewind restored wrongly even where the
    // counter came out right.
    EXPECT_TRUE(rewound == plain);
    // Headless keeps no frames unless asked: Backspace does nothing then.
    std::ofstream(dir / "keys.txt") << "101 130 BACKSPACE\n";
    ASSERT_EQ(Run({"--frames", "160", "--dump-ram", "off.bin"}).status, 0);
    // With rewinding off, the 30 Backspace passes run forward like the others, so the counter
    // reaches 160.
    EXPECT_EQ(test::ReadFile(dir / "off.bin")[0x300], 160);
    EXPECT_EQ(Run({"--rewind-seconds", "-1"}).status, 2);
}

TEST_F(Automation, CheatsFromTheCommandLine) {
    Place("cheat_probe");
    // The first cheat is address?compare:value, the second address:value, all in hexadecimal.
    // $9000 lies in cartridge space, so the first one's effect is looked for in RAM at $0200.
    ASSERT_EQ(Run({"--cheat", "9000?11:55", "--cheat", "0300:77", "--frames", "10", "--dump-ram", "ram.bin"}).status, 0);
    const std::vector<uint8_t> ram = test::ReadFile(dir / "ram.bin");
    EXPECT_EQ(ram[0x200], 0x55);
    EXPECT_EQ(ram[0x300], 0x77);
    EXPECT_EQ(test::ReadFile(dir / "game.nes"), test::ReadFile(test::CartPath("cheat_probe"))) << "the image changed";
    // Six characters is a proper Game Genie length, so the refusal has to come from the letter Q,
    // which that alphabet lacks.
    const test::ProgramRun bad = Run({"--cheat", "SXIOPQ", "--frames", "10"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.errors.find("Q is not a Game Genie letter"), std::string::npos) << bad.errors;
}

// ---- Input recording, frame advance, slow motion.

TEST_F(Automation, ARecordingPlaysBackToTheSameFrames) {
    // Buttons, a reset, hot keys that are not recorded (F12), and a rewind
    // in the middle that takes frames back out of the recording.
    Place("program_probe", "20 40 Z RIGHT\n50 50 R\n60 90 LSHIFT K\n70 70 F12\n100 115 BACKSPACE\n120 140 TAB\n");
    // Backspace is held for 16 passes, which run no new frame and take 16 frames back: 200 - 16 -
    // 16 = 168 frames remain in the recording.
    const test::ProgramRun recorded = Run({"--rewind-seconds", "10", "--frames", "200", "--record-input", "rec.txt",
                                           "--dump-ram", "a.bin", "--screenshot", "a.png"});
    ASSERT_EQ(recorded.status, 0) << recorded.errors;
    std::ifstream in(dir / "rec.txt");
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "# brisca 0.1.0 input recording: 168 frames from power-on");
    // rfind with position 0 tries only the start of the line, so this is a prefix test.
    EXPECT_EQ(second.rfind("# image CRC-32 ", 0), 0u) << second;
    // The two header lines are already consumed, so the searches below see only the key entries.
    // Stream buffer iterators keep spaces and newlines, which the search for " R\n" depends on.
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("F12"), std::string::npos) << all;
    EXPECT_EQ(all.find("BACKSPACE"), std::string::npos) << all;
    EXPECT_NE(all.find(" R\n"), std::string::npos) << all;
    // Played back: the same RAM and picture after the same 168 frames.
    fs::copy_file(dir / "rec.txt", dir / "keys.txt", fs::copy_options::overwrite_existing);
    // The recording serves as the key script unchanged, header included. Its entries must count
    // frames, not passes: TAB, pressed in pass 120, belongs to frame 120 - 32 = 88.
    const test::ProgramRun played = Run({"--frames", "168", "--dump-ram", "b.bin", "--screenshot", "b.png"});
    ASSERT_EQ(played.status, 0) << played.errors;
    EXPECT_TRUE(test::ReadFile(dir / "a.bin") == test::ReadFile(dir / "b.bin"));
    EXPECT_TRUE(test::ReadFile(dir / "a.png") == test::ReadFile(dir / "b.png"));
    EXPECT_EQ(played.errors.find("another image"), std::string::npos) << played.errors;
    // On another image: a warning, and it runs.
    Place("picture_tiles");
    fs::copy_file(dir / "rec.txt", dir / "keys.txt", fs::copy_options::overwrite_existing);
    const test::ProgramRun other = Run({"--frames", "10"});
    EXPECT_EQ(other.status, 0);
    EXPECT_NE(other.errors.find("was recorded on another image"), std::string::npos) << other.errors;
}

TEST_F(Automation, SnapshotsDoNotLoadWhileRecording) {
    Place("program_probe", "10 10 F5\n20 20 F7\n");
    const test::ProgramRun run = Run({"--frames", "30", "--record-input", "rec.txt", "--dump-ram", "ram.bin"});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("snapshots are not loaded while input is recorded"), std::string::npos) << run.errors;
    // F5 saves at pass 10 and F7 asks for it at pass 20. Had it loaded, the counter would have
    // fallen back by about ten and ended near 20.
    EXPECT_EQ(test::ReadFile(dir / "ram.bin")[0x300], 30) << "the snapshot was loaded";
}

TEST_F(Automation, FrameAdvanceAndSlowMotion) {
    // program_probe counts its frames at $0300.
    const struct {
        const char* keys;
        // The counter after 40 passes. First row: nine frames before the pause, one in pass 10,
        // one in pass 20, and 11 in passes 30 to 40, 22 in all. Third row: 10 frames in the first
        // 20 passes, then 20 at full speed.
        int frames;
    } cases[] = {
        // Paused by F9 in pass 10 (which runs its frame), one frame at pass 20, P resumes at 30.
        {"10 10 F9\n20 20 F9\n30 30 P\n", 9 + 1 + 1 + 11},
        // Half speed from pass 1: frames in the even passes.
        {"1 1 F10\n", 20},
        // Back to full speed at pass 21.
        {"1 1 F10\n21 21 F10\n", 10 + 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Place("program_probe", c.keys);
        ASSERT_EQ(Run({"--frames", "40", "--dump-ram", "ram.bin"}).status, 0);
        EXPECT_EQ(test::ReadFile(dir / "ram.bin")[0x300], c.frames);
    }
}

// ---- Frame hashes.

TEST_F(Automation, FrameHashesRepeatAndFollowTheInput) {
    Place("program_probe");
    ASSERT_EQ(Run({"--frames", "40", "--frame-hashes", "a.txt"}).status, 0);
    ASSERT_EQ(Run({"--frames", "40", "--frame-hashes", "b.txt"}).status, 0);
    std::ofstream(dir / "keys.txt") << "30 30 Z\n";
    ASSERT_EQ(Run({"--frames", "40", "--frame-hashes", "c.txt"}).status, 0);
    const std::vector<std::string> a = Lines("a.txt"), b = Lines("b.txt"), c = Lines("c.txt");
    ASSERT_EQ(a.size(), 40u);
    EXPECT_EQ(a, b);
    // "N PICTURE RAM": 16 hex digits each.
    for (size_t i = 0; i < a.size(); ++i) {
        std::istringstream words(a[i]);
        std::string n, picture, ram;
        words >> n >> picture >> ram;
        EXPECT_EQ(n, std::to_string(i + 1));
        EXPECT_EQ(picture.size(), 16u);
        EXPECT_EQ(ram.size(), 16u);
    }
    // The button seen in frame 30 changes the RAM from there on, not before.
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + 29, c.begin()));
    // The text from the last space on is the RAM hash. It is compared alone because the picture
    // need not change in the frame that first sees the button.
    EXPECT_NE(a[29].substr(a[29].rfind(' ')), c[29].substr(c[29].rfind(' ')));
    // The documented hash.
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(Fnv1a64(abc, 3), 0xe71fa2190541574bu);
    // Empty input returns the hash's starting value, and the null pointer must not be read when
    // the length is 0.
    EXPECT_EQ(Fnv1a64(nullptr, 0), 0xcbf29ce484222325u);
}

// ---- The expected picture.

TEST_F(Automation, ExpectedPictureMatchesOrIsDiffed) {
    Place("picture_tiles");
    // The program's own 320 x 240 screenshot is its own expectation.
    ASSERT_EQ(Run({"--frames", "30", "--screenshot", "shot.png"}).status, 0);
    test::ProgramRun same = Run({"--frames", "30", "--expect-screenshot", "shot.png"});
    EXPECT_EQ(same.status, 0) << same.errors;
    // A match leaves no diff file behind.
    EXPECT_FALSE(fs::exists(dir / "shot-diff.png"));

    // Three pixels changed: exit 1, counted, the first named, the diff drawn.
    DecodedPng shot = DecodePngRgb(test::ReadFile(dir / "shot.png"));
    ASSERT_TRUE(shot.ok);
    const int marks[3][2] = {{40, 20}, {41, 20}, {100, 200}};
    // Flipping the top bit of red changes the pixel whatever its colour was. For x=40, y=20 the
    // byte is 3 * (20 * 320 + 40) = 19320.
    for (const auto& m : marks) shot.rgb[3 * (m[1] * 320 + m[0])] ^= 0x80;
    std::vector<uint8_t> png;
    ASSERT_TRUE(EncodePngRgb(320, 240, shot.rgb.data(), png));
    test::WriteFile(dir / "changed.png", png);
    const test::ProgramRun differs = Run({"--frames", "30", "--expect-screenshot", "changed.png"});
    EXPECT_EQ(differs.status, 1);
    EXPECT_NE(differs.errors.find("in 3 pixels, the first at x=40 y=20"), std::string::npos) << differs.errors;
    DecodedPng diff = DecodePngRgb(test::ReadFile(dir / "changed-diff.png"));
    ASSERT_TRUE(diff.ok);
    // The indexing below assumes rows of 320 pixels, so a wrong width has to stop the test here.
    ASSERT_EQ(diff.width, 320);
    for (const auto& m : marks) {
        const uint8_t* p = &diff.rgb[3 * (m[1] * 320 + m[0])];
        EXPECT_EQ(p[0], 255);
        EXPECT_EQ(p[1], 0);
        EXPECT_EQ(p[2], 255);
    }
    // The pixel right beside two marked ones. Marks are magenta with no green, so any green here
    // shows that it was not marked.
    EXPECT_NE(diff.rgb[3 * (20 * 320 + 42) + 1], 0) << "an equal pixel is marked";

    // A 256 x 240 picture: the drawn lines. Black everywhere differs from
    // the tiles; the borders of the 320 x 240 screen are not part of it.
    std::vector<uint8_t> black(256 * 240 * 3, 0);
    ASSERT_TRUE(EncodePngRgb(256, 240, black.data(), png));
    test::WriteFile(dir / "black.png", png);
    const test::ProgramRun full = Run({"--frames", "30", "--expect-screenshot", "black.png"});
    EXPECT_EQ(full.status, 1);
    EXPECT_TRUE(fs::exists(dir / "black-diff.png"));
}

TEST_F(Automation, ExpectedPictureThatCannotServeIsRefusedFirst) {
    Place("picture_tiles");
    std::vector<uint8_t> png;
    std::vector<uint8_t> small(10 * 10 * 3, 0);
    ASSERT_TRUE(EncodePngRgb(10, 10, small.data(), png));
    test::WriteFile(dir / "small.png", png);
    test::WriteFile(dir / "text.png", {'h', 'e', 'l', 'l', 'o'});
    // This must follow the writing of small.png, whose bytes are cut here. Half of them still
    // begin with the PNG signature, so the file is recognised as a PNG and then found incomplete,
    // unlike text.png.
    png.resize(png.size() / 2);
    test::WriteFile(dir / "cut.png", png);
    const std::pair<const char*, const char*> cases[] = {
        {"small.png", "a picture of 10x10"},
        {"text.png", "not a PNG picture"},
        {"cut.png", "damaged or cut short"},
        {"missing.png", "missing.png"},
    };
    for (const auto& [file, says] : cases) {
        SCOPED_TRACE(file);
        const test::ProgramRun run = Run({"--frames", "5", "--expect-screenshot", file});
        // Status 2 means the expectation could not be used; a picture that was compared and
        // differs gives 1.
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.errors.find(says), std::string::npos) << run.errors;
    }
}

}  // namespace
