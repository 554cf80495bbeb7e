// The settings file: reading it line by line, writing single keys back into
// its text, the recent list, and what a run takes from it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/host.h"
#include "console/input.h"
#include "host/audio_gain.h"
#include "host/turbo.h"
#include "shell/key_names.h"
#include "shell/options.h"
#include "shell/session.h"
#include "shell/settings.h"
#include "shell/settings_run.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

// The bytes are copied one to one into the string, so carriage returns and control characters
// survive and the writer tests can compare whole files exactly.
std::string ReadText(const fs::path& p) {
    const std::vector<uint8_t> b = test::ReadFile(p);
    return std::string(b.begin(), b.end());
}

// Writes the text byte for byte, with no line-end conversion. Callers here write only into a
// folder that already exists.
void WriteText(const fs::path& p, const std::string& text) {
    test::WriteFile(p, std::vector<uint8_t>(text.begin(), text.end()));
}

// The enum value is the index into the bindings. The result is a reference into `s`, so it holds
// only as long as that Settings does; a temporary is fine within a single expression.
const std::vector<uint8_t>& Keys(const Settings& s, KeyFunction f) { return s.keys.keys[static_cast<int>(f)]; }

// Joins the warnings as "2: text" lines for the failure messages. Without warnings the result is
// empty.
std::string AllWarnings(const SettingsParse& p) {
    std::string all;
    for (const SettingsWarning& w : p.warnings) all += std::to_string(w.line) + ": " + w.text + "\n";
    return all;
}

// Each case must parse without a warning, and since ParseSettings also reports key conflicts as
// warnings, none of these bindings may clash with each other or with a default left in place.
TEST(Settings, GoodLinesSetTheirValues) {
    const struct {
        const char* text;
        // The cases look at different fields, so each brings its own check on the parsed settings
        // instead of an expected value.
        std::function<bool(const Settings&)> holds;
    } cases[] = {
        {"[keys]\npad1.a = X, lalt\n",
         [](const Settings& s) { return Keys(s, KeyFunction::Pad1A) == std::vector<uint8_t>{0x2D, ScanCode::LeftAlt}; }},
        {"  [ keys ]  \n  reset=F2\r\n# a comment\n; another\nquit = ESCAPE, Q\n",
         [](const Settings& s) {
             // Reached only if spaces inside the brackets, an indented key, a missing space around
             // '=', a CRLF line end and both comment signs are all accepted. F2 has scan code 0x3C
             // and Q has 0x10.
             return Keys(s, KeyFunction::Reset) == std::vector<uint8_t>{0x3C} &&
                    Keys(s, KeyFunction::Quit) == std::vector<uint8_t>{ScanCode::Escape, 0x10};
         }},
        {"[keys]\nmicrophone =\n", [](const Settings& s) { return Keys(s, KeyFunction::Microphone).empty(); }},
        {"[keys]\npad2.start = PAGEUP, PAGEUP\n",
         [](const Settings& s) { return Keys(s, KeyFunction::Pad2Start) == std::vector<uint8_t>{0xC9}; }},
        {"[sound]\nvolume = 40\nmute = on\n", [](const Settings& s) { return s.sound.volume == 40 && s.sound.mute; }},
        {"[sound]\nvolume = 0\nmute = No\n", [](const Settings& s) { return s.sound.volume == 0 && !s.sound.mute; }},
        {"[video]\nfullscreen = false\nscale = 8\naspect = 8:7\ncrop = 1\ninteger_scaling = no\npalette = /p/x.pal\n",
         [](const Settings& s) {
             // A scale of 8 is the top of the accepted range. The next case gives scale twice: the
             // later "auto" replaces the 3 and is stored as 0, which is why a written 0 can be
             // refused as a bad value.
             return !s.video.fullscreen && s.video.scale == 8 && s.video.aspect8to7 && s.video.crop &&
                    !s.video.integerScaling && s.video.palette == "/p/x.pal";
         }},
        {"[video]\nscale = 3\nscale = auto\naspect = square\n",
         [](const Settings& s) { return s.video.scale == 0 && !s.video.aspect8to7; }},
        {"[pad]\na = b\nb = a, x\nturbo_a = rightshoulder\nturbo_b = leftshoulder\nturbo_rate = 15\nmenu = back\n"
         "select = misc1\n",
         [](const Settings& s) {
             // PadMask turns a button's index into a bit, so a list becomes an OR of bits: "b = a,
             // x" gives index 0 and index 2. The left side names the button of the game's pad, the
             // right side the controller's buttons.
             return s.pad.buttons[PadA] == PadMask(1) && s.pad.buttons[PadB] == (PadMask(0) | PadMask(2)) &&
                    s.pad.turboA == PadMask(10) && s.pad.turboB == PadMask(9) && s.pad.turboRate == 15 &&
                    s.pad.menu == PadMask(4) && s.pad.buttons[PadSelect] == PadMask(15);
         }},
        {"[paths]\nsaves = /home/p/saves\nrecent2 = /b.nes\nrecent1 = /a.nes\nrecent5 = /a.nes\nrecent4 = /c d.nes\n",
         [](const Settings& s) {
             // The number in recentN decides the order, not the place in the file. Here 1, 2, 4
             // and 5 are given: the gap at 3 closes up, and recent5 is dropped because it repeats
             // the path of recent1.
             return s.paths.saves == "/home/p/saves" &&
                    s.paths.recent == std::vector<std::string>{"/a.nes", "/b.nes", "/c d.nes"};
         }},
    };
    for (const auto& c : cases) {
        const SettingsParse p = ParseSettings(c.text);
        EXPECT_TRUE(p.warnings.empty()) << c.text << AllWarnings(p);
        EXPECT_TRUE(c.holds(p.settings)) << c.text;
    }
}

