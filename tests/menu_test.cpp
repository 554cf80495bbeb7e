// The menu's model (pages, navigation, remapping, slots, the browser) and
// the menu in the main loop: the game waiting under it, games opened in place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "console/console.h"
#include "console/input.h"
#include "shell/cheats_file.h"
#include "shell/comforts.h"
#include "shell/main_loop.h"
#include "shell/menu.h"
#include "shell/menu_run.h"
#include "shell/session.h"
#include "tests/harness.h"

namespace {

using test::CartPath;
using test::TempDir;
using test::ReadFile;
using test::WriteFile;

MenuContext EmptyContext() {
    MenuContext c;
    // A time of -1 stands for a slot without a file: the menu lists it as "empty" and will not
    // load it.
    for (int64_t& t : c.slotTimes) t = -1;
    return c;
}

// The main page's line for an item, by its name.
void Choose(Menu& menu, const std::string& item) {
    const std::vector<std::string> lines = menu.Lines();
    for (size_t i = 1; i < lines.size(); ++i)
        if (lines[i] == item) {
            while (menu.Selected() != static_cast<int>(i) - 1) menu.Press(MenuKey::Down);
            menu.Press(MenuKey::Confirm);
            return;
        }
    // FAIL returns from this helper alone; the calling test goes on with the menu where it was.
    FAIL() << "no item " << item;
}

TEST(MenuModel, NavigationWrapsAndBackReturns) {
    Menu menu;
    menu.Open(EmptyContext());
    EXPECT_EQ(menu.Lines()[1], "Resume");
    menu.Press(MenuKey::Up);
    EXPECT_EQ(menu.Lines()[menu.Selected() + 1], "Quit");
    menu.Press(MenuKey::Down);
    EXPECT_EQ(menu.Selected(), 0);
    const struct {
        const char* item;
        MenuPage page;
    } pages[] = {{"Save state", MenuPage::SaveState}, {"Load state", MenuPage::LoadState},
                 {"Controls", MenuPage::Controls},    {"Video", MenuPage::Video},
                 {"Sound", MenuPage::Sound},          {"Recent games", MenuPage::Recent}};
    // Each round starts from the line the round before left selected, so the loop depends on Back
    // returning to the main page with its selection kept.
    for (const auto& p : pages) {
        Choose(menu, p.item);
        EXPECT_EQ(menu.Page(), p.page) << p.item;
        menu.Press(MenuKey::Back);
        EXPECT_EQ(menu.Page(), MenuPage::Main);
        EXPECT_EQ(menu.Lines()[menu.Selected() + 1], p.item) << "the main page keeps its line";
    }
    // Back on the main page has no page to return to, so it asks to resume. The model only reports
    // the action and keeps its selection, which the steps below count from.
    EXPECT_EQ(menu.Press(MenuKey::Back).kind, MenuActionKind::Resume);
    // From "Recent games" (the third line) up past the top to Quit.
    for (int i = 0; i < 3; ++i) menu.Press(MenuKey::Up);
    EXPECT_EQ(menu.Press(MenuKey::Confirm).kind, MenuActionKind::Quit);
}

TEST(MenuModel, AClickChoosesTheItemUnderIt) {
    Menu menu;
    menu.Open(EmptyContext());
    // Click takes the item's index without the heading, as Selected gives it, and does the work of
    // selecting and confirming in one call.
    EXPECT_EQ(menu.Click(3).kind, MenuActionKind::None);  // Save state
    EXPECT_EQ(menu.Page(), MenuPage::SaveState);
    const MenuAction save = menu.Click(7);
    EXPECT_EQ(save.kind, MenuActionKind::SaveSlot);
    EXPECT_EQ(save.slot, 7);
    // The slots are 0 to 9, so 10 is the first index past the end. Such a click must neither
    // report an action nor move the selection from 7.
    EXPECT_EQ(menu.Click(10).kind, MenuActionKind::None) << "below the last slot";
    EXPECT_EQ(menu.Selected(), 7);
}

TEST(MenuModel, RemappingTakesTheNextKeyAndShowsItsConflict) {
    Menu menu;
    menu.Open(EmptyContext());
    Choose(menu, "Controls");
    // pad1.a is the first function; R resets.
    ASSERT_EQ(menu.Lines()[1].rfind("pad1.a", 0), 0u);
    // Confirm on a function's line reports nothing yet. It starts a wait, and the next KeyPressed
    // either ends it with a binding or, for Escape, without one.
    EXPECT_EQ(menu.Press(MenuKey::Confirm).kind, MenuActionKind::None);
    ASSERT_TRUE(menu.WaitingForKey());
    // Escape keeps the old keys.
    EXPECT_EQ(menu.KeyPressed(ScanCode::Escape).kind, MenuActionKind::None);
    EXPECT_FALSE(menu.WaitingForKey());
    EXPECT_EQ(menu.Context().bindings.keys[0], DefaultKeyBindings().keys[0]);

    menu.Press(MenuKey::Confirm);
    const MenuAction bound = menu.KeyPressed(ScanCode::R);
    EXPECT_EQ(bound.kind, MenuActionKind::Bind);
    EXPECT_EQ(bound.function, KeyFunction::Pad1A);
    EXPECT_EQ(bound.code, ScanCode::R);
    EXPECT_EQ(menu.Page(), MenuPage::Controls);
    // The new key replaces the function's whole list of keys; it is not added to it.
    EXPECT_EQ(menu.Context().bindings.keys[0], std::vector<uint8_t>{ScanCode::R});
    // A conflict does not stop the binding. The status names both functions that now share R, so
    // the player can decide.
    EXPECT_NE(menu.Status().find("pad1.a"), std::string::npos) << menu.Status();
    EXPECT_NE(menu.Status().find("reset"), std::string::npos) << menu.Status();
    EXPECT_NE(menu.Lines()[1].find("R"), std::string::npos);

    // A free key binds without a conflict.
    menu.Press(MenuKey::Confirm);
    menu.KeyPressed(ScanCode::Z);
    EXPECT_EQ(menu.Status(), "pad1.a = Z");
}

TEST(MenuModel, AControllerButtonRebindsAConsoleButtonForBothControllers) {
    Menu menu;
    menu.Open(EmptyContext());
    Choose(menu, "Controls");
    // Reset is no controller's button: a controller button does not bind it.
    const int reset = static_cast<int>(KeyFunction::Reset);
    for (int i = 0; i < reset; ++i) menu.Press(MenuKey::Down);
    menu.Press(MenuKey::Confirm);
    EXPECT_EQ(menu.PadButtonPressed(0).kind, MenuActionKind::None);
    // The refused button leaves the wait running, so Escape has to end it before the menu can move
    // to another line.
    EXPECT_TRUE(menu.WaitingForKey());
    menu.KeyPressed(ScanCode::Escape);

    // pad2.b takes the controller's "a" button, which plays A already.
    const int pad2b = static_cast<int>(KeyFunction::Pad2B);
    while (menu.Selected() != pad2b) menu.Press(MenuKey::Up);
    ASSERT_EQ(menu.Lines()[menu.Selected() + 1].rfind("pad2.b", 0), 0u);
    menu.Press(MenuKey::Confirm);
    const MenuAction bound = menu.PadButtonPressed(0);
    EXPECT_EQ(bound.kind, MenuActionKind::BindPad);
    EXPECT_EQ(bound.button, static_cast<int>(PadB));
    // The setting is named "b", with no controller number in it, which is why one change made on
    // the pad2.b line holds for both controllers.
    ASSERT_EQ(bound.changes.size(), 1u);
    EXPECT_EQ(bound.changes[0].section, "pad");
    EXPECT_EQ(bound.changes[0].key, "b");
    EXPECT_EQ(bound.changes[0].value, "a");
    // The mask holds button 0 alone, so the button that played B before is dropped, while A keeps
    // button 0 and shares it.
    EXPECT_EQ(menu.Context().pad.buttons[PadB], PadMask(0));
    EXPECT_EQ(menu.Status(), "controller button 'a' is bound to both b and a");
    EXPECT_NE(menu.Lines()[menu.Selected() + 1].find("| a"), std::string::npos);
}

TEST(MenuModel, SlotsShowTheirFilesTimesAndEmptyOnesCannotBeLoaded) {
    const char* oldTz = std::getenv("TZ");
    // The text getenv points at may change with setenv, so it is copied first. Later oldTz is only
    // compared with null, which tells an unset TZ from an empty one.
    const std::string savedTz = oldTz ? oldTz : "";
    setenv("TZ", "UTC", 1);
    // The C library takes up the new zone here. The checks from here to the restore are EXPECTs,
    // which do not leave the test; an ASSERT among them could return early and leave UTC set for
    // later tests.
    tzset();
    MenuContext context = EmptyContext();
    // 1798761600 is the start of 2027 in UTC; one day (86400) and twelve hours (43200) more give
    // 1798891200.
    context.slotTimes[2] = 1798891200;  // 2027-01-02 12:00 UTC
    Menu menu;
    menu.Open(context);
    Choose(menu, "Load state");
    EXPECT_EQ(menu.Lines()[1], "slot 0  empty");
    EXPECT_EQ(menu.Lines()[3], "slot 2  2027-01-02 12:00");
    // The heading and ten slots make eleven lines.
    EXPECT_EQ(menu.Lines().size(), 11u);
    EXPECT_EQ(menu.Press(MenuKey::Confirm).kind, MenuActionKind::None);
    EXPECT_EQ(menu.Status(), "slot 0 is empty");
    menu.Press(MenuKey::Down);
    menu.Press(MenuKey::Down);
    const MenuAction load = menu.Press(MenuKey::Confirm);
    EXPECT_EQ(load.kind, MenuActionKind::LoadSlot);
    EXPECT_EQ(load.slot, 2);
    menu.Press(MenuKey::Back);
    Choose(menu, "Save state");
    // Saving into an empty slot is allowed, unlike loading from one. The page also starts at slot
    // 0 and does not take over slot 2 from the load page.
    const MenuAction save = menu.Press(MenuKey::Confirm);
    EXPECT_EQ(save.kind, MenuActionKind::SaveSlot);
    EXPECT_EQ(save.slot, 0);
    if (oldTz)
        setenv("TZ", savedTz.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(MenuModel, BrowserListsFoldersThenGamesAndOpensOne) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    std::filesystem::create_directory(dir / ".hidden");
    // The names try the filter: an extension in capitals still counts, while a text file and names
    // that start with a dot are left out.
    for (const char* name : {"b.NES", "a.nes", "c.fds", "notes.txt", ".secret.nes"}) WriteFile(dir / name, {1});
    WriteFile(dir / "sub" / "inner.nez", {1});
    MenuContext context = EmptyContext();
    context.folder = dir.path().string();
    Menu menu;
    menu.Open(context);
    Choose(menu, "Open game");
    ASSERT_EQ(menu.Page(), MenuPage::Browse);
    // The heading is the folder's own path. The way up comes first, then folders marked by a
    // slash, then games.
    const std::vector<std::string> expected = {dir.path().string(), "../", "sub/", "a.nes", "b.NES", "c.fds"};
    EXPECT_EQ(menu.Lines(), expected);
    menu.Press(MenuKey::Down);  // sub/
    menu.Press(MenuKey::Confirm);
    EXPECT_EQ(menu.Lines(), (std::vector<std::string>{(dir / "sub").string(), "../", "inner.nez"}));
    menu.Press(MenuKey::Confirm);  // ..
    // Entering a folder puts the selection back on "../", so two steps go past "sub/" to "a.nes".
    menu.Press(MenuKey::Down);
    menu.Press(MenuKey::Down);
    const MenuAction open = menu.Press(MenuKey::Confirm);
    EXPECT_EQ(open.kind, MenuActionKind::OpenGame);
    EXPECT_EQ(open.path, (dir / "a.nes").string());

    std::string error;
    // A folder that cannot be read gives an empty list too, so only the error text tells it from
    // one without games.
    EXPECT_TRUE(ListGameFolder((dir / "none").string(), error).empty());
    EXPECT_FALSE(error.empty());
}

TEST(MenuModel, VideoAndSoundChangesSayWhatTheyStore) {
    Menu menu;
    menu.Open(EmptyContext());
    Choose(menu, "Video");
    EXPECT_EQ(menu.Press(MenuKey::Confirm).kind, MenuActionKind::FullScreen);
    menu.Press(MenuKey::Down);
    // The scale starts at "auto" and its choices form a ring: Left from "auto" wraps to 8, and
    // Right from 8 comes back to "auto".
    MenuAction scale = menu.Press(MenuKey::Left);
    ASSERT_EQ(scale.changes.size(), 1u);
    EXPECT_EQ(scale.changes[0].key, "scale");
    EXPECT_EQ(scale.changes[0].value, "8");
    scale = menu.Press(MenuKey::Right);
    EXPECT_EQ(scale.changes[0].value, "auto");
    EXPECT_NE(menu.Status().find("next start"), std::string::npos);
    menu.Press(MenuKey::Back);
    Choose(menu, "Sound");
    const MenuAction quieter = menu.Press(MenuKey::Left);
    EXPECT_EQ(quieter.kind, MenuActionKind::Sound);
    // The action carries the resulting volume, not the size of the step, so whoever applies it
    // needs no earlier value.
    EXPECT_EQ(quieter.volume, 90);
    menu.Press(MenuKey::Down);
    EXPECT_TRUE(menu.Press(MenuKey::Confirm).muted);
}

// The menu in the main loop, on a host of the test's own.
uint8_t HostKeys[256];
// The callback cannot see the fixture, so Pass leaves the held keys in a global for it to copy.
void ReadHostKeys(uint8_t keys[256]) { std::memcpy(keys, HostKeys, 256); }
// -1 means that no menu lines have been handed to the host since the fixture was built, which
// differs from 0, the count sent when the menu closes.
int MenuLinesShown = -1;
void SetMenuLines(const char* const*, int count, int, const char*) { MenuLinesShown = count; }

// Each test gets a console running the probe cartridge from a folder of its own, and drives the
// real main loop pass by pass through the fake key state. The menu is then judged by its model, by
// the lines sent to the host and by whether the game's frame count moves.
class MenuInLoop : public testing::Test {
protected:
    MenuInLoop() {
        std::memset(HostKeys, 0, sizeof HostKeys);
        MenuLinesShown = -1;
        host.readKeys = ReadHostKeys;
        host.setMenu = SetMenuLines;
        std::filesystem::copy_file(CartPath("program_probe"), dir / "probe.nes");
        std::filesystem::copy_file(CartPath("picture_grey"), dir / "second.nes");
        // The signature is right but the file ends after six bytes, short of the 16-byte header,
        // so loading it must fail.
        WriteFile(dir / "broken.nes", {'N', 'E', 'S', 0x1A, 9, 9});
        session.console = console.get();
        session.host = &host;
        session.imagePath = (dir / "probe.nes").string();
        session.menu = &menu;
        // A constructor cannot use ASSERT, which returns from the function, so a failed load is
        // only recorded here.
        EXPECT_TRUE(LoadImageFile(*console, session.imagePath));
        StartMainLoop(session, MainLoopSettings{});
    }
    ~MenuInLoop() override { UnloadImage(*console); }
    // One pass with just these keys held.
    bool Pass(std::initializer_list<uint8_t> keys) {
        std::memset(HostKeys, 0, sizeof HostKeys);
        // 0x80 marks a key as held. The array was cleared first, so nothing stays down from the
        // pass before.
        for (uint8_t k : keys) HostKeys[k] = 0x80;
        return RunPass(session);
    }
    // Down and up again, in two passes.
    void Tap(uint8_t key) {
        // The second, empty pass lets the key up, so tapping the same key twice differs from
        // holding it.
        ASSERT_TRUE(Pass({key}));
        ASSERT_TRUE(Pass({}));
    }
    // The probe keeps its count of frames in two bytes, low byte first: 0x34 at 0x0300 and 0x12 at
    // 0x0301 give 0x1234.
    uint16_t Frames() { return PeekConsole(*console, 0x0300) | PeekConsole(*console, 0x0301) << 8; }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the console
    // that loaded a game from it.
    TempDir dir;
    ConsolePtr console = MakeConsole();
    HostRecord host;
    MenuRunRecord menu;
    Session session;
};

TEST_F(MenuInLoop, TheGameWaitsWhileOpenAndEscapeOnlyClosesIt) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Pass({}));
    const uint16_t before = Frames();
    ASSERT_TRUE(Pass({ScanCode::F1}));
    EXPECT_TRUE(menu.menu.IsOpen());
    EXPECT_EQ(MenuLinesShown, 12);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(Pass({}));
    ASSERT_TRUE(Pass({ScanCode::R}));  // the reset key is the menu's now: nothing
    EXPECT_EQ(Frames(), before);
    ASSERT_TRUE(Pass({ScanCode::Escape})) << "Escape closes the menu, it does not quit";
    EXPECT_FALSE(menu.menu.IsOpen());
    EXPECT_EQ(MenuLinesShown, 0);
    ASSERT_TRUE(Pass({ScanCode::Escape})) << "the held Escape is not a quit";
    // The count still equals the one taken before F1, so neither the pass that closed the menu nor
    // the one with Escape still held ran the game.
    EXPECT_EQ(Frames(), before);
    ASSERT_TRUE(Pass({}));
    ASSERT_TRUE(Pass({}));
    EXPECT_GT(Frames(), before);
    EXPECT_FALSE(Pass({ScanCode::Escape})) << "with the menu closed Escape quits";
}

