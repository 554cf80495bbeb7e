// The program as scripts use it: headless runs of the real binary with its
// options, scripted keys, exit files and exit statuses.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness.h"


namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;     // exit status, or 128 + signal
    std::string errors;  // what the program wrote to stderr
};

// `environment` entries (NAME=value) go before the inherited ones, so they win.
pid_t Start(const std::vector<std::string>& args, const fs::path& errorFile,
            std::vector<std::string> environment = {}) {
    // Returns while the program is still running, so the caller must pass the process to Finish,
    // with the same error file.
    return test::StartProgram(args, errorFile, {}, environment);
}

RunResult Finish(pid_t pid, const fs::path& errorFile) {
    RunResult r;
    // The wait comes before the file is read; otherwise the error text could still be incomplete.
    r.status = test::FinishProgram(pid);
    const std::vector<uint8_t> bytes = test::ReadFile(errorFile);
    r.errors.assign(bytes.begin(), bytes.end());
    return r;
}

class Program : public testing::Test {
protected:
    RunResult Brisca(const std::vector<std::string>& args) { return Finish(Start(args, dir / "stderr.txt"), dir / "stderr.txt"); }
    // Runs the probe cartridge and returns its RAM dump.
    std::vector<uint8_t> Probe(std::vector<std::string> args, RunResult* run = nullptr) {
        // The common options go in front and the image goes last, with the caller's options
        // between them.
        args.insert(args.begin(), {"--headless", "--dump-ram", (dir / "ram.bin").string()});
        args.push_back(test::CartPath("program_probe"));
        const RunResult r = Brisca(args);
        if (run) *run = r;
        // A failed run is recorded but does not stop the test, because ASSERT macros cannot be
        // used in a function that returns a value. Callers should check the dump's size before
        // relying on its contents.
        EXPECT_EQ(r.status, 0) << r.errors;
        return test::ReadFile(dir / "ram.bin");
    }
    std::string Script(const std::string& text, const std::string& name = "keys.txt") {
        const fs::path p = dir / name;
        test::WriteFile(p, std::vector<uint8_t>(text.begin(), text.end()));
        return p.string();
    }
    // The probe keeps its frame count at $0300, low byte first: 37 is stored as 0x25, 0x00.
    static int Frames(const std::vector<uint8_t>& ram) { return ram[0x300] | (ram[0x301] << 8); }
    test::TempDir dir;
};

TEST_F(Program, RunsTheAskedNumberOfFrames) {
    const std::vector<uint8_t> ram = Probe({"--frames", "37"});
    // 2048 bytes of RAM plus 8192 from $6000 make 10240. This is an ASSERT because the lines below
    // index into the dump.
    ASSERT_EQ(ram.size(), 10240u);
    EXPECT_EQ(Frames(ram), 37);
    EXPECT_EQ(ram[0x302], 1);            // one reset: power-on
    EXPECT_EQ(ram[0x800], 0xA5);          // $6000, after the 2 KB of RAM
}

// A script line gives the first and last frame, both included, then the keys held. Z with RETURN
// reads 0x90, bits 7 and 4, and also 0x02 on $4017; LEFT with K reads 0x03. END shows only on
// $4017.
TEST_F(Program, ScriptedKeysReachTheControllerPorts) {
    const std::vector<uint8_t> ram =
        Probe({"--frames", "12", "--input", Script("# comment\n3 4 Z RETURN\n6 6 LEFT K\n8 8 END\n")});
    const struct {
        int frame;
        uint8_t buttons;    // A in bit 7 ... Right in bit 0
        uint8_t expansion;  // $4017
    } expected[] = {
        {2, 0x00, 0x00}, {3, 0x90, 0x02}, {4, 0x90, 0x02}, {5, 0x00, 0x00},
        {6, 0x03, 0x00}, {7, 0x00, 0x00}, {8, 0x00, 0x08}, {9, 0x00, 0x00},
    };
    // The probe logs one byte per frame, from $0400 for the buttons and from $0500 for $4017.
    // Frames 2, 5, 7 and 9 check that nothing is held outside the scripted ranges.
    for (const auto& e : expected) {
        EXPECT_EQ(ram[0x400 + e.frame], e.buttons) << "frame " << e.frame;
        EXPECT_EQ(ram[0x500 + e.frame], e.expansion) << "frame " << e.frame;
    }
}

TEST_F(Program, ResetAndQuitKeys) {
    const std::vector<uint8_t> ram = Probe({"--frames", "50", "--input", Script("3 3 R\n6 6 ESCAPE\n")});
    EXPECT_EQ(ram[0x302], 2);  // power-on and the R key
    EXPECT_EQ(Frames(ram), 6);  // Escape ends the run after its frame
}

TEST_F(Program, ScreenshotIsA320By240Png) {
    const fs::path png = dir / "shot.png";
    const RunResult r = Brisca({"--headless", "--frames", "5", "--screenshot", png.string(), test::CartPath("program_probe")});
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::vector<uint8_t> bytes = test::ReadFile(png);
    // The fields read below end at byte 23, so a shorter file must stop the test here.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    // PNG numbers are big-endian. After the 8-byte signature and the first chunk's length and
    // type, the width is at byte 16 and the height at byte 20.
    auto be32 = [&](size_t at) { return bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]; };
    EXPECT_EQ(be32(16), 320);
    EXPECT_EQ(be32(20), 240);
}

