// Save files are replaced only by complete new ones: a write that fails part
// way, or cannot start, leaves the old file as it was and no stray file
// beside it, says so on one stderr line and lets the game go on.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cartridge/image_paths.h"
#include "cpu/cpu.h"
#include "cpu/input.h"
#include "save/battery.h"
#include "save/save_paths.h"
#include "save/snapshot.h"
#include "tests/harness.h"
#include "tests/test_console.h"
#include "video/frame.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Drives SaveSnapshot and SaveBatteryRam inside the test process, on the shared console tc,
// instead of starting the program. Before each test the fixture builds a battery image in its own
// folder, loads it and points tc.ImagePaths.batteryPath beside it; both save names follow from
// that path. The tests put a marker value in a register or in RAM, save, in most cases provoke a
// failure, and then compare file bytes, the folder's listing and the stderr lines. As tc outlives
// each test, keys are cleared on construction and the path on destruction.
class Replace : public testing::Test {
protected:
    // A digit key still held from an earlier test would choose another slot, such as game.st3 for
    // scan code 0x04, and the checks on game.sta would miss the file.
    Replace() { std::memset(tc.InputState.keys, 0, sizeof tc.InputState.keys); }
    ~Replace() override { tc.ImagePaths.batteryPath.clear(); }

    // The image is loaded here and not in the constructor because ASSERT_TRUE needs a void
    // function to return from; when it fails, the test body is not run.
    void SetUp() override {
        test::ImageSpec shape;
        shape.flags6 = 0x02;  // battery
        test::WriteFile(Image(), test::MakeImage(shape));
        tc.ImagePaths.batteryPath = PathWithExtension(Image().string(), "sav");
        ASSERT_TRUE(test::LoadImageFile(Image().string()));
    }

    fs::path Image() const { return dir / "game.nes"; }
    fs::path Sta() const { return dir / "game.sta"; }
    fs::path Sav() const { return dir / "game.sav"; }
    // Lists every entry, so a leftover temporary file shows up too; sorted because
    // directory_iterator gives no fixed order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

    test::TempDir dir;
};

TEST_F(Replace, NewContentReplacesTheOldAndKeepsItsPermissions) {
    test::WriteFile(Sta(), Bytes(100, 0xAB));
    fs::permissions(Sta(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    tc.CpuState.a = 0x42;
    ASSERT_TRUE(SaveSnapshot(tc));
    const Bytes file = test::ReadFile(Sta());
    ASSERT_EQ(file.size(), 28160u);
    EXPECT_EQ(file[2], 0x42);
    // Mode 0640 differs from what a plain create under umask 022 gives (0644), so a replacement
    // that did not take over the old mode would show.
    EXPECT_EQ(fs::status(Sta()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(), (std::vector<std::string>{"game.nes", "game.sta"}));
}

TEST_F(Replace, NewFileGetsThePermissionsOfAPlainCreate) {
    // With the mask fixed at 022 a plain create gives 0666 & ~022 = 0644. The mask belongs to the
    // whole process, so it is put back before the assertion can leave the test.
    const mode_t mask = umask(022);
    const bool saved = SaveBatteryRam(tc);
    umask(mask);
    ASSERT_TRUE(saved);
    EXPECT_EQ(fs::status(Sav()).permissions() & fs::perms::all, static_cast<fs::perms>(0644));
}

// A file-size limit makes the write fail part way, even for root.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // By default SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG instead.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit drops: an unprivileged process could not raise a lowered hard limit
        // again.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes before the signal handler returns, so no write can meet the limit with
        // the default action in place.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit old_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(Replace, WriteFailingPartWayKeepsTheOldFiles) {
    tc.CpuState.a = 0x10;
    tc.LowMemory[0x6000] = 0x10;
    ASSERT_TRUE(SaveSnapshot(tc));
    ASSERT_TRUE(SaveBatteryRam(tc));
    const Bytes oldSta = test::ReadFile(Sta()), oldSav = test::ReadFile(Sav());

    tc.CpuState.a = 0x20;
    tc.LowMemory[0x6000] = 0x20;
    std::string errors;
    bool snapshotSaved = true, batterySaved = true;
    {
        // 4096 bytes is less than either file (8192 for the battery, 28160 for the snapshot), so
        // both writes can start but not finish.
        const FileSizeLimit limit(4096);
        testing::internal::CaptureStderr();
        snapshotSaved = SaveSnapshot(tc);
        batterySaved = SaveBatteryRam(tc);
        errors = testing::internal::GetCapturedStderr();
    }
    EXPECT_FALSE(snapshotSaved);
    EXPECT_FALSE(batterySaved);
    EXPECT_EQ(test::ReadFile(Sta()), oldSta);
    EXPECT_EQ(test::ReadFile(Sav()), oldSav);
    EXPECT_EQ(Names(), (std::vector<std::string>{"game.nes", "game.sav", "game.sta"}));
    EXPECT_EQ(Lines(errors), 2) << errors;
    EXPECT_NE(errors.find(Sta().string()), std::string::npos) << errors;
    EXPECT_NE(errors.find(Sav().string()), std::string::npos) << errors;

    // The game goes on, and the next save succeeds.
    RunGenericFrame(tc);
    ASSERT_TRUE(SaveSnapshot(tc));
    EXPECT_EQ(test::ReadFile(Sta())[2], 0x20);
}

TEST_F(Replace, DirectoryThatIsAFileFailsWithOneLine) {
    test::WriteFile(dir / "plain", {1, 2, 3});
    // A path through a regular file cannot be opened by any user, so this failure also holds for
    // root. The snapshot name follows to plain/game.sta.
    tc.ImagePaths.batteryPath = (dir / "plain" / "game.sav").string();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SaveSnapshot(tc));
    EXPECT_FALSE(SaveBatteryRam(tc));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(errors), 2) << errors;
    EXPECT_NE(errors.find((dir / "plain" / "game.sta").string()), std::string::npos) << errors;
    EXPECT_NE(errors.find((dir / "plain" / "game.sav").string()), std::string::npos) << errors;
    EXPECT_EQ(test::ReadFile(dir / "plain"), (Bytes{1, 2, 3}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"game.nes", "plain"}));
}

TEST_F(Replace, ReadOnlyDirectoryKeepsTheOldFile) {
    tc.CpuState.a = 0x10;
    ASSERT_TRUE(SaveSnapshot(tc));
    const Bytes old = test::ReadFile(Sta());
    // The search bit stays so that files inside can still be reached. game.sta itself remains
    // writable, so the save fails only because its new content needs a new entry in the folder.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    if (access(dir.path().c_str(), W_OK) == 0) {
        fs::permissions(dir.path(), fs::perms::owner_all);
        GTEST_SKIP() << "permission bits do not stop this user (root); the file-size limit case covers the failure";
    }
    tc.CpuState.a = 0x20;
    testing::internal::CaptureStderr();
    const bool saved = SaveSnapshot(tc);
    const std::string errors = testing::internal::GetCapturedStderr();
    // Restored ahead of the checks, so the folder is writable again however they turn out.
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_FALSE(saved);
    EXPECT_EQ(test::ReadFile(Sta()), old);
    EXPECT_EQ(Lines(errors), 1) << errors;
    EXPECT_NE(errors.find(Sta().string()), std::string::npos) << errors;
}

}  // namespace