// An empty text leaves every setting at its default, so this pins the defaults that other tests
// here rely on, such as volume 100. The key lists are compared in order as well as by content.
TEST(Settings, TheDefaultsAreTodaysKeysWithoutConflicts) {
    const Settings s = ParseSettings("").settings;
    EXPECT_EQ(Keys(s, KeyFunction::Pad1A), (std::vector<uint8_t>{ScanCode::Z, ScanCode::LeftAlt, ScanCode::Decimal}));
    EXPECT_EQ(Keys(s, KeyFunction::Reset), std::vector<uint8_t>{ScanCode::R});
    EXPECT_EQ(Keys(s, KeyFunction::FastForward), std::vector<uint8_t>{ScanCode::Grave});
    EXPECT_EQ(Keys(s, KeyFunction::Menu), std::vector<uint8_t>{ScanCode::F1});
    EXPECT_TRUE(Keys(s, KeyFunction::Pad2Select).empty());
    // A conflict among the defaults would put a warning into every run, even one without a
    // settings file.
    EXPECT_TRUE(FindKeyConflicts(s.keys).empty());
    EXPECT_EQ(s.sound.volume, 100);
    EXPECT_TRUE(s.video.fullscreen);
    EXPECT_TRUE(ParseSettings("").warnings.empty());
}

// Each bad line is named by its number; the good lines around it still count.
TEST(Settings, MalformedLinesAreNamedAndTheRestApplies) {
    // Each case holds one fault and a good "mute = yes" in a [sound] section. Mute is therefore
    // the proof that reading went on after the fault, or kept what came before it.
    const struct {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"[sound]\nvolume 50\nmute = yes\n", 2, "expected KEY = VALUE"},
        {"[sound\nvolume = 50\n[sound]\nmute = yes\n", 1, "unterminated section header"},
        {"[sound]\n= 50\nmute = yes\n", 2, "without a key"},
        {"[sound]\nvolume = 101\nmute = yes\n", 2, "bad value '101' for volume"},
        {"[sound]\nvolume = -5\nmute = yes\n", 2, "bad value"},
        {"[sound]\nvolume = 5x\nmute = yes\n", 2, "bad value"},
        {"[sound]\nmute = yes\nmute = maybe\n", 3, "bad value 'maybe' for mute"},
        {"[video]\nscale = 9\n[sound]\nmute = yes\n", 2, "1-8 or auto"},
        {"[video]\nscale = 0\n[sound]\nmute = yes\n", 2, "1-8 or auto"},
        {"[video]\naspect = 4:3\n[sound]\nmute = yes\n", 2, "8:7 or square"},
        {"[pad]\nturbo_rate = 31\n[sound]\nmute = yes\n", 2, "1-30"},
        {"[pad]\na = z\n[sound]\nmute = yes\n", 2, "unknown controller button 'z'"},
        {"[keys]\npad1.a = Z,,X\n[sound]\nmute = yes\n", 2, "empty key name"},
        {"[keys]\n\npad1.a = Z, SPACEBAR\n[sound]\nmute = yes\n", 3, "unknown key name 'SPACEBAR'"},
        {"volume = 50\n[sound]\nmute = yes\n", 1, "before any [section]"},
        {"[sound]\nvol\x01ume = 50\nmute = yes\n", 2, "not text"},
    };
    for (const auto& c : cases) {
        const SettingsParse p = ParseSettings(c.text);
        // Exactly one warning matters most for the broken header "[sound": the "volume = 50" below
        // it belongs to no known section, yet it is passed over without a second warning. A key
        // before the first header does get one.
        ASSERT_EQ(p.warnings.size(), 1u) << c.text << AllWarnings(p);
        EXPECT_EQ(p.warnings[0].line, c.line) << c.text;
        EXPECT_NE(p.warnings[0].text.find(c.says), std::string::npos) << c.text << AllWarnings(p);
        EXPECT_TRUE(p.settings.sound.mute) << c.text;
        EXPECT_EQ(p.settings.sound.volume, 100) << c.text;  // a bad value leaves the default
    }
    // A bad key list keeps the function's default keys.
    EXPECT_EQ(Keys(ParseSettings("[keys]\npad1.a = Z, NOPE\n").settings, KeyFunction::Pad1A),
              Keys(ParseSettings("").settings, KeyFunction::Pad1A));
}

