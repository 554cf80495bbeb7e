// The homebrew images beside the project, each run for a few seconds from a
// copy: they start, run and end cleanly. Skipped when the images are absent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness.h"

namespace {

namespace fs = std::filesystem;

TEST(SharedImages, EachRunsAndEndsCleanly) {
    const fs::path roms = test::SharedRomsDir();
    if (roms.empty()) GTEST_SKIP() << "no ../shared/roms beside the project";
    int ran = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(roms)) {
        std::string extension = entry.path().extension().string();
        for (char& ch : extension) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (extension != ".nes") continue;
        SCOPED_TRACE(entry.path().filename().string());
        test::TempDir dir;
        const fs::path image = dir / entry.path().filename().string();
        fs::copy_file(entry.path(), image);
        const test::ProgramRun run = test::RunProgram(
            {"--headless", "--frames", "300", "--screenshot", "shot.png", image.filename().string()}, dir.path());
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_GT(fs::file_size(dir / "shot.png"), 0u);
        EXPECT_EQ(test::ReadFile(image), test::ReadFile(entry.path())) << "the image itself changed";
        ++ran;
    }
    EXPECT_GT(ran, 0);
}

}  // namespace