TEST_F(Program, SigtermEndsAfterThePassLikeEscape) {
    const fs::path ram = dir / "ram.bin";
    // No --frames is given, so the signal has to end this run.
    const pid_t pid = Start({"--headless", "--dump-ram", ram.string(), test::CartPath("program_probe")}, dir / "e.txt");
    // Gives the program time to start and take over the signal. If SIGTERM arrived earlier, its
    // default action would end the process and the status would be 128 + 15 = 143.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGTERM);
    const RunResult r = Finish(pid, dir / "e.txt");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(test::ReadFile(ram).size(), 10240u);  // the orderly exit wrote its files
}

TEST_F(Program, BadCommandLinesAndScriptsDoNotStart) {
    const fs::path ram = dir / "ram.bin";
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--frames", "0"}, "--frames"},
        {{"--bogus"}, "unknown option"},
        {{"--headless"}, "IMAGE"},
        {{"--input", Script("1 2 SPACEBAR\n", "a.txt")}, "line 1"},
        {{"--input", Script("1 2 Z\n2 1 Z\n", "b.txt")}, "line 2"},
        {{"--input", (dir / "missing.txt").string()}, "missing.txt"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--headless", "--dump-ram", ram.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The bare --headless case is the one that leaves out the image, to get the error about
        // the missing IMAGE argument.
        if (c.args[0] != "--headless") args.push_back(test::CartPath("program_probe"));
        const RunResult r = Brisca(args);
        EXPECT_NE(r.status, 0) << c.message;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        // The dump is written when a run ends, so its absence shows that no run took place. All
        // cases can share one path because none may create it.
        EXPECT_FALSE(fs::exists(ram)) << "the program started: " << c.message;
    }
}

TEST_F(Program, UnloadableImagesFailWithTheirMessage) {
    const fs::path junk = dir / "junk.nes";
    test::WriteFile(junk, {'N', 'O', 'P', 'E'});
    RunResult r = Brisca({"--headless", junk.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("Unknown File Format"), std::string::npos) << r.errors;
    // A file that does not exist gives the same message and status as one with the wrong contents.
    r = Brisca({"--headless", (dir / "absent.nes").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("Unknown File Format"), std::string::npos) << r.errors;
}

TEST_F(Program, HelpAndVersionExitCleanly) {
    EXPECT_EQ(Brisca({"--help"}).status, 0);
    EXPECT_EQ(Brisca({"--version"}).status, 0);
}

// The SDL backend under SDL's dummy drivers (no display, no sound card), in
// a window and full screen: its keys, picture and sound reach the same files
// as a headless run's. The probe reports the keys, picture_sprite draws.
TEST_F(Program, SdlBackendLeavesWhatAHeadlessRunLeaves) {
    const std::string keys = Script("3 4 Z RETURN\n6 6 LEFT K\n");
    // The tag names the three output files, so runs in different modes leave separate sets that
    // can be compared afterwards.
    auto run = [&](const std::string& tag, const std::vector<std::string>& mode, const char* cart) {
        std::vector<std::string> args = mode;
        args.insert(args.end(), {"--frames", "8", "--input", keys, "--screenshot", (dir / (tag + ".png")).string(),
                                 "--dump-ram", (dir / (tag + ".ram")).string(), "--record-audio",
                                 (dir / (tag + ".wav")).string(), test::CartPath(cart)});
        return Finish(Start(args, dir / "e.txt", {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}), dir / "e.txt");
    };
    // Full screen has no option of its own here: it is what the program does without --window or
    // --headless.
    const std::pair<std::string, std::vector<std::string>> modes[] = {{"window", {"--window"}}, {"full", {}}};
    for (const char* cart : {"program_probe", "picture_sprite"}) {
        const std::string headless = std::string(cart) + "-headless";
        const RunResult h = run(headless, {"--headless"}, cart);
        ASSERT_EQ(h.status, 0) << h.errors;
        for (const auto& [mode, args] : modes) {
            const std::string tag = std::string(cart) + "-" + mode;
            const RunResult r = run(tag, args, cart);
            // Only exit status 1 with a "Could not" message skips the test; other failures are
            // caught by the assertion below.
            if (r.status == 1 && r.errors.find("Could not") != std::string::npos)
                GTEST_SKIP() << "SDL has no dummy video driver here: " << r.errors;
            ASSERT_EQ(r.status, 0) << tag << ": " << r.errors;
            for (const char* kind : {".png", ".ram", ".wav"}) {
                const std::vector<uint8_t> made = test::ReadFile(dir / (tag + kind));
                // Two empty results would compare equal, so this check keeps missing output from
                // passing as a match.
                EXPECT_FALSE(made.empty()) << tag << kind;
                EXPECT_EQ(made, test::ReadFile(dir / (headless + kind))) << tag << kind;
            }
        }
    }
    // Not a black screen: the sprite cartridge's picture is in the shots.
    EXPECT_NE(test::ReadFile(dir / "picture_sprite-full.png"), test::ReadFile(dir / "program_probe-full.png"));
}

TEST_F(Program, UnwritableExitFilesAreReported) {
    // The directories "no" and "dir" are never created, so the screenshot cannot be opened for
    // writing. The failure must show in the exit status and name the file.
    const RunResult r = Brisca({"--headless", "--frames", "2", "--screenshot", (dir / "no" / "dir" / "s.png").string(),
                          test::CartPath("program_probe")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("s.png"), std::string::npos) << r.errors;
}

}  // namespace