TEST(Settings, UnknownKeysAndSectionsAreNamedOnce) {
    const SettingsParse p = ParseSettings(
        "[keys]\nturbo = X\npad1.a = X\nturbo = Y\n[extra]\none = 1\ntwo = 2\n[extra]\n[keys]\njump = Z\n");
    ASSERT_EQ(p.warnings.size(), 3u) << AllWarnings(p);
    EXPECT_EQ(p.warnings[0].line, 2);
    EXPECT_EQ(p.warnings[0].text, "unknown key 'turbo' in [keys]");
    EXPECT_EQ(p.warnings[1].line, 5);
    EXPECT_EQ(p.warnings[1].text, "unknown section [extra]");
    EXPECT_EQ(p.warnings[2].line, 10);
    EXPECT_EQ(FormatSettingsWarning("/c/brisca.conf", p.warnings[0]),
              "brisca: /c/brisca.conf:2: unknown key 'turbo' in [keys]");
    EXPECT_EQ(FormatSettingsWarning("/c/brisca.conf", {0, "x"}), "brisca: /c/brisca.conf: x");
}

// The first case clashes with a default: Z already presses pad1.a when the file gives it to reset.
// The second shows that the message follows the order of the functions, pad1.b before pad2.a,
// although the file has them the other way round.
TEST(Settings, KeysDoingTwoThingsAreConflicts) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"[keys]\nreset = Z\n", "key Z is bound to both pad1.a and reset"},
        {"[keys]\npad2.a = X\npad1.b = X\n", "key X is bound to both pad1.b and pad2.a"},
        {"[keys]\nscreenshot = 3\n", "key 3 of screenshot is also one of the program's own keys"},
        {"[pad]\nmenu = a\n", "controller button 'a' is bound to both a and menu"},
    };
    for (const auto& c : cases) {
        const SettingsParse p = ParseSettings(c.text);
        ASSERT_EQ(p.warnings.size(), 1u) << c.text << AllWarnings(p);
        EXPECT_NE(p.warnings[0].text.find(c.says), std::string::npos) << AllWarnings(p);
    }
}

// The first argument is the value of XDG_CONFIG_HOME, the second that of HOME. An empty or
// relative first value counts as unset, and with neither there is no path, which is shown by an
// empty string.
TEST(Settings, TheFileIsFoundByTheEnvironment) {
    EXPECT_EQ(DefaultSettingsPath("/x/conf", "/home/p"), "/x/conf/brisca/brisca.conf");
    EXPECT_EQ(DefaultSettingsPath("", "/home/p"), "/home/p/.config/brisca/brisca.conf");
    EXPECT_EQ(DefaultSettingsPath("relative/conf", "/home/p"), "/home/p/.config/brisca/brisca.conf");
    EXPECT_EQ(DefaultSettingsPath(nullptr, "/home/p"), "/home/p/.config/brisca/brisca.conf");
    EXPECT_EQ(DefaultSettingsPath(nullptr, nullptr), "");
}

