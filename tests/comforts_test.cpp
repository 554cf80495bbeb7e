// The player's comforts: pause, fast-forward, full screen, screenshots and
// notices, through the host contract and through the real program. None of
// them may change the emulation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "host/headless_host.h"
#include "host/key_latch.h"
#include "host/png_codec.h"
#include "host/screen.h"
#include "shell/comforts.h"
#include "shell/input_script.h"
#include "shell/main_loop.h"
#include "shell/session.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;


// A host whose focus and full-screen state the test holds.
struct FakeHost {
    // Static, because the record's entries are plain functions with no object to keep state in.
    // The values therefore outlive a test and have to be reset before the next one.
    static bool focused;
    static int toggles;
    static bool fastForward;
    static std::string title, overlay;
    static bool HasFocus() { return focused; }
    static void Toggle() { ++toggles; }
    static void SetFastForward(bool on) { fastForward = on; }
    static void SetTitle(const char* text) { title = text; }
    // A null text takes the overlay away; it is stored as an empty string because std::string
    // cannot be assigned from null.
    static void SetOverlay(const char* text) { overlay = text ? text : ""; }
};
bool FakeHost::focused = true;
int FakeHost::toggles = 0;
bool FakeHost::fastForward = false;
std::string FakeHost::title, FakeHost::overlay;

// Entries not named here are null: this host has no picture, sound, keys or pads. Keys can then
// come only from a test's script, and a pass has to cope with the absent entries.
const HostRecord FakeRecord = {
    .hasFocus = FakeHost::HasFocus,
    .toggleFullScreen = FakeHost::Toggle,
    .setOverlay = FakeHost::SetOverlay,
    .setTitle = FakeHost::SetTitle,
    .setFastForward = FakeHost::SetFastForward,
};

// Passes of the probe cartridge in this process, keys from a script.
class Passes : public testing::Test {
protected:
    void SetUp() override {
        FakeHost::focused = true;
        FakeHost::toggles = 0;
        FakeHost::fastForward = false;
        FakeHost::title.clear();
        FakeHost::overlay.clear();
        const fs::path image = dir / "probe.nes";
        // The tests work on a copy in the temporary directory, since snapshots and screenshots are
        // written beside the image.
        fs::copy_file(test::CartPath("program_probe"), image);
        session.console = console.get();
        session.imagePath = image.string();
        ASSERT_TRUE(LoadImageFile(*console, image.string()));
    }
    // The console lets go of its host before the host is closed, so it is not left with a closed
    // one. FakeRecord has no close entry and needs none.
    void TearDown() override {
        SetConsoleHost(*console, nullptr);
        if (session.host == &HeadlessHost && HeadlessHost.close) HeadlessHost.close();
    }
    // The record is open already.
    void UseHost(const HostRecord& host) {
        // Session and console each keep their own pointer to the host: the session drives keys,
        // focus and title, the console hands over pictures. Setting one without the other would
        // split a test between two hosts.
        session.host = &host;
        SetConsoleHost(*console, &host);
    }
    // The session keeps a pointer to script_, so the parsed script is copied into the fixture to
    // outlive this call. A second call replaces the script in place while the pass count runs on.
    void Script(const std::string& text) {
        const InputScriptResult parsed = ParseInputScript(text);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        script_ = parsed.script;
        session.script = &script_;
    }
    // StartMainLoop begins the pass count anew, so a script's pass numbers are relative to the
    // latest Run. Calling RunPass directly afterwards continues the count: after Run(8) the next
    // pass is 9.
    void Run(int passes) {
        MainLoopSettings settings;
        StartMainLoop(session, settings);
        for (int i = 0; i < passes; ++i) RunPass(session);
    }
    // The probe cartridge counts its frames in RAM, low byte at $0300 and high byte at $0301: 0x2C
    // and 0x01 make 300. It measures emulated frames, not passes, which is how a pause becomes
    // visible.
    int FramesCounted() const { return ConsoleRam(*console)[0x300] | ConsoleRam(*console)[0x301] << 8; }
    // Declared before the session, which holds a bare pointer to it, and so destroyed after it.
    ConsolePtr console = MakeConsole();
    Session session;
    test::TempDir dir;
    InputScript script_;
};

TEST_F(Passes, PauseHoldsTheMachineStillAndResumesWhereItStopped) {
    UseHost(FakeRecord);
    // A script line is first pass, last pass, key. P acts before the frame of its own pass: passes
    // 1-9 run, 10-19 stand still, 20-40 run, which is 9 + 21 = 30 frames.
    Script("10 10 P\n20 20 P\n");
    Run(40);
    // Passes 10-19 ran no frame.
    EXPECT_EQ(FramesCounted(), 30);
}

