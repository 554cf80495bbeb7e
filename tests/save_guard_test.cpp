// What the program will not write over: a battery file that is none of this
// game's (another size, a link to a foreign file, a directory), a file its
// owner made read-only, a battery file another run of the game holds, and
// exit files that are one another or a file kept beside the image. None of
// these may lose a byte of a file that was there.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr size_t BatterySize = 8192;

class SaveGuard : public testing::Test {
protected:
    void SetUp() override { fs::copy_file(test::CartPath("save_battery"), dir / "game.nes"); }
    test::ProgramRun Run(std::vector<std::string> args) {
        args.insert(args.begin(), {"--headless", "--frames", "3"});
        args.push_back("game.nes");
        return test::RunProgram(args, dir.path());
    }
    test::TempDir dir;
};

struct BatteryCase {
    const char* name;
    void (*lay)(const fs::path& dir);  // what is there before the run
    bool replaced;                     // game.sav (or what it links to) holds the new save
    bool aside;                        // the save went to game.sav.new instead
    int status;
    const char* said;                  // on stderr
};

void WriteBytes(const fs::path& p, size_t n, uint8_t fill) { test::WriteFile(p, Bytes(n, fill)); }

const BatteryCase BatteryCases[] = {
    {"Absent", [](const fs::path&) {}, true, false, 0, ""},
    {"OfThisSize", [](const fs::path& d) { WriteBytes(d / "game.sav", BatterySize, 0x11); }, true, false, 0, ""},
    {"Short", [](const fs::path& d) { WriteBytes(d / "game.sav", 100, 0x11); }, false, true, 1, "100 bytes"},
    {"OneShort", [](const fs::path& d) { WriteBytes(d / "game.sav", BatterySize - 1, 0x11); }, false, true, 1,
     "8191 bytes"},
    {"OneLong", [](const fs::path& d) { WriteBytes(d / "game.sav", BatterySize + 1, 0x11); }, false, true, 1,
     "8193 bytes"},
    {"Long", [](const fs::path& d) { WriteBytes(d / "game.sav", 20000, 0x11); }, false, true, 1, "20000 bytes"},
    {"LinkToAForeignFile",
     [](const fs::path& d) {
         WriteBytes(d / "notes.txt", 1221, 'n');
         fs::create_symlink("notes.txt", d / "game.sav");
     },
     false, true, 1, "no battery file of this game"},
    {"LinkToASave",
     [](const fs::path& d) {
         fs::create_directory(d / "sync");
         WriteBytes(d / "sync" / "game.sav", BatterySize, 0x11);
         fs::create_symlink("sync/game.sav", d / "game.sav");
     },
     true, false, 0, ""},
    {"ReadOnly",
     [](const fs::path& d) {
         WriteBytes(d / "game.sav", BatterySize, 0x11);
         fs::permissions(d / "game.sav", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
     },
     false, false, 1, "write-protected"},
    // Unreadable at start already: left as it was, and nothing beside it.
    {"Directory", [](const fs::path& d) { fs::create_directory(d / "game.sav"); }, false, false, 1, "game.sav"},
    {"StandInForeignToo",
     [](const fs::path& d) {
         WriteBytes(d / "game.sav", 100, 0x11);
         WriteBytes(d / "game.sav.new", 50, 0x22);
     },
     false, false, 1, "not saved"},
};

class BatteryGuard : public SaveGuard, public testing::WithParamInterface<BatteryCase> {};

// The file game.sav shows (through a link), or empty when there is none.
Bytes Shown(const fs::path& p) { return fs::is_regular_file(p) ? test::ReadFile(p) : Bytes{}; }

TEST_P(BatteryGuard, KeepsWhatIsNoSaveOfThisGame) {
    const BatteryCase& c = GetParam();
    c.lay(dir.path());
    // Everything there before, to check afterwards.
    std::vector<std::pair<fs::path, Bytes>> before;
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        if (e.is_regular_file()) before.push_back({e.path(), test::ReadFile(e.path())});

    const bool wasLink = fs::is_symlink(dir / "game.sav");
    const test::ProgramRun run = Run({});
    EXPECT_EQ(run.status, c.status) << run.errors;
    EXPECT_EQ(fs::is_symlink(dir / "game.sav"), wasLink) << "a link stays a link";
    EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
    const Bytes now = Shown(dir / "game.sav");
    if (c.replaced) {
        ASSERT_EQ(now.size(), BatterySize);
        EXPECT_EQ(now[0x1FFF], 0x5A) << "the cartridge's own byte";
    }
    const bool aside = fs::exists(dir / "game.sav.new") && test::ReadFile(dir / "game.sav.new").size() == BatterySize;
    EXPECT_EQ(aside, c.aside);
    for (const auto& [path, bytes] : before) {
        if (c.replaced && fs::equivalent(path, dir / "game.sav")) continue;
        EXPECT_EQ(test::ReadFile(path), bytes) << path << " was changed";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BatteryGuard, testing::ValuesIn(BatteryCases),
                         [](const testing::TestParamInfo<BatteryCase>& info) { return std::string(info.param.name); });

TEST_F(SaveGuard, AReadOnlySnapshotIsKept) {
    WriteBytes(dir / "game.sta", 1000, 0x33);
    fs::permissions(dir / "game.sta", fs::perms::owner_read);
    test::WriteFile(dir / "keys.txt", Bytes{'2', ' ', '2', ' ', 'F', '5', '\n'});
    const test::ProgramRun run = Run({"--input", "keys.txt"});
    EXPECT_EQ(run.status, 1) << run.errors;
    EXPECT_NE(run.errors.find("write-protected"), std::string::npos) << run.errors;
    EXPECT_EQ(test::ReadFile(dir / "game.sta"), Bytes(1000, 0x33));
}

struct ClashCase {
    const char* name;
    std::vector<std::string> args;
    const char* said;
};

const ClashCase ClashCases[] = {
    {"RecordingAsTheBatteryFile", {"--record-audio", "game.sav"}, "--record-audio game.sav is the battery file"},
    {"RecordingAsTheSnapshot", {"--record-audio", "game.sta"}, "is the snapshot"},
    {"ScreenshotAsASlot", {"--screenshot", "./game.st3"}, "is snapshot slot 3"},
    {"DumpAsTheImage", {"--dump-ram", "game.nes"}, "is the image"},
    {"TwoExitFilesInOne", {"--dump-ram", "out", "--screenshot", "sub/../out"}, "is the file of --screenshot"},
};

class ExitFileClash : public SaveGuard, public testing::WithParamInterface<ClashCase> {};

TEST_P(ExitFileClash, EndsBeforeTheRunNamingBoth) {
    const ClashCase& c = GetParam();
    fs::create_directory(dir / "sub");
    const test::ProgramRun run = Run(c.args);
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
    for (const char* name : {"game.sav", "game.sta", "game.st3", "out"}) EXPECT_FALSE(fs::exists(dir / name)) << name;
    EXPECT_EQ(test::ReadFile(dir / "game.nes"), test::ReadFile(test::CartPath("save_battery")));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExitFileClash, testing::ValuesIn(ClashCases),
                         [](const testing::TestParamInfo<ClashCase>& info) { return std::string(info.param.name); });

// A second run of the same game while the first plays: it says so, runs,
// writes no battery file and ends with status 1; the first saves as usual.
TEST_F(SaveGuard, ASecondRunLeavesTheFirstOnesBatteryFileAlone) {
    const pid_t first = test::StartProgram({"--headless", "--frames", "100000000", "game.nes"}, dir / "first.txt",
                                           dir.path());
    // The first run holds the file once it exists.
    for (int i = 0; i < 200 && !fs::exists(dir / "game.sav"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_TRUE(fs::exists(dir / "game.sav"));
    const test::ProgramRun second = Run({});
    EXPECT_EQ(second.status, 1) << second.errors;
    EXPECT_NE(second.errors.find("another run of this game"), std::string::npos) << second.errors;
    EXPECT_EQ(fs::file_size(dir / "game.sav"), 0u) << "the second run wrote the first one's file";
    kill(first, SIGTERM);
    EXPECT_EQ(test::FinishProgram(first), 0);
    EXPECT_EQ(fs::file_size(dir / "game.sav"), BatterySize);
}

// The disk system's files are opened like every other input: a FIFO or a
// device is refused at once, never waited on or read.
TEST(DiskFiles, FifosAndDevicesAreRefusedAtOnce) {
    for (const char* name : {"disksys.rom", "F60.dka"}) {
        SCOPED_TRACE(name);
        test::TempDir dir;
        fs::copy_file(test::CartPath("disk_bios"), dir / "disksys.rom");
        test::WriteFile(dir / "F60.dka", Bytes(65536, 0));
        test::WriteFile(dir / "f60.dkb", Bytes(65536, 0));
        fs::remove(dir / name);
        if (std::string(name) == "F60.dka") {
            fs::create_symlink("/dev/zero", dir / name);
        } else {
            ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0);
        }
        const test::ProgramRun run =
            test::RunProgram({"--headless", "--frames", "2", "--disk-system", "--disk-dir", dir.path().string()},
                             dir.path(), {}, {}, 10);
        EXPECT_EQ(run.status, 1) << run.errors;
        EXPECT_NE(run.errors.find("not a regular file"), std::string::npos) << run.errors;
    }
}

}  // namespace