TEST(Settings, UnreadableFilesGiveTheDefaults) {
    test::TempDir dir;
    EXPECT_TRUE(LoadSettingsFile((dir / "none.conf").string()).warnings.empty());
    const SettingsParse folder = LoadSettingsFile(dir.path().string());
    ASSERT_EQ(folder.warnings.size(), 1u);
    EXPECT_EQ(folder.warnings[0].line, 0);
    // One byte over the limit of 1,048,576. Filled with '#', the file would otherwise be a single
    // harmless comment line, so only its size can cause the warning.
    WriteText(dir / "big.conf", std::string((1 << 20) + 1, '#'));
    EXPECT_NE(AllWarnings(LoadSettingsFile((dir / "big.conf").string())).find("larger than 1 MB"), std::string::npos);
}

// The command line wins over the file for the run: --window over
// fullscreen, --config's file over the usual one.
TEST(Settings, CommandLineOptionsOverrideTheFile) {
    test::TempDir dir;
    WriteText(dir / "other.conf", "[video]\nfullscreen = yes\nscale = 2\n[sound]\nvolume = 30\n[keys]\nreset = F2\n");
    const OptionsResult parsed = ParseOptions({"--config", (dir / "other.conf").string(), "game.nes"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const RunSettings run = LoadRunSettings(parsed.options);
    EXPECT_EQ(run.path, (dir / "other.conf").string());
    // The file asks for fullscreen. Without --window that holds, and with it the run is windowed;
    // the scale, volume and keys come from the file in both cases.
    const struct {
        bool window;
        bool windowed;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        // A copy for each case keeps the --config path from the parsed options and changes nothing
        // but the window choice.
        ProgramOptions options = parsed.options;
        options.window = c.window;
        HostSettings host;
        Session session;
        ApplyRunSettings(run, options, host, session);
        EXPECT_EQ(host.windowed, c.windowed);
        EXPECT_EQ(host.scale, 2);
        EXPECT_EQ(host.volume, 30);
        EXPECT_EQ(session.volume, 30);
        // The addresses are compared: the session points at the settings inside `run` instead of
        // holding its own copy, so `run` has to outlive the session's use of them.
        EXPECT_EQ(session.settings, &run.settings);
        EXPECT_EQ(session.settingsPath, run.path);
        ASSERT_NE(session.bindings, nullptr);
        EXPECT_EQ(session.bindings->keys[static_cast<int>(KeyFunction::Reset)], std::vector<uint8_t>{0x3C});
    }
    HostSettings host;
    Session session;
    ProgramOptions none;
    // The other way to a window: the file turns fullscreen off and no --window is given.
    WriteText(dir / "windowed.conf", "[video]\nfullscreen = no\n");
    none.config = (dir / "windowed.conf").string();
    ApplyRunSettings(LoadRunSettings(none), none, host, session);
    EXPECT_TRUE(host.windowed);
    // An option that needs a value fails the parse when it comes last.
    EXPECT_FALSE(ParseOptions({"--config"}).ok);
}

TEST(SettingsWriter, ChangesKeysInPlaceKeepingEverythingElse) {
    const std::string text =
        "# my settings\n"
        "[keys]\n"
        "  pad1.a = Z   \n"
        "jump = X ; mine\n"
        "\n"
        "[sound]\n"
        "; loud\n"
        "volume = 90\n"
        "\n"
        "[mine]\n"
        "colour = blue\n";
    // A replaced value keeps its line's place and indent but loses trailing spaces, while lines
    // not named stay as they are, trailing spaces included. A new key goes after the last filled
    // line of its section, before the blank line. A missing section is added at the end behind a
    // blank line, with its changes in the order given.
    const struct {
        // The optional fourth member of a change asks for removal: with true the key's whole line
        // goes and the value is ignored.
        std::vector<SettingChange> changes;
        std::string expected;
    } cases[] = {
        {{{"sound", "volume", "40"}},
         "# my settings\n[keys]\n  pad1.a = Z   \njump = X ; mine\n\n[sound]\n; loud\nvolume = 40\n\n[mine]\ncolour = blue\n"},
        {{{"keys", "pad1.a", "X, LALT"}, {"keys", "reset", "F2"}},
         "# my settings\n[keys]\n  pad1.a = X, LALT\njump = X ; mine\nreset = F2\n\n[sound]\n; loud\nvolume = 90\n\n"
         "[mine]\ncolour = blue\n"},
        {{{"video", "scale", "2"}, {"video", "crop", "no"}},
         text + "\n[video]\nscale = 2\ncrop = no\n"},
        {{{"keys", "jump", "", true}},
         "# my settings\n[keys]\n  pad1.a = Z   \n\n[sound]\n; loud\nvolume = 90\n\n[mine]\ncolour = blue\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(ApplySettingChanges(text, c.changes), c.expected);
    EXPECT_EQ(ParseSettings(ApplySettingChanges(text, {{"sound", "volume", "40"}})).settings.sound.volume, 40);
    // A key given twice: the last line takes the value, the first goes.
    EXPECT_EQ(ApplySettingChanges("[sound]\nvolume = 1\nmute = no\nvolume = 2\n", {{"sound", "volume", "3"}}),
              "[sound]\nmute = no\nvolume = 3\n");
    // With no text before it, the new section starts at once, without the blank line that
    // otherwise sets it apart.
    EXPECT_EQ(ApplySettingChanges("", {{"sound", "mute", "yes"}}), "[sound]\nmute = yes\n");
    // The writer sees the lines as the reader does: after a broken header a
    // new key would be lost, and a line that is not text is left alone.
    const std::string broken = "[keys]\nreset = F2\n[video\nscale = 2\nvol\x01ume = 1\r\n[sound]\nmute = no\r\n";
    // "quit" lands before "[video", as anything after that broken header no longer counts as
    // [keys]. The line with the control character is no volume line, so a new one is added to
    // [sound]. The replaced mute line keeps its CRLF, while added lines end in a plain newline.
    EXPECT_EQ(ApplySettingChanges(broken, {{"keys", "quit", "Q"}, {"sound", "mute", "yes"}, {"sound", "volume", "5"}}),
              "[keys]\nreset = F2\nquit = Q\n[video\nscale = 2\nvol\x01ume = 1\r\n[sound]\nmute = yes\r\nvolume = 5\n");
}

TEST(SettingsWriter, SavingCreatesTheFolderAndReplacesTheFile) {
    test::TempDir dir;
    const fs::path path = dir / "conf" / "brisca" / "brisca.conf";
    std::string error;
    // Neither "conf" nor "brisca" exists yet, so the save has to make both folders as well as the
    // file.
    ASSERT_TRUE(SaveSettingsChanges(path.string(), {{"sound", "volume", "55"}}, error)) << error;
    EXPECT_EQ(ReadText(path), "[sound]\nvolume = 55\n");
    // The second save starts from the text on disk, so the volume from the first must still be
    // there beside the new key.
    ASSERT_TRUE(SaveSettingsChanges(path.string(), {{"sound", "mute", "yes"}}, error)) << error;
    EXPECT_EQ(LoadSettingsFile(path.string()).settings.sound.volume, 55);
    EXPECT_TRUE(LoadSettingsFile(path.string()).settings.sound.mute);
    // Nothing but the file is left in its folder.
    int entries = 0;
    // A temporary file left behind by either save would show up here as a second entry.
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(path.parent_path())) ++entries;
    EXPECT_EQ(entries, 1);
    // A value that is not one line of text is refused, the file kept.
    EXPECT_FALSE(SaveSettingsChanges(path.string(), {{"paths", "saves", "/a\n[keys]"}}, error));
    EXPECT_EQ(ReadText(path), "[sound]\nvolume = 55\nmute = yes\n");
}

TEST(SettingsWriter, AFailedWriteKeepsTheOldFile) {
    test::TempDir dir;
    // A name so long that the temporary file's name beside it cannot be made.
    const fs::path longName = dir / (std::string(250, 'c') + ".conf");
    // The name is 250 + 5 = 255 bytes, the longest that usual Linux file systems take. The file
    // itself can be made, but a longer name beside it cannot.
    WriteText(longName, "# old\n[sound]\nvolume = 10\n");
    std::string error;
    EXPECT_FALSE(SaveSettingsChanges(longName.string(), {{"sound", "volume", "20"}}, error));
    // The caller needs a reason to show, so a failed save must fill in the error text.
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadText(longName), "# old\n[sound]\nvolume = 10\n");
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1);  // no temporary file left
}

TEST(SettingsWriter, AReadOnlyFolderKeepsTheOldFile) {
    test::TempDir dir;
    std::string error;
    const fs::path locked = dir / "locked";
    fs::create_directory(locked);
    WriteText(locked / "brisca.conf", "# old\n");
    // Read and execute still let the file inside be opened, but without write permission no new
    // entry can be made in the folder. The file is written first because of that.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    // Root passes this check whatever the bits say, and the save would then succeed. The
    // permissions are put back before the skip as well, since removing the file needs a writable
    // folder.
    if (access(locked.c_str(), W_OK) == 0) {
        fs::permissions(locked, fs::perms::owner_all);
        GTEST_SKIP() << "permission bits do not stop this user (root); the long name covers the failure";
    }
    const bool saved = SaveSettingsChanges((locked / "brisca.conf").string(), {{"sound", "volume", "20"}}, error);
    // Restored before the checks, so that the folder can be cleaned up whatever their outcome.
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadText(locked / "brisca.conf"), "# old\n");
}

