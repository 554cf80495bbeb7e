// The program on the disk system: --disk-system with the stand-in BIOS and
// generated sides, refused files, a mapper-20 iNES image, and traces that
// come out the same byte for byte from run to run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "tests/harness.h"


namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string errors;
};

// Runs the program in `workDir` (where it writes its trace).
RunResult RunIn(const fs::path& workDir, const std::vector<std::string>& args, const fs::path& errorFile) {
    RunResult r;
    r.status = test::FinishProgram(test::StartProgram(args, errorFile, workDir));
    const std::vector<uint8_t> bytes = test::ReadFile(errorFile);
    r.errors.assign(bytes.begin(), bytes.end());
    return r;
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

std::string Text(const fs::path& path) {
    const std::vector<uint8_t> bytes = test::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

class DiskProgram : public testing::Test {
protected:
    DiskProgram() {
        sideA.resize(65536);
        for (size_t i = 0; i < sideA.size(); ++i) sideA[i] = static_cast<uint8_t>(i * 13 + (i >> 8) + 5);
        MakeDisks("disks");
    }
    // A directory with the stand-in BIOS and the two sides.
    fs::path MakeDisks(const std::string& name) {
        const fs::path at = WorkDir(name);
        test::WriteFile(at / "disksys.rom", test::ReadFile(test::CartPath("disk_bios")));
        test::WriteFile(at / "F60.dka", sideA);
        test::WriteFile(at / "f60.dkb", std::vector<uint8_t>(65536, 0xB0));
        return at;
    }
    fs::path disks() const { return dir / "disks"; }
    fs::path WorkDir(const std::string& name) {
        fs::create_directory(dir / name);
        return dir / name;
    }
    RunResult Brisca(const fs::path& workDir, const std::vector<std::string>& args) {
        return RunIn(workDir, args, dir / "stderr.txt");
    }
    RunResult RunDisk(const fs::path& workDir, int frames) {
        return Brisca(workDir, {"--headless", "--disk-system", "--disk-dir", disks().string(), "--frames",
                                std::to_string(frames), "--dump-ram", "ram.bin"});
    }
    test::TempDir dir;
    std::vector<uint8_t> sideA;
};

TEST_F(DiskProgram, TheBiosReadsSideAThroughTheDataPort) {
    const fs::path run = WorkDir("run");
    const RunResult r = RunDisk(run, 25);  // 327 timer interrupts
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");
    const std::vector<uint8_t> ram = test::ReadFile(run / "ram.bin");
    ASSERT_EQ(ram.size(), 10240u);
    EXPECT_EQ(ram[0x300] | ram[0x301] << 8, 25 * 262 / 20);
    for (int n = 0; n < 256; ++n) {
        ASSERT_EQ(ram[0x400 + n], sideA[n]) << n;
        ASSERT_EQ(ram[0x500 + n], sideA[n]) << n;  // two reads in one line
        ASSERT_EQ(ram[0x800 + n], sideA[n]) << n;  // stored into the adapter's RAM at $6000
    }
    // The sides are never written back, and there is no battery file.
    EXPECT_EQ(Names(disks()), (std::set<std::string>{"disksys.rom", "F60.dka", "f60.dkb"}));
    EXPECT_EQ(Names(run), (std::set<std::string>{"ram.bin", "trace.txt"}));
    const std::string trace = Text(run / "trace.txt");
    EXPECT_NE(trace.find("\nirq\n"), std::string::npos);
    EXPECT_NE(trace.find("\nfrom 4031\n"), std::string::npos);
    EXPECT_NE(trace.find(" to 6000\n"), std::string::npos);
}

TEST_F(DiskProgram, TwoRunsWriteTheSameTrace) {
    ASSERT_EQ(RunDisk(WorkDir("a"), 4).status, 0);
    ASSERT_EQ(RunDisk(WorkDir("b"), 4).status, 0);
    const std::vector<uint8_t> first = test::ReadFile(dir / "a" / "trace.txt");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == test::ReadFile(dir / "b" / "trace.txt"));

    // The board dispatcher's lines carry bank tags numbered from the image:
    // the first program page is 1 above the $6000 RAM, console RAM 3 below it.
    fs::copy_file(test::CartPath("trace_bank_tag"), dir / "tag.nes");
    const std::vector<std::string> args = {"--headless", "--frames", "2", (dir / "tag.nes").string()};
    ASSERT_EQ(Brisca(WorkDir("c"), args).status, 0);
    ASSERT_EQ(Brisca(WorkDir("d"), args).status, 0);
    const std::string trace = Text(dir / "c" / "trace.txt");
    EXPECT_EQ(trace, Text(dir / "d" / "trace.txt"));
    EXPECT_NE(trace.find("\n01 80"), std::string::npos) << trace.substr(0, 400);
    EXPECT_NE(trace.find("\nFD 0205: 00 to 8000\n"), std::string::npos) << trace.substr(0, 400);
}

TEST_F(DiskProgram, RefusedFilesEndTheRunAndWriteNothing) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;  // empty: the file is removed
        const char* message;
    } cases[] = {
        {"disksys.rom", {}, "Unknown File Format"},
        {"disksys.rom", std::vector<uint8_t>(1000, 0), "Unknown File Format"},
        {"F60.dka", std::vector<uint8_t>(65500, 1), "Could not load DKA"},
        {"f60.dkb", {}, "Could not load DKB"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const fs::path here = MakeDisks("refused" + std::to_string(n++));
        if (c.bytes.empty())
            fs::remove(here / c.name);
        else
            test::WriteFile(here / c.name, c.bytes);
        const std::set<std::string> before = Names(here);
        // The files are looked for in the current directory without --disk-dir.
        const RunResult r = Brisca(here, {"--headless", "--disk-system", "--frames", "3", "--dump-ram", "ram.bin",
                                          "--screenshot", "shot.png", "--record-audio", "a.wav"});
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
        EXPECT_EQ(Names(here), before);
    }
}

TEST_F(DiskProgram, AMapper20ImageRunsWithTheAdapter) {
    fs::copy_file(test::CartPath("disk_bios"), dir / "bios.nes");
    const fs::path run = WorkDir("run");
    const RunResult r = Brisca(run, {"--headless", "--frames", "3", "--dump-ram", "ram.bin", (dir / "bios.nes").string()});
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.errors, "");  // no "not supported" line
    const std::vector<uint8_t> ram = test::ReadFile(run / "ram.bin");
    ASSERT_EQ(ram.size(), 10240u);
    EXPECT_EQ(ram[0x300], 3 * 262 / 20);  // the disk timer ran
    EXPECT_EQ(ram[0x400], 0);             // no side: the data port reads 0
}

}  // namespace
