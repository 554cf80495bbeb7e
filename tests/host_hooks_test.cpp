// The wiring of a host record into the core (shell/host_hooks.h): every
// entry reaches its hook and nothing else, uninstalling and failed opening
// leave every hook empty, and the main loop drives an installed record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/message.h"
#include "cpu/input.h"
#include "host/headless_host.h"
#include "host/host.h"
#include "shell/host_hooks.h"
#include "shell/keyboard.h"
#include "shell/main_loop.h"
#include "shell/platform.h"
#include "sound/audio_sink.h"
#include "sound/sound_output.h"
#include "tests/harness.h"
#include "video/display.h"

namespace {

// What the recording record was asked to do.
struct Calls {
    int open = 0, close = 0, present = 0, clear = 0, audio = 0;
    int pump = 0, keys = 0, pads = 0, pace = 0, message = 0;
    HostSettings settings;
    const uint16_t* picture = nullptr;
    int pitch = 0;
    std::vector<int16_t> samples;
    std::string caption, text;
    // Set to false before OpenHost to play a backend that cannot start.
    bool openSucceeds = true;
    bool closeAsked = false;  // what pumpEvents reports
};

// The record's entries are plain function pointers, made from lambdas that capture nothing, so a
// global is the only place they can leave their notes. Each test must start from a cleared one.
Calls Heard;

// Static storage keeps the record alive for as long as it is installed; InstalledHost hands back
// this very address.
const HostRecord Recorder = {
    .open =
        [](const HostSettings& s) {
            ++Heard.open;
            Heard.settings = s;
            return Heard.openSucceeds;
        },
    .close = [] { ++Heard.close; },
    .present =
        [](const uint16_t* picture, int pitch) {
            ++Heard.present;
            // Only the address is kept, not the pixels, so a test can tell which buffer was handed
            // over but not what it held at that moment.
            Heard.picture = picture;
            Heard.pitch = pitch;
        },
    .clearDisplay = [] { ++Heard.clear; },
    .playAudio =
        [](const int16_t* samples, int count) {
            ++Heard.audio;
            // Blocks are appended, so the samples of several deliveries stay in order and their
            // total can be checked.
            Heard.samples.insert(Heard.samples.end(), samples, samples + count);
        },
    .pumpEvents =
        [] {
            ++Heard.pump;
            return Heard.closeAsked;
        },
    .readKeys =
        [](uint8_t keys[256]) {
            ++Heard.keys;
            // The whole table is written on each call, so no key from an earlier read stays down;
            // then Z alone is pressed.
            std::memset(keys, 0, 256);
            keys[ScanCode::Z] = 0x80;  // controller 1's A
        },
    .readPads =
        [](uint8_t pad1[8], uint8_t pad2[8]) {
            ++Heard.pads;
            // ORs in a single button and leaves pad 1 alone, so a press seen on pad 1 can only
            // have come from the keys.
            pad2[PadStart] |= 0x80;
            (void)pad1;
        },
    .paceFrame = [] { ++Heard.pace; },
    .showMessage =
        [](const char* caption, const char* text) {
            ++Heard.message;
            Heard.caption = caption;
            Heard.text = text;
        },
};

// Only a picture: every other part absent.
const HostRecord PictureOnly = {
    .present = [](const uint16_t*, int) { ++Heard.present; },
};

// Hooks, input settings and `Heard` are global, so the fixture resets them before each test and
// takes the record out again afterwards, even when an assertion has ended the test early.
class HostHooks : public testing::Test {
protected:
    HostHooks() {
        Heard = {};
        SetInputScript(nullptr);
        SetQuitPass(0);
        SetKeyboardPass(1);
    }
    ~HostHooks() override {
        UninstallHost();
        SetQuitPass(0);
        SetKeyboardPass(1);
    }