TEST(RecentGames, MostRecentFirstWithoutDuplicatesAtMostTen) {
    std::vector<std::string> recent;
    // Twelve games go into a list of ten: each goes to the front and the oldest fall off the end,
    // so 1 and 2 are gone and 3 is last.
    for (int i = 1; i <= 12; ++i) AddRecentGame(recent, "/g/" + std::to_string(i) + ".nes");
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front(), "/g/12.nes");
    EXPECT_EQ(recent.back(), "/g/3.nes");
    // The path is normalised before the comparison, so "/g/./7.nes" is found as "/g/7.nes". It
    // moves to the front instead of being added, and the length stays at ten.
    AddRecentGame(recent, "/g/./7.nes");
    EXPECT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent[0], "/g/7.nes");
    EXPECT_EQ(recent[1], "/g/12.nes");
    AddRecentGame(recent, "/g/new\nline.nes");  // would break the file's lines
    EXPECT_EQ(recent[0], "/g/7.nes");
    // A relative path is stored as an absolute one, since it would mean another file when the
    // program starts in another folder.
    AddRecentGame(recent, "rel.nes");
    EXPECT_EQ(recent[0], (fs::current_path() / "rel.nes").string());
}

TEST(RecentGames, StartedGamesAreStoredInTheFile) {
    test::TempDir dir;
    const fs::path conf = dir / "brisca.conf";
    WriteText(conf, "# mine\n[paths]\nrecent1 = /g/a.nes\nrecent2 = /g/b.nes\nsaves = /s\n[sound]\nvolume = 70\n");
    std::string error;
    // Starting b turns the list a, b into b, a; starting c then makes it c, b, a.
    ASSERT_TRUE(RecordRecentGame(conf.string(), "/g/b.nes", error)) << error;
    ASSERT_TRUE(RecordRecentGame(conf.string(), "/g/c.nes", error)) << error;
    const Settings s = LoadSettingsFile(conf.string()).settings;
    EXPECT_EQ(s.paths.recent, (std::vector<std::string>{"/g/c.nes", "/g/b.nes", "/g/a.nes"}));
    // recent1 and recent2 are rewritten where they stand. recent3 is a new key, so it goes to the
    // end of [paths], after "saves"; the reader sorts by number, so that place does no harm.
    EXPECT_EQ(ReadText(conf),
              "# mine\n[paths]\nrecent1 = /g/c.nes\nrecent2 = /g/b.nes\nsaves = /s\nrecent3 = /g/a.nes\n[sound]\n"
              "volume = 70\n");
}