TEST_F(Passes, LosingTheFocusPausesUnlessAutoPauseIsOff) {
    UseHost(FakeRecord);
    MainLoopSettings settings;
    StartMainLoop(session, settings);
    for (int i = 0; i < 5; ++i) RunPass(session);
    // Focus is looked at in each pass, so the first pass without it already runs no frame and the
    // count stays at 5.
    FakeHost::focused = false;
    for (int i = 0; i < 5; ++i) RunPass(session);
    EXPECT_EQ(FramesCounted(), 5);
    FakeHost::focused = true;
    for (int i = 0; i < 5; ++i) RunPass(session);
    EXPECT_EQ(FramesCounted(), 10);
    // Changed after StartMainLoop on purpose: the setting takes effect in a running session.
    session.comfortSettings.autoPause = false;
    FakeHost::focused = false;
    for (int i = 0; i < 5; ++i) RunPass(session);
    EXPECT_EQ(FramesCounted(), 15);
}

TEST_F(Passes, F11TogglesOncePerPressAndFastForwardFollowsTheKey) {
    UseHost(FakeRecord);
    // F11 is down for three passes and then for one, and each press counts once, giving 2 toggles
    // rather than 4.
    Script("3 5 F11\n8 8 F11\n10 12 GRAVE\n");
    Run(9);
    EXPECT_EQ(FakeHost::toggles, 2);
    EXPECT_FALSE(FastForwarding(session));
    for (int i = 0; i < 2; ++i) RunPass(session);  // passes 10, 11
    EXPECT_TRUE(FastForwarding(session));
    EXPECT_TRUE(FakeHost::fastForward);
    // Pass 12 is the last with the key down; the release is seen in pass 13.
    RunPass(session);
    RunPass(session);  // pass 13: let go
    EXPECT_FALSE(FakeHost::fastForward);
    // Fast or not, every pass ran its frame.
    EXPECT_EQ(FramesCounted(), 13);
}

TEST_F(Passes, NoticesShowOverThePictureOnlyNeverInTheScreenOrTheRam) {
    ASSERT_TRUE(HeadlessHost.open(HostSettings{}));
    UseHost(HeadlessHost);
    Run(2);
    // Copied after pass 2, before a notice is up, because the host reuses its picture. It is the
    // reference for what the screen should still hold once text is shown.
    std::vector<uint16_t> before(HeadlessShownPicture(), HeadlessShownPicture() + ScreenWidth * ScreenHeight);
    // The swap leaves the pass count alone, so F5 falls in the very next pass, the third. Saving
    // the snapshot is what raises the notice.
    Script("3 3 F5\n");
    RunPass(session);
    const std::vector<uint8_t> ram(ConsoleRam(*console), ConsoleRam(*console) + 0x800);
    const uint16_t* shown = HeadlessShownPicture();
    const uint16_t* screen = &HostScreen.pixels[0][0];
    EXPECT_NE(std::memcmp(shown, screen, sizeof(uint16_t) * ScreenWidth * ScreenHeight), 0) << "no text shown";
    EXPECT_EQ(std::vector<uint16_t>(screen, screen + ScreenWidth * ScreenHeight), before) << "text in the screen";
    EXPECT_TRUE(fs::exists(dir / "probe.sta"));

    // The same passes with the notices off leave the same RAM and show nothing.
    session.comfortSettings.messages = false;
    // Loading the image again starts the cartridge over. Run(3) then repeats the same three
    // passes, F5 included, so RAM can differ only if notices reach the emulation.
    ASSERT_TRUE(LoadImageFile(*console, (dir / "probe.nes").string()));
    Run(3);
    EXPECT_EQ(std::vector<uint8_t>(ConsoleRam(*console), ConsoleRam(*console) + 0x800), ram);
    EXPECT_EQ(std::memcmp(HeadlessShownPicture(), &HostScreen.pixels[0][0], sizeof(uint16_t) * ScreenWidth * ScreenHeight), 0);
}

