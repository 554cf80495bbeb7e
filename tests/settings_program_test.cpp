// The player's own keys: real keys and input scripts both go through the
// bindings of the settings file.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "console/input.h"
#include "shell/comforts.h"
#include "shell/keyboard.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

uint8_t HostKeys[256];
void ReadHostKeys(uint8_t keys[256]) { std::memcpy(keys, HostKeys, 256); }

TEST(Bindings, RemappedKeysDriveButtonsHotKeysAndTheMicrophone) {
    const SettingsParse parsed =
        ParseSettings("[keys]\npad1.a = X\npad2.b = M\nmicrophone = N\nreset = F2\nquit = Q\n");
    ASSERT_TRUE(parsed.warnings.empty());
    HostRecord host;
    host.readKeys = ReadHostKeys;
    Session session;
    session.host = &host;
    session.pass = 1;
    session.bindings = &parsed.settings.keys;
    const struct {
        uint8_t code;
        uint8_t pad1A, pad2B, microphone, reset, quit;
    } cases[] = {
        {0x2D /* X */, 0x80, 0, 0, 0, 0},      {ScanCode::Z, 0, 0, 0, 0, 0},
        {ScanCode::M, 0, 0x80, 0, 0, 0},       {0x31 /* N */, 0, 0, 0x80, 0, 0},
        {0x3C /* F2 */, 0, 0, 0, 0x80, 0},     {ScanCode::R, 0, 0, 0, 0, 0},
        {0x10 /* Q */, 0, 0, 0, 0, 0x80},      {ScanCode::Escape, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::memset(HostKeys, 0, sizeof HostKeys);
        HostKeys[c.code] = 0x80;
        ReadKeyboard(session);
        EXPECT_EQ(session.input.pad1[PadA], c.pad1A) << int(c.code);
        EXPECT_EQ(session.input.pad2[PadB], c.pad2B) << int(c.code);
        EXPECT_EQ(session.input.keys[ScanCode::M], c.microphone) << int(c.code);
        EXPECT_EQ(session.input.resetHeld, c.reset) << int(c.code);
        EXPECT_EQ(session.input.quitHeld, c.quit) << int(c.code);
    }
}

int HostVolume = -1;
bool HostMuted = false;
void SetHostVolume(int volume, bool muted) {
    HostVolume = volume;
    HostMuted = muted;
}

// The volume keys step the level by 10 %, mute and unmute, and hand it to the host.
TEST(Bindings, VolumeKeysChangeTheLevel) {
    const SettingsParse parsed = ParseSettings("[keys]\nvolume_up = PAGEUP\nmute = F6\n[sound]\nvolume = 95\n");
    ASSERT_TRUE(parsed.warnings.empty());
    HostRecord host;
    host.readKeys = ReadHostKeys;
    host.setVolume = SetHostVolume;
    Session session;
    session.host = &host;
    session.bindings = &parsed.settings.keys;
    session.volume = parsed.settings.sound.volume;
    const struct {
        uint8_t code;  // pressed in this pass, let go in the next
        int volume;
        bool muted;
    } steps[] = {{ScanCode::Minus, 85, false}, {ScanCode::Equals, 85, false}, {0xC9 /* PAGEUP */, 95, false},
                 {0xC9, 100, false},           {0xC9, 100, false},           {0x40 /* F6 */, 100, true},
                 {ScanCode::Minus, 90, true},  {0x40, 90, false}};
    for (const auto& step : steps) {
        for (bool down : {true, false}) {
            std::memset(HostKeys, 0, sizeof HostKeys);
            if (down) HostKeys[step.code] = 0x80;
            ++session.pass;
            ReadKeyboard(session);
            ComfortsLetFrameRun(session);
            ComfortsEndPass(session);
        }
        EXPECT_EQ(session.volume, step.volume) << int(step.code);
        EXPECT_EQ(session.muted, step.muted) << int(step.code);
        EXPECT_EQ(HostVolume, step.volume) << int(step.code);
        EXPECT_EQ(HostMuted, step.muted) << int(step.code);
    }
    EXPECT_TRUE(session.soundChanged);
}

class SettingsProgram : public testing::Test {
protected:
    void WriteText(const fs::path& p, const std::string& text) {
        fs::create_directories(p.parent_path());
        test::WriteFile(p, std::vector<uint8_t>(text.begin(), text.end()));
    }
    std::string ReadText(const fs::path& p) {
        const std::vector<uint8_t> b = test::ReadFile(p);
        return std::string(b.begin(), b.end());
    }
    // The probe's RAM after a headless run with the settings of `dir`.
    std::vector<uint8_t> Probe(const std::string& script, std::vector<std::string> extra = {}) {
        WriteText(dir / "keys.txt", script);
        std::vector<std::string> args = {"--headless", "--frames", "16", "--dump-ram", (dir / "ram.bin").string(),
                                         "--input", (dir / "keys.txt").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(test::CartPath("program_probe"));
        const test::ProgramRun r = test::RunProgram(args, dir.path(), {"XDG_CONFIG_HOME=" + (dir / "conf").string()});
        EXPECT_EQ(r.status, 0) << r.errors;
        errors = r.errors;
        return test::ReadFile(dir / "ram.bin");
    }
    test::TempDir dir;
    std::string errors;
};

// A script holds keys: a key bound to pad1.a presses A, and the key A had
// before presses nothing.
TEST_F(SettingsProgram, ScriptedKeysPressTheButtonsTheyAreBoundTo) {
    const fs::path conf = dir / "conf" / "brisca" / "brisca.conf";
    const std::string text = "# mine\n[keys]\npad1.a = X\npad1.start = SPACE\nreset = F2\nwarp = Z\n";
    WriteText(conf, text);
    const std::vector<uint8_t> ram = Probe("3 3 X\n4 4 Z\n5 5 SPACE\n6 6 RETURN\n8 8 R\n10 10 F2\n");
    ASSERT_EQ(ram.size(), 10240u);
    const struct {
        int frame;
        uint8_t buttons;  // A in bit 7 ... Right in bit 0
    } expected[] = {{2, 0x00}, {3, 0x80}, {4, 0x00}, {5, 0x10}, {6, 0x00}};
    for (const auto& e : expected) EXPECT_EQ(ram[0x400 + e.frame], e.buttons) << "frame " << e.frame;
    EXPECT_EQ(ram[0x302], 2);  // power-on and F2; R resets no more
    EXPECT_NE(errors.find(conf.string() + ":6: unknown key 'warp' in [keys]"), std::string::npos) << errors;
    // A headless run leaves the file as it was: no recent game stored.
    EXPECT_EQ(ReadText(conf), text);
}

TEST_F(SettingsProgram, ConfigNamesAnotherFile) {
    WriteText(dir / "conf" / "brisca" / "brisca.conf", "[keys]\npad1.a = X\n");
    WriteText(dir / "other.conf", "[keys]\npad1.a = C\n");
    const std::vector<uint8_t> ram = Probe("3 3 X\n4 4 C\n", {"--config", (dir / "other.conf").string()});
    ASSERT_EQ(ram.size(), 10240u);
    EXPECT_EQ(ram[0x403], 0x00);
    EXPECT_EQ(ram[0x404], 0x80);
}

// A played game (the SDL backend under its dummy drivers) goes to the front
// of the recent list, and the volume keys' last level is kept; the user's
// comments and other keys stay.
TEST_F(SettingsProgram, APlayedGameIsRecentAndItsVolumeKept) {
    const fs::path conf = dir / "conf" / "brisca" / "brisca.conf";
    WriteText(conf, "# mine\n[sound]\nvolume = 40\n[paths]\nrecent1 = /old/game.nes\n[other]\nx = 1\n");
    WriteText(dir / "keys.txt", "3 3 MINUS\n5 5 MINUS\n7 7 F8\n");
    const std::string cart = test::CartPath("program_probe");
    const test::ProgramRun r = test::RunProgram(
        {"--window", "--frames", "10", "--input", (dir / "keys.txt").string(), cart}, dir.path(),
        {"XDG_CONFIG_HOME=" + (dir / "conf").string(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"});
    if (r.status == 1 && r.errors.find("Could not") != std::string::npos)
        GTEST_SKIP() << "SDL has no dummy video driver here: " << r.errors;
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("brisca: volume 30 %"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("brisca: sound muted"), std::string::npos) << r.errors;
    const Settings s = LoadSettingsFile(conf.string()).settings;
    EXPECT_EQ(s.paths.recent, (std::vector<std::string>{fs::absolute(cart).lexically_normal().string(), "/old/game.nes"}));
    EXPECT_EQ(s.sound.volume, 20);
    EXPECT_TRUE(s.sound.mute);
    const std::string text = ReadText(conf);
    EXPECT_EQ(text.rfind("# mine\n[sound]\nvolume = 20\n", 0), 0u) << text;
    EXPECT_NE(text.find("[other]\nx = 1\n"), std::string::npos) << text;
}

}  // namespace