    // Locking comes before presenting, in the order a frame is drawn. Whether a record is
    // listening shows only in `Heard.present`.
    static void PresentAFrame() {
        LockFrameSurface();
        PresentFrame();
    }
    // What reaches stderr while a message is shown.
    static std::string MessageOnStderr(const char* caption, const char* text) {
        // The capture has to start before the message is shown; an empty result means that some
        // host took the message.
        testing::internal::CaptureStderr();
        ShowMessage(caption, text);
        return testing::internal::GetCapturedStderr();
    }
    // Covers only the hooks in PlatformHooks. Pictures, sound and messages travel by other routes,
    // which the tests check by sending something and counting.
    static void ExpectEveryPlatformHookEmpty() {
        EXPECT_EQ(PlatformHooks.pumpMessages, nullptr);
        EXPECT_EQ(PlatformHooks.readKeys, nullptr);
        EXPECT_EQ(PlatformHooks.readPads, nullptr);
        EXPECT_EQ(PlatformHooks.paceFrame, nullptr);
        EXPECT_EQ(PlatformHooks.clearDisplay, nullptr);
    }
};

TEST_F(HostHooks, EveryEntryReachesItsHook) {
    InstallHost(Recorder);

    PresentAFrame();
    EXPECT_EQ(Heard.present, 1);
    // The record gets the core's own surface, not a copy, and the pitch counts pixels, not bytes.
    EXPECT_EQ(Heard.picture, &FrameSurface[0][0]);
    EXPECT_EQ(Heard.pitch, FrameSurfaceWidth);

    const int16_t block[] = {1, -2, 32767};
    DeliverAudio(block, 3);
    EXPECT_EQ(Heard.audio, 1);
    EXPECT_EQ(Heard.samples, (std::vector<int16_t>{1, -2, 32767}));

    EXPECT_EQ(MessageOnStderr("Caption", "Text"), "") << "the record shows it, not stderr";
    EXPECT_EQ(Heard.message, 1);
    EXPECT_EQ(Heard.caption, "Caption");
    EXPECT_EQ(Heard.text, "Text");

    // One call reads both keys and pads: Z becomes button A on pad 1, while Start on pad 2 comes
    // straight from readPads.
    ReadKeyboard();
    EXPECT_EQ(Heard.keys, 1);
    EXPECT_EQ(Heard.pads, 1);
    EXPECT_EQ(InputState.keys[ScanCode::Z], 0x80);
    EXPECT_EQ(InputState.pad1[PadA], 0x80) << "the record's keys drive the controllers";
    EXPECT_EQ(InputState.pad2[PadStart], 0x80) << "the record's pads are ORed in";

    ASSERT_NE(PlatformHooks.pumpMessages, nullptr);
    PlatformHooks.pumpMessages();
    EXPECT_EQ(Heard.pump, 1);
    // `closeAsked` is still false here, so pumping alone must not ask to quit.
    EXPECT_FALSE(QuitRequested());
    ASSERT_NE(PlatformHooks.paceFrame, nullptr);
    PlatformHooks.paceFrame();
    EXPECT_EQ(Heard.pace, 1);
    ASSERT_NE(PlatformHooks.clearDisplay, nullptr);
    PlatformHooks.clearDisplay();
    EXPECT_EQ(Heard.clear, 1);

    EXPECT_EQ(InstalledHost(), &Recorder);
    EXPECT_EQ(Heard.open, 0) << "installing does not open";
    EXPECT_EQ(Heard.close, 0);
}

TEST_F(HostHooks, UninstalledRecordHearsNothing) {
    InstallHost(Recorder);
    UninstallHost();
    EXPECT_EQ(InstalledHost(), nullptr);

    // The same three deliveries as with a record installed: the picture and the sound now reach no
    // record, and the message falls back to stderr.
    PresentAFrame();
    const int16_t block[] = {5, 6};
    DeliverAudio(block, 2);
    EXPECT_EQ(MessageOnStderr("Caption", "Text"), "Caption: Text\n");
    ExpectEveryPlatformHookEmpty();
    EXPECT_EQ(Heard.present, 0);
    EXPECT_EQ(Heard.audio, 0);
    EXPECT_EQ(Heard.message, 0);
    EXPECT_EQ(Heard.close, 0) << "uninstalling does not close";
}

TEST_F(HostHooks, InstallingAgainReplacesTheRecordAndKeepsOneSink) {
    InstallHost(Recorder);
    // Were the first sink left in place, the single block below would be heard twice and the count
    // would be 2.
    InstallHost(Recorder);
    const int16_t block[] = {7};
    DeliverAudio(block, 1);
    EXPECT_EQ(Heard.audio, 1) << "one sink per installed record";

    // The new record has no sound, message or platform entries, so installing it must empty those
    // hooks rather than leave the Recorder's behind.
    InstallHost(PictureOnly);
    DeliverAudio(block, 1);
    EXPECT_EQ(Heard.audio, 1) << "the replaced record's sink is gone";
    EXPECT_EQ(MessageOnStderr("Caption", "Text"), "Caption: Text\n");
    EXPECT_EQ(Heard.message, 0);
    ExpectEveryPlatformHookEmpty();
    PresentAFrame();
    // This frame went to PictureOnly, since nothing was presented while the Recorder was
    // installed.
    EXPECT_EQ(Heard.present, 1);
}

TEST_F(HostHooks, OpenPassesTheSettingsAndCloseRunsOnce) {
    HostSettings settings;
    settings.windowed = true;
    settings.vsync = true;
    ASSERT_TRUE(OpenHost(Recorder, settings));
    EXPECT_EQ(Heard.open, 1);
    EXPECT_TRUE(Heard.settings.windowed);
    EXPECT_TRUE(Heard.settings.vsync);
    PresentAFrame();
    EXPECT_EQ(Heard.present, 1);

    CloseHost();
    // The second call finds no open host, so `close` must still have run only once.
    CloseHost();
    EXPECT_EQ(Heard.close, 1);
    PresentAFrame();
    // Still 1 from the frame before closing: the later frame did not reach the record.
    EXPECT_EQ(Heard.present, 1);
    ExpectEveryPlatformHookEmpty();
}

TEST_F(HostHooks, FailedOpenInstallsNothing) {
    // Has to follow the fixture's constructor, which sets `Heard` back to a successful open.
    Heard.openSucceeds = false;
    EXPECT_FALSE(OpenHost(Recorder, HostSettings{}));
    EXPECT_EQ(Heard.open, 1);
    EXPECT_EQ(InstalledHost(), nullptr);
    PresentAFrame();
    EXPECT_EQ(Heard.present, 0);
    EXPECT_EQ(MessageOnStderr("Caption", "Text"), "Caption: Text\n");
    ExpectEveryPlatformHookEmpty();
    // Closing after a failed open must not reach the record's `close`.
    CloseHost();
    EXPECT_EQ(Heard.close, 0) << "nothing was opened";
}

// The quit request cannot be taken back, so it is made in a child process.
TEST(HostHooksDeathTest, CloseRequestEndsTheRunAsEscapeDoes) {
    // The block runs in the child process, so the hooks, `Heard` and the quit request it changes
    // stay untouched in the parent. It does its own set-up because this test has no fixture.
    EXPECT_EXIT(
        {
            Heard = {};
            Heard.closeAsked = true;
            SetInputScript(nullptr);
            SetQuitPass(0);
            InstallHost(Recorder);
            PlatformHooks.pumpMessages();
            ReadKeyboard();
            std::exit(QuitRequested() && InputState.quitHeld ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(HostHooks, MainLoopDrivesTheInstalledRecord) {
    test::LoadCart("picture_backdrop");
    SoundStart();
    InstallHost(Recorder);
    MainLoopSettings loop;
    loop.frameLimit = 4;
    const MainLoopResult result = RunMainLoop(loop);
    // The record is taken out before the sound stops, so the counts below cover the loop alone.
    UninstallHost();
    SoundStop();

    EXPECT_EQ(result.passes, 4);
    EXPECT_EQ(Heard.clear, 1);
    // With 4 passes, 1 + 4 = 5 pumps, while pacing falls only between passes: 4 - 1 = 3.
    EXPECT_EQ(Heard.pump, 5) << "once before the loop, once per pass";
    EXPECT_EQ(Heard.keys, 4);
    EXPECT_EQ(Heard.pads, 4);
    EXPECT_EQ(Heard.pace, 3) << "no wait after the last pass";
    EXPECT_EQ(Heard.present, 4);
    EXPECT_EQ(Heard.pitch, FrameSurfaceWidth);
    EXPECT_EQ(Heard.audio, 4) << "one mixed block per pass";
    // A lower bound of 4 x 733 = 2932 samples over the whole run, so the blocks need not be
    // equally long.
    EXPECT_GE(Heard.samples.size(), 4u * 733);
}

// The headless backend: no window to pump, no keyboard or pads, no sound
// device, no pacing; pictures land in the host screen, messages on stderr.
TEST(HeadlessHostRecord, HasOnlyAPictureAndMessages) {
    EXPECT_NE(HeadlessHost.open, nullptr);
    EXPECT_NE(HeadlessHost.present, nullptr);
    EXPECT_NE(HeadlessHost.clearDisplay, nullptr);
    EXPECT_NE(HeadlessHost.showMessage, nullptr);
    EXPECT_EQ(HeadlessHost.playAudio, nullptr);
    EXPECT_EQ(HeadlessHost.pumpEvents, nullptr);
    EXPECT_EQ(HeadlessHost.readKeys, nullptr);
    EXPECT_EQ(HeadlessHost.readPads, nullptr);
    EXPECT_EQ(HeadlessHost.paceFrame, nullptr);

    ASSERT_TRUE(OpenHost(HeadlessHost, HostSettings{}));
    testing::internal::CaptureStderr();
    ShowMessage("Brisca", "Unknown File Format");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Brisca: Unknown File Format\n");
    // An entry missing from the record stays an empty hook once the host is open, while
    // clearDisplay, which the record has, is filled.
    EXPECT_EQ(PlatformHooks.pumpMessages, nullptr);
    EXPECT_EQ(PlatformHooks.paceFrame, nullptr);
    EXPECT_NE(PlatformHooks.clearDisplay, nullptr);
    // Without the fixture nothing else would take the record out, and the hooks would stay set for
    // later tests.
    CloseHost();
}

}  // namespace