TEST_F(Passes, SnapshotKeysAndResetWorkWhilePausedAndThePictureShowsTheirState) {
    ASSERT_TRUE(HeadlessHost.open(HostSettings{}));
    UseHost(HeadlessHost);
    // Paused after 4 frames, F5; 6 frames on (passes 9-14), paused again, F7;
    // resumed from pass 19.
    Script("5 5 P\n7 7 F5\n9 9 P\n15 15 P\n17 17 F7\n19 19 P\n");
    // Passes 1-4 run a frame each; the pause begins in pass 5 and F5 falls in pass 7, so the
    // snapshot holds frame count 4.
    Run(8);
    EXPECT_EQ(FramesCounted(), 4);
    EXPECT_TRUE(fs::exists(dir / "probe.sta")) << "F5 while paused saved the snapshot";
    // Passes 9-14 add six frames to the four, and 15 and 16 are paused again.
    for (int i = 0; i < 8; ++i) RunPass(session);  // passes 9-16
    EXPECT_EQ(FramesCounted(), 10);
    const uint64_t presented = HostScreen.presentedFrames;
    RunPass(session);  // 17: F7
    EXPECT_EQ(FramesCounted(), 4) << "F7 while paused loaded the snapshot";
    // A paused pass normally presents nothing. After a load one picture is drawn so that the
    // player sees the restored state, and that must not advance the machine.
    EXPECT_EQ(HostScreen.presentedFrames, presented + 1) << "the paused picture was drawn anew";
    RunPass(session);  // 18, still paused
    EXPECT_EQ(FramesCounted(), 4) << "drawing the picture left the machine as loaded";
    for (int i = 0; i < 4; ++i) RunPass(session);  // 19-22
    // Passes 19-22 run on from the loaded state: 4 + 4 = 8, not 10 + 4.
    EXPECT_EQ(FramesCounted(), 8);

    // R while paused resets the console and shows the picture after it.
    Script("3 3 P\n5 5 R\n");
    ASSERT_TRUE(LoadImageFile(*console, (dir / "probe.nes").string()));
    // The pause begins in pass 3, which leaves pass 5 with its R for the captured call below.
    Run(4);
    const uint64_t before = HostScreen.presentedFrames;
    testing::internal::CaptureStderr();
    RunPass(session);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("console reset"), std::string::npos) << said;
    EXPECT_EQ(HostScreen.presentedFrames, before + 1);
}

TEST_F(Passes, APauseShowsInTheWindowTitle) {
    UseHost(FakeRecord);
    // With notices off the title is the remaining sign of a pause, so it must not depend on this
    // setting.
    session.comfortSettings.messages = false;
    Script("3 3 P\n5 5 P\n");
    Run(3);
    EXPECT_EQ(FakeHost::title, "Paused - probe.nes - Brisca");
    RunPass(session);
    RunPass(session);
    EXPECT_EQ(FakeHost::title, "probe.nes - Brisca");
}

TEST_F(Passes, F12WritesTheWholePictureOrTheCroppedOne) {
    ASSERT_TRUE(HeadlessHost.open(HostSettings{}));
    UseHost(HeadlessHost);
    Script("3 3 F12\n");
    Run(3);
    // Changed between two runs of the same three passes, so both screenshots show the same frame.
    // The second takes the next free number, 002, and leaves the first file alone.
    session.comfortSettings.cropOverscan = true;
    ASSERT_TRUE(LoadImageFile(*console, (dir / "probe.nes").string()));
    Run(3);
    const DecodedPng whole = DecodePngRgb(test::ReadFile(dir / "probe-001.png"));
    const DecodedPng cropped = DecodePngRgb(test::ReadFile(dir / "probe-002.png"));
    ASSERT_TRUE(whole.ok && cropped.ok) << whole.error << cropped.error;
    EXPECT_EQ(whole.width, 256);
    EXPECT_EQ(whole.height, 240);
    EXPECT_EQ(cropped.width, 256);
    EXPECT_EQ(cropped.height, 224);
    // The same frame: the cropped picture is lines 8-231 of the whole one.
    EXPECT_EQ(cropped.rgb, std::vector<uint8_t>(whole.rgb.begin() + 3 * 256 * 8, whole.rgb.begin() + 3 * 256 * 232));
}

TEST(UnsupportedBoard, TheWindowSaysSoToo) {
    test::TempDir dir;
    const fs::path image = dir / "odd.nes";
    // The third number is the mapper, 99, a board the emulator does not have. Loading still
    // succeeds; the lack is only reported.
    test::WriteFile(image, test::MakeImage({2, 1, 99, 0}));
    ConsolePtr console = MakeConsole();
    // The load reports the board on stderr as well. That text is captured and dropped, as this
    // test is about the window.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(LoadImageFile(*console, image.string()));
    testing::internal::GetCapturedStderr();
    Session session;
    session.console = console.get();
    session.imagePath = image.string();
    session.host = &FakeRecord;
    // The overlay is static and may hold another test's text; once cleared, what is found below
    // comes from StartMainLoop, before a single pass has run.
    FakeHost::overlay.clear();
    StartMainLoop(session, MainLoopSettings{});
    EXPECT_EQ(FakeHost::overlay, "mapper 99 is not supported");
}

