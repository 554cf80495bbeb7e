// A host record in use: the console reaches its picture, sound and message
// entries through its one pointer and nothing else; without a host it hears
// nothing and messages go to stderr; the program's session drives the rest
// (events, keys, pads, pacing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cartridge/message.h"
#include "console/console.h"
#include "host/headless_host.h"
#include "shell/keyboard.h"
#include "shell/main_loop.h"
#include "shell/session.h"
#include "sound/audio_sink.h"
#include "tests/harness.h"
#include "tests/test_console.h"
#include "video/display.h"

namespace {

// What the recording record was asked to do.
struct Calls {
    int open = 0, close = 0, present = 0, clear = 0, audio = 0;
    int pump = 0, keys = 0, pads = 0, pace = 0, message = 0;
    HostSettings settings;
    // Kept as a bare pointer, not a copy, so a test can check which buffer was handed over, not
    // what was in it.
    const uint16_t* picture = nullptr;
    int pitch = 0;
    std::vector<int16_t> samples;
    std::string caption, text;
    // The answer that the open entry gives its caller.
    bool openSucceeds = true;
    bool closeAsked = false;  // what pumpEvents reports
};

// Global, because a lambda without captures, the kind that turns into a plain function pointer,
// has no other place to record calls.
Calls Heard;

// Every entry counts its call, and some also keep their arguments. The two that return a value,
// open and pumpEvents, answer from Heard, so a test chooses the reply beforehand.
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
            Heard.picture = picture;
            Heard.pitch = pitch;
        },
    .clearDisplay = [] { ++Heard.clear; },
    .playAudio =
        [](const int16_t* samples, int count) {
            ++Heard.audio;
            // Appended, not replaced, so the blocks of several passes add up and can be measured
            // together.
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
            // The full array is cleared first, as the caller's buffer may still hold the keys of
            // an earlier read.
            std::memset(keys, 0, 256);
            keys[ScanCode::Z] = 0x80;  // controller 1's A
        },
    .readPads =
        [](uint8_t pad1[8], uint8_t pad2[8]) {
            ++Heard.pads;
            // ORed so that a button already set in the array stays set.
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

class ConsoleHost : public testing::Test {
protected:
    // Heard outlives a test, so the counts start from zero here.
    ConsoleHost() { Heard = {}; }
    // `tc` is shared with other tests and must not go on calling this recorder.
    ~ConsoleHost() override { SetConsoleHost(tc, nullptr); }

    // The surface is locked before it is presented. Nothing is drawn in between; what matters is
    // the hand-over, not the content.
    static void PresentAFrame() {
        LockFrameSurface(tc);
        PresentFrame(tc);
    }
    // What reaches stderr while a message is shown.
    static std::string MessageOnStderr(const char* caption, const char* text) {
        // Capture begins just before the message and ends right after it, so an empty result means
        // that the host took the message.
        testing::internal::CaptureStderr();
        ShowMessage(tc, caption, text);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(ConsoleHost, EveryEntryTheConsoleUsesReachesTheRecord) {
    SetConsoleHost(tc, &Recorder);

    PresentAFrame();
    EXPECT_EQ(Heard.present, 1);
    // The same address, not merely equal pixels: the host is given the console's own surface.
    EXPECT_EQ(Heard.picture, &tc.FrameSurface[0][0]);
    EXPECT_EQ(Heard.pitch, FrameSurfaceWidth);

    const int16_t block[] = {1, -2, 32767};
    DeliverAudio(tc, block, 3);
    EXPECT_EQ(Heard.audio, 1);
    EXPECT_EQ(Heard.samples, (std::vector<int16_t>{1, -2, 32767}));
    SetHostSoundMuted(tc, true);
    DeliverAudio(tc, block, 3);
    EXPECT_EQ(Heard.audio, 1) << "muted: the host gets nothing";
    // Muting is kept in the shared console and would silence later tests.
    SetHostSoundMuted(tc, false);

    EXPECT_EQ(MessageOnStderr("Caption", "Text"), "") << "the record shows it, not stderr";
    EXPECT_EQ(Heard.message, 1);
    EXPECT_EQ(Heard.caption, "Caption");
    EXPECT_EQ(Heard.text, "Text");

    EXPECT_EQ(Heard.open, 0) << "the console never opens its host";
    EXPECT_EQ(Heard.close, 0);
    EXPECT_EQ(Heard.keys + Heard.pads + Heard.pump + Heard.pace, 0) << "nor reads its input or paces";
}

TEST_F(ConsoleHost, WithoutAHostNothingIsHeard) {
    SetConsoleHost(tc, &Recorder);
    // Attached first and then removed, so the silence below shows that null really detaches a
    // host, not just that none was set.
    SetConsoleHost(tc, nullptr);
    PresentAFrame();
    const int16_t block[] = {5, 6};
    DeliverAudio(tc, block, 2);
    EXPECT_EQ(MessageOnStderr("Caption", "Text"), "Caption: Text\n");
    EXPECT_EQ(Heard.present, 0);
    EXPECT_EQ(Heard.audio, 0);
    EXPECT_EQ(Heard.message, 0);
}

TEST_F(ConsoleHost, AnotherRecordReplacesTheFirstWholly) {
    SetConsoleHost(tc, &Recorder);
    SetConsoleHost(tc, &PictureOnly);
    const int16_t block[] = {7};
    // PictureOnly has no sound entry. The block is dropped and does not fall back to the first
    // record, whereas a message with no entry goes to stderr.
    DeliverAudio(tc, block, 1);
    EXPECT_EQ(Heard.audio, 0);
    EXPECT_EQ(MessageOnStderr("Caption", "Text"), "Caption: Text\n");
    EXPECT_EQ(Heard.message, 0);
    PresentAFrame();
    // Both records count into Heard.present. The 1 belongs to PictureOnly, the record in force.
    EXPECT_EQ(Heard.present, 1);
}

// The session reads the record's keys and pads and pumps its events.
TEST_F(ConsoleHost, TheSessionReadsKeysAndPadsThroughTheRecord) {
    Session session;
    // Only the session gets the host, and it has no console: reading the input needs neither a
    // console nor a loaded image.
    session.host = &Recorder;
    ReadKeyboard(session);
    EXPECT_EQ(Heard.keys, 1);
    EXPECT_EQ(Heard.pads, 1);
    EXPECT_EQ(session.input.keys[ScanCode::Z], 0x80);
    EXPECT_EQ(session.input.pad1[PadA], 0x80) << "the record's keys drive the controllers";
    EXPECT_EQ(session.input.pad2[PadStart], 0x80) << "the record's pads are ORed in";
}

// The quit request cannot be taken back, so it is made in a child process.
TEST(ConsoleHostDeathTest, CloseRequestEndsTheRunAsEscapeDoes) {
    // The child exits with 0 only if the quit request is made and the session shows its quit key
    // as held; the empty pattern accepts whatever it prints to stderr.
    EXPECT_EXIT(
        {
            Heard = {};
            Heard.closeAsked = true;
            const ConsolePtr console = MakeConsole();
            Session session;
            session.console = console.get();
            session.host = &Recorder;
            RunPass(session);
            std::exit(QuitRequested() && session.input.quitHeld ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ConsoleHost, MainLoopDrivesTheRecord) {
    // A console of its own instead of `tc`, so that loading an image and running frames leave the
    // shared one as it was.
    const ConsolePtr console = MakeConsole();
    // The console needs the record for pictures and sound, the session for events, input and
    // pacing; the counts below cover both.
    SetConsoleHost(*console, &Recorder);
    ASSERT_TRUE(LoadImageFile(*console, test::CartPath("picture_backdrop")));
    Session session;
    session.console = console.get();
    session.host = &Recorder;
    MainLoopSettings loop;
    loop.frameLimit = 4;
    const MainLoopResult result = RunMainLoop(session, loop);

    EXPECT_EQ(result.passes, 4);
    EXPECT_EQ(Heard.clear, 1) << "at power-on";
    EXPECT_EQ(Heard.pump, 5) << "once before the loop, once per pass";
    EXPECT_EQ(Heard.keys, 4);
    EXPECT_EQ(Heard.pads, 4);
    // Pacing sits between passes: four passes have three gaps.
    EXPECT_EQ(Heard.pace, 3) << "no wait after the last pass";
    EXPECT_EQ(Heard.present, 4);
    EXPECT_EQ(Heard.pitch, FrameSurfaceWidth);
    EXPECT_EQ(Heard.audio, 4) << "one mixed block per pass";
    // A lower bound of 2932 samples for the four passes, not an exact length.
    EXPECT_GE(Heard.samples.size(), 4u * 733);
}

// The headless backend: no window to pump, no keyboard or pads, no sound
// device, no pacing; pictures land in the host screen, messages on stderr.
TEST(HeadlessHostRecord, HasOnlyAPictureAndMessages) {
    // An absent part is a null entry, not an empty function, so callers have to test an entry
    // before using it.
    EXPECT_NE(HeadlessHost.open, nullptr);
    EXPECT_NE(HeadlessHost.present, nullptr);
    EXPECT_NE(HeadlessHost.clearDisplay, nullptr);
    EXPECT_NE(HeadlessHost.showMessage, nullptr);
    EXPECT_EQ(HeadlessHost.playAudio, nullptr);
    EXPECT_EQ(HeadlessHost.pumpEvents, nullptr);
    EXPECT_EQ(HeadlessHost.readKeys, nullptr);
    EXPECT_EQ(HeadlessHost.readPads, nullptr);
    EXPECT_EQ(HeadlessHost.paceFrame, nullptr);

    test::UseHeadlessHost();
    testing::internal::CaptureStderr();
    ShowMessage(tc, "Brisca", "Unknown File Format");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Brisca: Unknown File Format\n");
    // There is no fixture here to detach the host from the shared console.
    test::DropHost();
}

}  // namespace
