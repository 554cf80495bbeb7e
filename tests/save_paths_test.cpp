// Names of the save files: the snapshot slot from the held digit keys and
// the chip-RAM file, all beside the image whatever its directory is called.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "cpu/input.h"
#include "save/save_paths.h"
#include "tests/test_console.h"

namespace {

void HoldKeys(std::initializer_list<uint8_t> scanCodes) {
    std::memset(tc.InputState.keys, 0, sizeof tc.InputState.keys);
    for (uint8_t code : scanCodes) tc.InputState.keys[code] = 0x80;
}

TEST(SavePaths, SnapshotSlotFollowsTheHighestHeldDigit) {
    const struct {
        std::initializer_list<uint8_t> held;
        const char* name;
    } cases[] = {
        {{}, "/roms/game.sta"},
        {{0x02}, "/roms/game.st1"},
        {{0x04}, "/roms/game.st3"},
        {{0x0A}, "/roms/game.st9"},
        {{0x04, 0x08}, "/roms/game.st7"},
        {{0x0A, 0x02, 0x06}, "/roms/game.st9"},
        // Keys around the digits choose nothing: Escape, 0, minus, F5, F7.
        {{0x01, 0x0B, 0x0C, 0x3F, 0x41}, "/roms/game.sta"},
        {{0x01, 0x0B, 0x05}, "/roms/game.st4"},
    };
    for (const auto& c : cases) {
        HoldKeys(c.held);
        EXPECT_EQ(SnapshotPath("/roms/game.sav", HeldSnapshotDigit(tc)), c.name);
    }
    HoldKeys({});
}

TEST(SavePaths, NamesBesideTheImage) {
    const struct {
        const char* image;
        int digit;
        const char* snapshot;
        const char* chipRam;
    } cases[] = {
        {"game.nes", 0, "game.sta", "game.nmc"},
        {"/roms/game.nez", 5, "/roms/game.st5", "/roms/game.nmc"},
        {"/my.games/game.nes", 0, "/my.games/game.sta", "/my.games/game.nmc"},
        {"/my.games/game.nes", 2, "/my.games/game.st2", "/my.games/game.nmc"},
        {"/my.games/two.dots.nes", 8, "/my.games/two.dots.st8", "/my.games/two.dots.nmc"},
        // No extension: the battery file is game.sav, so the others follow it.
        {"/v1.2/game", 0, "/v1.2/game.sta", "/v1.2/game.nmc"},
        {"/v1.2/game", 9, "/v1.2/game.st9", "/v1.2/game.nmc"},
        {"game", 1, "game.st1", "game.nmc"},
    };
    for (const auto& c : cases) {
        const std::string battery = PathWithExtension(c.image, "sav");
        EXPECT_EQ(SnapshotPath(battery, c.digit), c.snapshot) << c.image;
        EXPECT_EQ(ChipRamPath(battery), c.chipRam) << c.image;
    }
}

}  // namespace
