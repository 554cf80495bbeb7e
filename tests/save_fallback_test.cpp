// Saves of an image in a folder that cannot be written: the battery file,
// snapshots and screenshots go to the save folder under the image's name and
// CRC-32, a battery file there is read at the next start, an older save
// beside the image is read and kept; a writable folder is used as always.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "shell/user_files.h"
#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Root writes through any permission bits: as root the program runs as
// nobody, so that the image's folder stops it as it stops a user.
constexpr int Nobody = 65534;

// A missing folder gives an empty list, the same as an empty one. The names are sorted because
// directory iteration has no fixed order.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// "game-1a2b3c4d": the name the save folder keeps an image's files under.
std::string StemFor(const fs::path& image) {
    // The checksum covers the whole image file, header included. It is padded to eight digits, so
    // the suffix with its dash and closing zero takes 10 of the 16 bytes.
    const Bytes bytes = test::ReadFile(image);
    char crc[16];
    std::snprintf(crc, sizeof crc, "-%08x", ConsoleChecksum(bytes.data(), bytes.size()));
    return image.stem().string() + crc;
}

// save_battery adds one to $6000 at every power-on and leaves $5A at $7FFF.
class SaveFolderFallback : public testing::Test {
protected:
    void SetUp() override {
        // With -1 the program runs as the user who runs the tests; only root can switch to
        // another.
        user = geteuid() == 0 ? Nobody : -1;
        // The other user must be able to pass through the scratch directory to reach the folders
        // in it.
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
        for (const fs::path& p : {Games(), Data(), Home(), Work()}) fs::create_directory(p);
        fs::copy_file(test::CartPath("save_battery"), Image());
        // The run's own folders belong to whoever runs it.
        if (user >= 0) {
            // Games() is left out on purpose: it stays with root, so the other user cannot write
            // there. A failure here ends the setup, and the test body is not run.
            for (const fs::path& p : {Data(), Home(), Work()}) ASSERT_EQ(::chown(p.c_str(), user, user), 0);
        }
    }
    // Removing files from a folder needs write permission on it, so the scratch directory could
    // not be cleaned up while Games() is read-only.
    void TearDown() override { fs::permissions(Games(), fs::perms::owner_all); }

    // Reading and entering stay allowed for everybody, so the image still opens and only creating
    // files in the folder fails.
    void MakeReadOnly(const fs::path& folder) {
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    }
    // The options go between --headless and the image path, which comes last. Both environment
    // variables point into the scratch directory, which keeps the run away from the real save
    // folder of whoever runs the tests.
    test::ProgramRun Run(std::vector<std::string> args, const fs::path& image) {
        args.insert(args.begin(), "--headless");
        args.push_back(image.string());
        return test::RunProgram(args, Work(), {"XDG_DATA_HOME=" + Data().string(), "HOME=" + Home().string()}, {},
                                20, user);
    }
    // Each call overwrites the same file, so the keys of one run must be used before the next are
    // written.
    std::string Keys(const std::string& text) {
        test::WriteFile(Work() / "keys.txt", Bytes(text.begin(), text.end()));
        return (Work() / "keys.txt").string();
    }
    // True when the program could not be started as the other user.
    bool CannotSwitchUser(const test::ProgramRun& run) { return user >= 0 && run.status == 126; }

    fs::path Games() const { return dir / "games"; }
    fs::path Image() const { return Games() / "game.nes"; }
    fs::path Data() const { return dir / "data"; }
    fs::path Home() const { return dir / "home"; }
    fs::path Work() const { return dir / "work"; }
    // Data() is handed to the program as XDG_DATA_HOME, and this is the folder it derives from
    // that.
    fs::path Saves() const { return Data() / "brisca" / "saves"; }
    test::TempDir dir;
    int user = -1;
};

