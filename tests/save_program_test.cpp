// Battery RAM and snapshots through the real program: the battery file is
// written when a headless run ends by its frame count or by SIGTERM, read
// again by the next run, and F5/F7 with a digit use their slot.
#include <gtest/gtest.h>

#include <signal.h>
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

// save_battery adds one to $6000 at every power-on and leaves $5A at $7FFF.
class ProgramSaves : public testing::Test {
protected:
    void SetUp() override { fs::copy_file(test::CartPath("save_battery"), Image()); }

    pid_t Start(std::vector<std::string> args) {
        args.insert(args.begin(), "--headless");
        args.push_back(Image().string());
        return test::StartProgram(args, Errors());
    }
    // Exit status, or 128 + signal.
    int Finish(pid_t pid) { return test::FinishProgram(pid); }
    int Run(const std::vector<std::string>& args) { return Finish(Start(args)); }
    std::string ErrorText() {
        const Bytes b = test::ReadFile(Errors());
        return std::string(b.begin(), b.end());
    }
    std::string Script(const std::string& text) {
        test::WriteFile(dir / "keys.txt", Bytes(text.begin(), text.end()));
        return (dir / "keys.txt").string();
    }
    // Files beside the image, the run's stderr and key script aside.
    std::vector<std::string> SaveFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) {
            const std::string n = e.path().filename().string();
            if (n != "game.nes" && n != "stderr.txt" && n != "keys.txt") names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path Image() const { return dir / "game.nes"; }
    fs::path Sav() const { return dir / "game.sav"; }
    fs::path Errors() const { return dir / "stderr.txt"; }
    test::TempDir dir;
};

TEST_F(ProgramSaves, BatteryFileSurvivesFrameLimitAndSigtermRuns) {
    ASSERT_EQ(Run({"--frames", "5"}), 0) << ErrorText();
    Bytes sav = test::ReadFile(Sav());
    ASSERT_EQ(sav.size(), 8192u);
    EXPECT_EQ(sav[0], 1);
    EXPECT_EQ(sav[0x1FFF], 0x5A);
    EXPECT_EQ(SaveFiles(), std::vector<std::string>{"game.sav"});

    const pid_t pid = Start({});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(pid, SIGTERM);
    ASSERT_EQ(Finish(pid), 0) << ErrorText();
    sav = test::ReadFile(Sav());
    ASSERT_EQ(sav.size(), 8192u);
    EXPECT_EQ(sav[0], 2) << "the second run started from the first run's RAM";
    EXPECT_EQ(SaveFiles(), std::vector<std::string>{"game.sav"});
}

TEST_F(ProgramSaves, SnapshotSlotsFromScriptedKeys) {
    // Run 1 saves into slot 3 while $6000 holds 1.
    ASSERT_EQ(Run({"--frames", "5", "--input", Script("3 3 F5 3\n")}), 0) << ErrorText();
    ASSERT_EQ(fs::file_size(dir / "game.st3"), 28160u);
    EXPECT_EQ(test::ReadFile(dir / "game.st3")[3328], 1) << "$6000 in the snapshot";
    // Run 2 powers on with 2 at $6000, then loads slot 3: its exit saves 1 again.
    ASSERT_EQ(Run({"--frames", "5", "--input", Script("2 2 F7 3\n")}), 0) << ErrorText();
    EXPECT_EQ(test::ReadFile(Sav())[0], 1);
    EXPECT_EQ(SaveFiles(), (std::vector<std::string>{"game.sav", "game.st3"}));
}

TEST_F(ProgramSaves, UnwritableBatteryFileIsReportedAndTheRunEnds) {
    fs::create_directory(Sav());  // a directory where the file should be
    const int status = Run({"--frames", "3"});
    EXPECT_NE(ErrorText().find(Sav().string()), std::string::npos) << ErrorText();
    EXPECT_EQ(status, 1) << "the exit status reports the lost save";
    EXPECT_TRUE(fs::is_directory(Sav()));
    EXPECT_EQ(SaveFiles(), std::vector<std::string>{"game.sav"});
}

}  // namespace