// The cheats page toggles the game's codes: in force at once, and the file's
// lines marked, its comments kept.
TEST_F(MenuInLoop, CheatsTurnOnAndOffAndTheFileFollows) {
    // The fixture has already started the probe, so the cartridge is exchanged by hand and the
    // main loop started again for the new image.
    UnloadImage(*console);
    std::filesystem::copy_file(CartPath("cheat_probe"), dir / "cheats.nes");
    session.imagePath = (dir / "cheats.nes").string();
    ASSERT_TRUE(LoadImageFile(*console, session.imagePath));
    StartMainLoop(session, MainLoopSettings{});
    const std::string path = (dir / "cheats.cht").string();
    // A leading "-" marks a code as off. The first code gives 55 at 9000 where the ROM holds 11,
    // and starts off; the second puts 77 at 0300, and starts on.
    const std::string text = "# mine\n-9000?11:55 a ROM byte\n0300:77\n";
    WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
    GameCheats cheats;
    cheats.path = path;
    cheats.text = text;
    cheats.entries = ParseCheatsFile(text).entries;
    session.cheats = &cheats;
    std::string why;
    ASSERT_TRUE(SetConsoleCheats(*console, CodesInForce(cheats), &why));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Pass({}));
    // The cartridge shows the ROM byte at 0x0200: 0x11 while the first code is off, 0x55 once it
    // is on.
    EXPECT_EQ(PeekConsole(*console, 0x0200), 0x11);
    Tap(ScanCode::F1);
    for (int i = 0; i < 9; ++i) Tap(ScanCode::Down);  // Cheats
    Tap(ScanCode::Return);
    ASSERT_EQ(menu.menu.Page(), MenuPage::Cheats);
    EXPECT_EQ(menu.menu.Lines()[1].rfind("[off] 9000?11:55", 0), 0u) << menu.menu.Lines()[1];
    Tap(ScanCode::Return);  // the first code on
    EXPECT_EQ(menu.menu.Lines()[1].rfind("[on]", 0), 0u);
    Tap(ScanCode::Down);
    Tap(ScanCode::Return);  // the second off
    const std::vector<uint8_t> written = ReadFile(path);
    // Only the marks have changed places: the first code lost its "-" and the second gained one.
    // Order, comment line and description stay as they were.
    EXPECT_EQ(std::string(written.begin(), written.end()), "# mine\n9000?11:55 a ROM byte\n-0300:77\n");
    Tap(ScanCode::Escape);
    // The first Escape leaves the cheats page for the main page and the second closes the menu;
    // until then the game does not run and memory cannot show the change.
    Tap(ScanCode::Escape);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Pass({}));
    EXPECT_EQ(PeekConsole(*console, 0x0200), 0x55);
    EXPECT_NE(PeekConsole(*console, 0x0300), 0x77);
}

