// The snapshot-to-controller mapping and the hot-key bytes.
#include <gtest/gtest.h>

#include <cstring>

#include "console/input.h"
#include "save/save_paths.h"
#include "shell/input_script.h"
#include "shell/keyboard.h"
#include "shell/session.h"

namespace {

// Stands in for the host's keyboard. ReadHostKeys is a plain function in the host record and can
// carry no state of its own, so the tests set keys here. It outlives each test, which is why the
// fixture clears it.
uint8_t HostKeys[256];
void ReadHostKeys(uint8_t keys[256]) { std::memcpy(keys, HostKeys, 256); }
// Presses Start on pad 1 but A on pad 2, with an OR so that buttons already in the arrays stay
// down.
void PressPadA(uint8_t pad1[8], uint8_t pad2[8]) {
    pad1[PadStart] |= 0x80;
    pad2[PadA] |= 0x80;
}

// The session points at the host record beside it, and input is a reference into the session, so a
// test sees what the latest ReadKeyboard left without fetching it again.
class Keyboard : public testing::Test {
protected:
    Keyboard() {
        std::memset(HostKeys, 0, sizeof HostKeys);
        host.readKeys = ReadHostKeys;
        session.host = &host;
        session.pass = 1;
    }
    HostRecord host;
    Session session;
    const ConsoleInput& input = session.input;
};

TEST_F(Keyboard, KeysDriveTheirButtons) {
    const struct {
        uint8_t code;
        int pad;
        PadButton button;
    } cases[] = {
        {ScanCode::Z, 1, PadA},         {ScanCode::LeftAlt, 1, PadA},   {ScanCode::Decimal, 1, PadA},
        {ScanCode::LeftShift, 1, PadB}, {ScanCode::LeftCtrl, 1, PadB},  {ScanCode::Numpad0, 1, PadB},
        {ScanCode::Tab, 1, PadSelect},  {ScanCode::Return, 1, PadStart}, {ScanCode::Up, 1, PadUp},
        {ScanCode::U, 1, PadUp},        {ScanCode::Down, 1, PadDown},   {ScanCode::J, 1, PadDown},
        {ScanCode::Left, 1, PadLeft},   {ScanCode::H, 1, PadLeft},      {ScanCode::Right, 1, PadRight},
        {ScanCode::K, 1, PadRight},     {ScanCode::End, 2, PadA},       {ScanCode::Delete, 2, PadB},
        {ScanCode::Numpad8, 2, PadUp},  {ScanCode::Numpad5, 2, PadDown}, {ScanCode::Numpad4, 2, PadLeft},
        {ScanCode::Numpad6, 2, PadRight},
    };
    for (const auto& c : cases) {
        // Without this the key of the previous row would still be down and its button would count
        // against this row.
        std::memset(HostKeys, 0, sizeof HostKeys);
        HostKeys[c.code] = 0x80;
        ReadKeyboard(session);
        const uint8_t* pad = c.pad == 1 ? input.pad1 : input.pad2;
        // All eight buttons are compared, so a key that pressed a second button as well would fail
        // too.
        for (int b = 0; b < 8; ++b) EXPECT_EQ(pad[b], b == c.button ? 0x80 : 0) << int(c.code) << " button " << b;
        const uint8_t* other = c.pad == 1 ? input.pad2 : input.pad1;
        for (int b = 0; b < 8; ++b) EXPECT_EQ(other[b], 0);
    }
}

TEST_F(Keyboard, OppositeDirectionsAndCombinationsAreNotFiltered) {
    HostKeys[ScanCode::U] = 0x80;
    HostKeys[ScanCode::Down] = 0x80;
    HostKeys[ScanCode::Z] = 0x80;
    HostKeys[ScanCode::LeftShift] = 0x80;
    ReadKeyboard(session);
    EXPECT_EQ(input.pad1[PadUp], 0x80);
    EXPECT_EQ(input.pad1[PadDown], 0x80);
    EXPECT_EQ(input.pad1[PadA], 0x80);
    EXPECT_EQ(input.pad1[PadB], 0x80);
}

TEST_F(Keyboard, HotKeyBytes) {
    HostKeys[ScanCode::R] = 0x80;
    ReadKeyboard(session);
    EXPECT_EQ(input.resetHeld, 0x80);
    EXPECT_EQ(input.quitHeld, 0);
    // The release has to show on the next read: the byte follows the key and does not latch.
    HostKeys[ScanCode::R] = 0;
    HostKeys[ScanCode::Escape] = 0x80;
    ReadKeyboard(session);
    EXPECT_EQ(input.resetHeld, 0);
    EXPECT_EQ(input.quitHeld, 0x80);
}

TEST_F(Keyboard, GameControllersAreOredIn) {
    // Z gives A on pad 1 while the hook gives Start there, so both sources must survive in one
    // array. No key for pad 2 is down, so its A can come only from the hook.
    host.readPads = PressPadA;
    HostKeys[ScanCode::Z] = 0x80;
    ReadKeyboard(session);
    EXPECT_EQ(input.pad1[PadA], 0x80);
    EXPECT_EQ(input.pad1[PadStart], 0x80);
    EXPECT_EQ(input.pad2[PadA], 0x80);
}

TEST_F(Keyboard, ScriptedKeysAndTheQuitPass) {
    // No host key is down here, so Start can come only from the script and the quit byte only from
    // quitPass.
    const InputScriptResult script = ParseInputScript("2 3 RETURN\n");
    ASSERT_TRUE(script.ok);
    session.script = &script.script;
    session.quitPass = 3;
    session.pass = 1;
    ReadKeyboard(session);
    EXPECT_EQ(input.pad1[PadStart], 0);
    EXPECT_EQ(input.quitHeld, 0);
    session.pass = 2;
    ReadKeyboard(session);
    EXPECT_EQ(input.pad1[PadStart], 0x80);
    EXPECT_EQ(input.quitHeld, 0);
    session.pass = 3;
    ReadKeyboard(session);
    EXPECT_EQ(input.quitHeld, 0x80);
}

// Only a dot after the last slash begins an extension: "/roms/v1.2/game" keeps its directory whole
// and gets ".sav" appended, and "my.game.nes" loses just its last part.
TEST(SavePaths, ExtensionOfTheFileNameOnly) {
    const struct {
        const char* image;
        const char* sav;
    } cases[] = {
        {"game.nes", "game.sav"},
        {"/roms/game.nez", "/roms/game.sav"},
        {"/roms/v1.2/game", "/roms/v1.2/game.sav"},
        {"/roms/my.game.nes", "/roms/my.game.sav"},
        {"game", "game.sav"},
        {"./game", "./game.sav"},
    };
    for (const auto& c : cases) EXPECT_EQ(PathWithExtension(c.image, "sav"), c.sav) << c.image;
}

}  // namespace