TEST(KeyLatch, ATapBetweenTwoReadsCountsAsHeldOnce) {
    KeyLatchRecord latch{};
    uint8_t keys[256] = {};
    LatchKeyPress(latch, 0x3F);  // down and up again before the read
    TakeLatchedKeys(latch, keys);
    EXPECT_EQ(keys[0x3F], 0x80);
    // The caller's array is wiped, so a 0x80 after the second read could only come from the latch,
    // which the first read has to empty.
    std::memset(keys, 0, sizeof keys);
    TakeLatchedKeys(latch, keys);
    EXPECT_EQ(keys[0x3F], 0) << "the tap counts in one read only";
}

// The real program, headless, with scripted keys.
class ProgramComforts : public testing::Test {
protected:
    // The arguments are taken by value because the list is extended at both ends. The run starts
    // in the temporary directory, which lets the tests use bare file names for input and output.
    test::ProgramRun Brisca(std::vector<std::string> args) {
        args.insert(args.begin(), "--headless");
        args.push_back("probe.nes");
        return test::RunProgram(args, dir.path());
    }
    // The program takes its script from a file, so the keys are written out here. F12 falls in
    // passes 5 and 8; a run shorter than that takes fewer screenshots.
    void SetUp() override {
        fs::copy_file(test::CartPath("program_probe"), dir / "probe.nes");
        const std::string keys = "5 5 F12\n8 8 F12\n";
        test::WriteFile(dir / "keys.txt", std::vector<uint8_t>(keys.begin(), keys.end()));
    }
    test::TempDir dir;
};

// The rows of `png` (3 bytes a pixel) from `top`, `count` of them, columns
// from `left`, 256 of them.
std::vector<uint8_t> Rows(const DecodedPng& png, int left, int top, int count) {
    std::vector<uint8_t> out;
    for (int y = top; y < top + count; ++y) {
        // Rows lie end to end without padding. For left 32, top 8 and width 320 the first byte is
        // 3 * (8 * 320 + 32) = 7776. The block must lie inside the picture, for no bound is
        // checked.
        const auto row = png.rgb.begin() + 3 * (static_cast<ptrdiff_t>(y) * png.width + left);
        out.insert(out.end(), row, row + 3 * 256);
    }
    return out;
}

TEST_F(ProgramComforts, F12WritesNumberedScreenshotsOfTheShownFrame) {
    test::ProgramRun run = Brisca({"--frames", "9", "--input", "keys.txt"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("screenshot written to"), std::string::npos) << run.errors;
    ASSERT_TRUE(fs::exists(dir / "probe-001.png"));
    ASSERT_TRUE(fs::exists(dir / "probe-002.png"));
    // Pressed in pass 5, it shows what frame 4 left on the screen: the whole
    // 256 x 240 picture, without the screen's borders.
    run = Brisca({"--frames", "4", "--screenshot", "shot.png"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const DecodedPng picture = DecodePngRgb(test::ReadFile(dir / "probe-001.png"));
    const DecodedPng screen = DecodePngRgb(test::ReadFile(dir / "shot.png"));
    ASSERT_TRUE(picture.ok && screen.ok) << picture.error << screen.error;
    EXPECT_EQ(picture.width, 256);
    EXPECT_EQ(picture.height, 240);
    ASSERT_EQ(screen.width, 320);
    EXPECT_EQ(Rows(picture, 0, 8, 224), Rows(screen, 32, 8, 224));
    // A third run numbers on and overwrites nothing.
    const std::vector<uint8_t> first = test::ReadFile(dir / "probe-001.png");
    // Six passes reach only the first F12, so exactly one new file, 003, is due.
    run = Brisca({"--frames", "6", "--input", "keys.txt"});
    EXPECT_TRUE(fs::exists(dir / "probe-003.png"));
    EXPECT_EQ(test::ReadFile(dir / "probe-001.png"), first);
}

TEST_F(ProgramComforts, APausedRunEndsWithTheRamOfAShorterOne) {
    const std::string keys = "10 10 P\n20 20 P\n";
    test::WriteFile(dir / "pause.txt", std::vector<uint8_t>(keys.begin(), keys.end()));
    // The frame limit counts passes, paused ones included: 40 passes less the ten paused are the
    // 30 frames of the plain run. Equal dumps show that pausing leaves no trace in RAM.
    test::ProgramRun run = Brisca({"--frames", "40", "--input", "pause.txt", "--dump-ram", "paused.bin"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find("brisca: paused"), std::string::npos);
    run = Brisca({"--frames", "30", "--dump-ram", "plain.bin"});
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(test::ReadFile(dir / "paused.bin"), test::ReadFile(dir / "plain.bin"));
}

}  // namespace