// The samples include both ends of the 16-bit range. The volume of 150 gives the same result as
// 100, so the gain is capped and full-scale samples cannot overflow. Mute gives silence even at
// full volume.
TEST(SoundLevel, BlocksAreScaledByTheVolume) {
    const int16_t in[] = {0, 1000, -1000, 32767, -32768, 1};
    int16_t out[6];
    const struct {
        int volume;
        bool muted;
        int16_t expected[6];
    } cases[] = {
        {100, false, {0, 1000, -1000, 32767, -32768, 1}},
        {50, false, {0, 500, -500, 16383, -16384, 0}},
        {0, false, {0, 0, 0, 0, 0, 0}},
        {100, true, {0, 0, 0, 0, 0, 0}},
        {150, false, {0, 1000, -1000, 32767, -32768, 1}},
    };
    for (const auto& c : cases) {
        ScaleAudioBlock(in, out, 6, AudioGainQ16(c.volume, c.muted));
        // Half of 32767 is 16383.5 and half of 1 is 0.5, so the tolerance of one accepts rounding
        // as well as cutting off.
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], c.expected[i], 1) << c.volume << " sample " << i;
    }
}

TEST(Turbo, PressesAndLetsGoAtItsRate) {
    // At 30 a second every other frame; at 10, three frames on and three off.
    for (int f = 0; f < 60; ++f) EXPECT_EQ(TurboPressed(f, 30), f % 2 == 0) << f;
    // At 60 frames a second, ten presses leave six frames for each: frames 0 to 2 are down, 3 to 5
    // up, and 6 starts the next press.
    for (int f = 0; f < 18; ++f) EXPECT_EQ(TurboPressed(f, 10), (f / 3) % 2 == 0) << f;
    int presses = 0;
    // Counts the frames where a press begins. Starts fall on 0, 6, 12 and so on up to 600, which
    // makes 101, or 100 if frame -1 already counts as pressed; the tolerance of one covers both.
    for (int f = 0; f < 601; ++f) presses += TurboPressed(f, 10) && !TurboPressed(f - 1, 10);
    EXPECT_NEAR(presses, 100, 1);  // ten seconds
}