TEST_F(SaveFolderFallback, AReadOnlyImageFolderSavesInTheSaveFolder) {
    MakeReadOnly(Games());
    test::ProgramRun run = Run({"--frames", "6", "--input", Keys("3 3 F5\n4 4 F12\n")}, Image());
    if (CannotSwitchUser(run)) GTEST_SKIP() << "cannot run the program as another user";
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string stem = StemFor(Image());
    // In sorted order the dash comes before the dot, so the screenshot is first. The exact list
    // also rules out temporary files left behind.
    EXPECT_EQ(Names(Saves()), (std::vector<std::string>{stem + "-001.png", stem + ".sav", stem + ".sta"}));
    EXPECT_EQ(Names(Games()), std::vector<std::string>{"game.nes"});
    EXPECT_NE(run.errors.find("cannot be written"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find((Saves() / stem).string()), std::string::npos) << run.errors;
    // Byte 0 of the file is $6000, the count of power-ons, so the first start leaves 1. The size
    // is asserted first because an empty file has no byte to index.
    ASSERT_EQ(test::ReadFile(Saves() / (stem + ".sav")).size(), 8192u);
    EXPECT_EQ(test::ReadFile(Saves() / (stem + ".sav"))[0], 1);

    // The next start reads the battery file there, and F7 the snapshot.
    run = Run({"--frames", "6", "--input", Keys("3 3 F7\n")}, Image());
    ASSERT_EQ(run.status, 0) << run.errors;
    // This start raises the count to 2, then the snapshot puts it back to 1, and that is what the
    // exit saves.
    EXPECT_NE(run.errors.find("snapshot loaded"), std::string::npos) << run.errors;
    // The snapshot was taken while $6000 held 1: loaded, it holds 1 again.
    EXPECT_EQ(test::ReadFile(Saves() / (stem + ".sav"))[0], 1);
    run = Run({"--frames", "3"}, Image());
    ASSERT_EQ(run.status, 0) << run.errors;
    // The file held 1 before this start, so 2 means it was read. Starting from clear RAM would
    // have given 1 again.
    EXPECT_EQ(test::ReadFile(Saves() / (stem + ".sav"))[0], 2) << "the battery file there was read at start";
    EXPECT_EQ(Names(Games()), std::vector<std::string>{"game.nes"});
}

TEST_F(SaveFolderFallback, TheSettingsSavesFolderIsUsedFirst) {
    MakeReadOnly(Games());
    // The test does not create this folder; the program has to, inside Work(), which it may write.
    // The space in the name must survive the settings file.
    const fs::path mine = Work() / "my saves";
    const fs::path config = Work() / "my.conf";
    const std::string text = "[paths]\nsaves = " + mine.string() + "\n";
    test::WriteFile(config, Bytes(text.begin(), text.end()));
    const test::ProgramRun run = Run({"--config", config.string(), "--frames", "6"}, Image());
    if (CannotSwitchUser(run)) GTEST_SKIP() << "cannot run the program as another user";
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(Names(mine), std::vector<std::string>{StemFor(Image()) + ".sav"});
    // The default save folder may be missing or empty; Names() gives the same answer for both.
    EXPECT_TRUE(Names(Saves()).empty());
}

TEST_F(SaveFolderFallback, ASaveBesideTheImageIsReadAndKept) {
    Bytes old(8192, 0);
    old[0] = 7;
    // The old save has to be written before the folder loses its write permission, or a run
    // without root could not create it.
    test::WriteFile(Games() / "game.sav", old);
    MakeReadOnly(Games());
    const test::ProgramRun run = Run({"--frames", "3"}, Image());
    if (CannotSwitchUser(run)) GTEST_SKIP() << "cannot run the program as another user";
    ASSERT_EQ(run.status, 0) << run.errors;
    // 7 from the file beside the image plus one power-on gives 8. Without reading the old save the
    // count would be 1.
    EXPECT_EQ(test::ReadFile(Saves() / (StemFor(Image()) + ".sav"))[0], 8);
    // The whole file is compared, so a changed count or the $5A at its end would both be noticed.
    EXPECT_EQ(test::ReadFile(Games() / "game.sav"), old);
}

TEST_F(SaveFolderFallback, GamesOfTheSameNameFromTwoFoldersKeepApart) {
    const fs::path other = dir / "other";
    fs::create_directory(other);
    // A different cartridge under the same file name: the stems share "game" and differ only in
    // the checksum.
    fs::copy_file(test::CartPath("program_probe"), other / "game.nes");
    MakeReadOnly(Games());
    MakeReadOnly(other);
    const std::string keys = Keys("2 2 F5\n");
    test::ProgramRun run = Run({"--frames", "3", "--input", keys}, Image());
    if (CannotSwitchUser(run)) GTEST_SKIP() << "cannot run the program as another user";
    ASSERT_EQ(run.status, 0) << run.errors;
    run = Run({"--frames", "3", "--input", keys}, other / "game.nes");
    // TearDown() restores Games() only, so this folder gets its permissions back here, ahead of
    // the assertion that may leave the test.
    fs::permissions(other, fs::perms::owner_all);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string first = StemFor(Image()), second = StemFor(other / "game.nes");
    // If both stems were equal, a single snapshot would satisfy the two checks below.
    ASSERT_NE(first, second);
    EXPECT_TRUE(fs::exists(Saves() / (first + ".sta")));
    EXPECT_TRUE(fs::exists(Saves() / (second + ".sta")));
}

TEST_F(SaveFolderFallback, AWritableFolderKeepsTheSavesBesideTheImage) {
    // As root, the folder has to be given to the other user, or the program would find it
    // unwritable and use the save folder.
    if (user >= 0) {
        ASSERT_EQ(::chown(Games().c_str(), user, user), 0);
    }
    const test::ProgramRun run = Run({"--frames", "6", "--input", Keys("3 3 F5\n4 4 F12\n")}, Image());
    if (CannotSwitchUser(run)) GTEST_SKIP() << "cannot run the program as another user";
    ASSERT_EQ(run.status, 0) << run.errors;
    // Beside the image the files carry its plain name without the checksum.
    EXPECT_EQ(Names(Games()), (std::vector<std::string>{"game-001.png", "game.nes", "game.sav", "game.sta"}));
    // Not even the parent of the save folder may be created when it is not needed.
    EXPECT_FALSE(fs::exists(Data() / "brisca"));
    EXPECT_EQ(run.errors.find("cannot be written"), std::string::npos) << run.errors;
}

TEST(SaveFolder, FollowsTheDataHomeOrElseTheHomeFolder) {
    // The values are passed as arguments, so the real environment plays no part. An empty or
    // relative data home counts as unset and the home folder is used; when that is unset or
    // relative too, the result is an empty string.
    const struct {
        const char* xdg;
        const char* home;
        const char* folder;
    } cases[] = {
        {"/data", "/home/u", "/data/brisca/saves"},
        {nullptr, "/home/u", "/home/u/.local/share/brisca/saves"},
        {"", "/home/u", "/home/u/.local/share/brisca/saves"},
        {"relative/data", "/home/u", "/home/u/.local/share/brisca/saves"},
        {nullptr, nullptr, ""},
        {nullptr, "relative", ""},
    };
    for (const auto& c : cases) {
        // A std::string must not be built from a null pointer, so unset values get a text of their
        // own in the trace.
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(SaveFolderFor(c.xdg, c.home), c.folder);
    }
}

}  // namespace