TEST_F(MenuInLoop, ANewKeyIsWrittenToTheSettingsFileAndPlaysAtOnce) {
    const std::string conf = (dir / "brisca.conf").string();
    WriteFile(conf, std::vector<uint8_t>{'#', ' ', 'm', 'i', 'n', 'e', '\n'});
    session.settingsPath = conf;
    menu.storeSettings = true;
    Tap(ScanCode::F1);
    for (int i = 0; i < 6; ++i) Tap(ScanCode::Down);  // Controls
    Tap(ScanCode::Return);
    Tap(ScanCode::Return);  // pad1.a: waiting for its key
    ASSERT_TRUE(menu.menu.WaitingForKey());
    // The scan code of the X key, which the settings file must then show by its name.
    constexpr uint8_t X = 0x2D;
    Tap(X);
    EXPECT_FALSE(menu.menu.WaitingForKey());
    Tap(ScanCode::Escape);
    Tap(ScanCode::Escape);
    ASSERT_FALSE(menu.menu.IsOpen());
    const std::vector<uint8_t> written = ReadFile(conf);
    const std::string text(written.begin(), written.end());
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the text begins with the user's own comment.
    EXPECT_EQ(text.rfind("# mine\n", 0), 0u) << text;
    EXPECT_NE(text.find("pad1.a = X"), std::string::npos) << text;
    ASSERT_TRUE(Pass({X}));
    EXPECT_EQ(session.input.pad1[PadA], 0x80);
    // X is up again in this pass and Z alone is held. The new key replaced the old list, so Z no
    // longer plays A.
    ASSERT_TRUE(Pass({ScanCode::Z}));
    EXPECT_EQ(session.input.pad1[PadA], 0);
}

TEST_F(MenuInLoop, AGameThatCannotBeOpenedLeavesTheRunningOne) {
    for (int i = 0; i < 3; ++i) Pass({});
    const uint16_t before = Frames();
    std::string why;
    // The three ways to fail are a damaged file, a missing one and, for the empty name, the folder
    // itself in place of a file.
    for (const char* bad : {"broken.nes", "absent.nes", ""}) {
        EXPECT_FALSE(OpenGameInSession(session, bad[0] ? (dir / bad).string() : dir.path().string(), why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
        EXPECT_TRUE(ConsoleLoaded(*console));
        EXPECT_EQ(session.imagePath, (dir / "probe.nes").string());
        EXPECT_EQ(Frames(), before) << "the running game is untouched";
    }
    Pass({});
    // Exactly one more frame shows that the failed attempts neither reset the game nor left it
    // stopped.
    EXPECT_EQ(Frames(), before + 1);

    ASSERT_TRUE(OpenGameInSession(session, (dir / "second.nes").string(), why)) << why;
    EXPECT_EQ(session.imagePath, (dir / "second.nes").string());
    EXPECT_TRUE(ConsoleLoaded(*console));
}

}  // namespace