TEST(KeyNames, EveryKeyHasOneNameBothWays) {
    int count = 0;
    const KeyNameEntry* table = KeyNameTable(&count);
    // Going both ways for each entry catches doubles: if two names shared a code, the way back
    // could return only one of them and the other entry would fail.
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(ScanCodeForKeyName(table[i].name), table[i].code) << table[i].name;
        EXPECT_STREQ(KeyNameForScanCode(table[i].code), table[i].name);
    }
    // The loop above only holds the table against itself, so these fixed codes tie it to the real
    // keyboard. Keys with an extended scan code carry bit 7: HOME is 0x47 + 0x80 = 0xC7.
    const struct {
        const char* name;
        int code;
    } some[] = {{"A", 0x1E}, {"0", 0x0B}, {"F1", 0x3B}, {"F10", 0x44}, {"SPACE", 0x39}, {"HOME", 0xC7},
                {"PAGEDOWN", 0xD1}, {"NUMPADENTER", 0x9C}, {"RCTRL", 0x9D}, {"SLASH", 0x35}};
    for (const auto& k : some) EXPECT_EQ(ScanCodeForKeyName(k.name), k.code) << k.name;
    EXPECT_EQ(PadButtonForName("leftshoulder"), 9);
    EXPECT_STREQ(PadButtonName(14), "dpright");
    // Controller button names are matched in lower case only, unlike key names, where "lalt" is
    // accepted. An unknown name gives -1.
    EXPECT_EQ(PadButtonForName("A"), -1);
    EXPECT_EQ(PadButtonListText(PadMask(0) | PadMask(20)), "a, touchpad");
    // The text made from a mask must be readable as a value in the file: indices 2 and 9 are
    // written out as a list and parsed back to the same two bits.
    EXPECT_EQ(ParseSettings("[pad]\nb = " + PadButtonListText(PadMask(2) | PadMask(9)) + "\n").settings.pad.buttons[PadB],
              PadMask(2) | PadMask(9));
}

// The README's sample file is read without a warning, so it stays true.
TEST(Settings, TheReadmeSampleIsAGoodFile) {
    const std::string readme = ReadText(BRISCA_README);
    const size_t start = readme.find("    # ~/.config/brisca/brisca.conf\n");
    ASSERT_NE(start, std::string::npos);
    std::string sample;
    for (size_t at = start; at < readme.size();) {
        // On a last line without a newline, `end` is npos; substr then simply takes the rest of
        // the text.
        const size_t end = readme.find('\n', at);
        const std::string line = readme.substr(at, end - at);
        // The sample is an indented Markdown block: blank lines belong to it, and the first filled
        // line with less than four spaces ends it.
        if (!line.empty() && line.rfind("    ", 0) != 0) break;
        sample += (line.empty() ? line : line.substr(4)) + "\n";
        // npos + 1 wraps round to 0, which would start the loop again from the top of the README,
        // so the end of the text is handled apart.
        at = end == std::string::npos ? readme.size() : end + 1;
    }
    const SettingsParse p = ParseSettings(sample);
    EXPECT_TRUE(p.warnings.empty()) << AllWarnings(p) << sample;
    EXPECT_EQ(p.settings.sound.volume, 80);
    EXPECT_EQ(p.settings.paths.recent.size(), 2u);
    EXPECT_EQ(p.settings.pad.turboA, PadMask(3));
}

}  // namespace
