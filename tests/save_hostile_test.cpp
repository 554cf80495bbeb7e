// Hostile and unlucky files given to the real program: FIFOs, devices,
// directories, huge files, save names that are the image or another input,
// links, stale temporaries. Each run must end at once with its message and
// status, and leave every file the user had as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness.h"

// The tests lay files in a scratch directory, run the real program on them, and check its exit
// status, its stderr text and the files it leaves. The table test lists the directory before and
// after each run and compares the two, apart from names the case allows to change. Errors reads
// the stderr file of the latest run, so it is only useful after one. The remaining tests cover a
// battery file without read permission, a save through a symbolic link, and temporary files beside
// long or ordinary names.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// What a folder holds: per name, the kind of file and, for a regular file
// or a link, its bytes or target.
using Listing = std::map<std::string, std::string>;

// Two listings are equal only if names, kinds and contents all match. The kind of each entry is
// settled before anything is opened, since reading a FIFO with no writer would block the test
// itself.
Listing List(const fs::path& dir) {
    Listing out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        // The program's stderr goes here and differs from run to run, so it is no part of the
        // comparison.
        if (name == "stderr.txt") continue;
        struct stat st {};
        // lstat looks at the link itself; stat would follow it and report the kind of its target.
        lstat(e.path().c_str(), &st);
        std::string what;
        if (S_ISLNK(st.st_mode)) {
            what = "link:" + fs::read_symlink(e.path()).string();
        } else if (S_ISFIFO(st.st_mode)) {
            what = "fifo";
        } else if (S_ISDIR(st.st_mode)) {
            what = "dir";
        } else {
            const Bytes b = test::ReadFile(e.path());
            what = "file:" + std::string(b.begin(), b.end());
        }
        out[name] = what;
    }
    return out;
}

// Serves both as the time after which a run is killed and as the bound on the elapsed time checked
// in the table test.
constexpr auto Patience = std::chrono::seconds(20);

class Hostile : public testing::Test {
public:
    // Runs brisca headless with `args`; a run that has not ended after
    // `Patience` is killed (status 128 + 9): it was blocked.
    int Run(std::vector<std::string> args) {
        // The list is taken by value, so the caller's arguments stay as they were.
        args.insert(args.begin(), "--headless");
        return test::FinishProgram(test::StartProgram(args, dir / "stderr.txt"),
                                   static_cast<int>(Patience.count()));
    }
    std::string Errors() {
        const Bytes b = test::ReadFile(dir / "stderr.txt");
        return std::string(b.begin(), b.end());
    }
    // copy_file throws if the name is already taken, so the directory must not hold it yet.
    fs::path Copy(const std::string& cart, const std::string& name) {
        fs::copy_file(test::CartPath(cart), dir / name);
        return dir / name;
    }
    void Text(const std::string& name, const std::string& text) {
        test::WriteFile(dir / name, Bytes(text.begin(), text.end()));
    }
    // A Namco 106 image without battery: its chip RAM goes to game.nmc.
    void Namco106() {
        // The table test has already put another image under this name, so it has to be
        // overwritten.
        fs::copy_file(test::CartPath("namco_irq"), dir / "game.nes", fs::copy_options::overwrite_existing);
    }
    void Fifo(const std::string& name) { ASSERT_EQ(mkfifo((dir / name).c_str(), 0644), 0); }
    // A file of `size` bytes, all holes but a battery board's header.
    void Sparse(const std::string& name, off_t size) {
        // Byte 6 is 0x02, the battery bit. truncate then extends the file without writing data, so
        // 64 << 20 gives a reported size of 64 MiB for very little disk space.
        test::WriteFile(dir / name, {'N', 'E', 'S', 0x1A, 2, 1, 0x02, 0});
        ASSERT_EQ(truncate((dir / name).c_str(), size), 0);
    }
    test::TempDir dir;
};

// One run and what it must leave behind. "@" is replaced in the message as well as in the
// arguments. Names in `written` are dropped from both listings, so neither their presence nor
// their contents are checked.
struct HostileCase {
    const char* kind;
    std::function<void(Hostile&)> make;   // lays the files beside game.nes
    std::vector<std::string> args;        // "@" is replaced by the folder
    int status;
    const char* message;                  // a part of stderr
    std::vector<std::string> written;     // files the run may write or change
};

std::string Place(const std::string& arg, const fs::path& dir) {
    std::string out = arg;
    // Replaces every "@", as some messages name two paths. The search restarts at the beginning
    // each time, so the directory name itself must not contain "@", or the loop would not end.
    for (size_t at; (at = out.find('@')) != std::string::npos;) out.replace(at, 1, dir.string());
    return out;
}

TEST_F(Hostile, EveryHostileFileIsRefusedAtOnceAndLeftAsItWas) {
    const std::vector<HostileCase> cases = {
        {"image is a FIFO", [](Hostile& h) { h.Fifo("fifo.nes"); }, {"--frames", "3", "@/fifo.nes"}, 1,
         "not a regular file", {}},
        {"image is a device", [](Hostile&) {}, {"--frames", "3", "/dev/zero"}, 1, "not a regular file", {}},
        {"image is far too large", [](Hostile& h) { h.Sparse("huge.nes", 64 << 20); },
         {"--frames", "3", "@/huge.nes"}, 1, "larger than", {}},
        {"battery file is a FIFO", [](Hostile& h) { h.Fifo("game.sav"); }, {"--frames", "3", "@/game.nes"}, 1,
         "game.sav (not a regular file)", {}},
        {"battery file is a directory", [](Hostile& h) { fs::create_directory(h.dir / "game.sav"); }, {"--frames", "3", "@/game.nes"}, 1,
         "game.sav (Is a directory)", {}},
        {"chip-RAM file is a FIFO",
         [](Hostile& h) { h.Namco106(); h.Fifo("game.nmc"); }, {"--frames", "3", "@/game.nes"}, 1,
         "game.nmc (not a regular file)", {}},
        {"chip-RAM file is a directory",
         [](Hostile& h) { h.Namco106(); fs::create_directory(h.dir / "game.nmc"); }, {"--frames", "3", "@/game.nes"},
         1, "game.nmc (Is a directory)", {}},
        {"snapshot is a FIFO", [](Hostile& h) { h.Fifo("game.sta"); h.Text("keys.txt", "2 2 F7\n"); },
         {"--frames", "4", "--input", "@/keys.txt", "@/game.nes"}, 0, "game.sta (not a regular file)",
         {"game.sav"}},
        {"input script is a FIFO", [](Hostile& h) { h.Fifo("keys.txt"); },
         {"--frames", "3", "--input", "@/keys.txt", "@/game.nes"}, 2, "not a regular file", {}},
        {"input script is a directory", [](Hostile&) {},
         {"--frames", "3", "--input", "@", "@/game.nes"}, 2, "Is a directory", {}},
        {"input script is an endless device", [](Hostile&) {},
         {"--frames", "3", "--input", "/dev/zero", "@/game.nes"}, 2, "not a regular file", {}},
        {"input script is far too large", [](Hostile& h) { h.Sparse("keys.txt", 64 << 20); },
         {"--frames", "3", "--input", "@/keys.txt", "@/game.nes"}, 2, "larger than", {}},
        {"input script holds a NUL byte", [](Hostile& h) { h.Text("keys.txt", std::string("1 1\0 F5\n", 8)); },
         {"--frames", "3", "--input", "@/keys.txt", "@/game.nes"}, 2, "line 1: byte 0x00 at column 4", {}},
        {"input script frame number out of range",
         [](Hostile& h) { h.Text("keys.txt", "1 1 F5\n99999999999999999999999 2 F5\n"); },
         {"--frames", "3", "--input", "@/keys.txt", "@/game.nes"}, 2,
         "line 2: frame number '99999999999999999999999' is out of range", {}},
        {"image named like its battery file", [](Hostile& h) { fs::rename(h.dir / "game.nes", h.dir / "game.sav"); },
         {"--frames", "3", "@/game.sav"}, 1, "not writing @/game.sav: it is the image @/game.sav", {}},
        {"image named like its snapshot", [](Hostile& h) { fs::rename(h.dir / "game.nes", h.dir / "x.sta"); h.Text("keys.txt", "2 2 F5\n"); },
         {"--frames", "4", "--input", "@/keys.txt", "@/x.sta"}, 1, "not writing @/x.sta: it is the image @/x.sta",
         {"x.sav"}},
        {"battery file is a link to the image",
         [](Hostile& h) { fs::create_symlink("game.nes", h.dir / "game.sav"); }, {"--frames", "3", "@/game.nes"}, 1,
         "it is the image @/game.nes", {}},
        // Exit files named as another file of the run end it before it starts.
        {"RAM dump over the image", [](Hostile&) {}, {"--frames", "3", "--dump-ram", "@/game.nes", "@/game.nes"}, 2,
         "--dump-ram @/game.nes is the image @/game.nes", {}},
        {"screenshot over a hard link of the input script",
         [](Hostile& h) { h.Text("keys.txt", "2 2 R\n"); fs::create_hard_link(h.dir / "keys.txt", h.dir / "shot.png"); },
         {"--frames", "3", "--input", "@/keys.txt", "--screenshot", "@/shot.png", "@/game.nes"}, 1,
         "it is the input script @/keys.txt", {"game.sav"}},
        {"RAM dump over the battery file just saved", [](Hostile&) {},
         {"--frames", "3", "--dump-ram", "@/game.sav", "@/game.nes"}, 2,
         "--dump-ram @/game.sav is the battery file @/game.sav", {}},
        {"sound recording over the image", [](Hostile&) {},
         {"--frames", "3", "--record-audio", "@/game.nes", "@/game.nes"}, 2, "--record-audio @/game.nes is the image",
         {}},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.kind);
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        Copy("save_battery", "game.nes");
        c.make(*this);
        const Listing before = List(dir.path());
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(Place(a, dir.path()));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Run(args), c.status) << Errors();
        EXPECT_LT(std::chrono::steady_clock::now() - start, Patience) << "the run was blocked";
        EXPECT_NE(Errors().find(Place(c.message, dir.path())), std::string::npos) << Errors();
        Listing after = List(dir.path());
        for (const std::string& name : c.written) after.erase(name);
        Listing expected = before;
        for (const std::string& name : c.written) expected.erase(name);
        EXPECT_EQ(after, expected) << "a file the user had was changed or one was left behind";
    }
}

// A battery file that exists but cannot be read keeps its bytes, and the
// run says so and ends with status 1. Root reads every file, so a root test
// runs the program as the unprivileged "nobody".
TEST_F(Hostile, UnreadableBatteryFileIsKept) {
    Copy("save_battery", "game.nes");
    Text("game.sav", std::string(8192, 'S'));
    fs::permissions(dir / "game.sav", fs::perms::none);
    int status = -1;
    if (geteuid() != 0) {
        status = Run({"--frames", "3", (dir / "game.nes").string()});
    } else {
        // The unprivileged user must be able to enter the directory and create files there.
        // Otherwise the old file could survive only because nothing could be written beside it.
        fs::permissions(dir.path(), fs::perms::all);
        // Both strings are built before the fork, so the child needs no allocation before execl.
        const std::string image = (dir / "game.nes").string();
        const std::string errors = (dir / "stderr.txt").string();
        const pid_t pid = fork();
        if (pid == 0) {
            const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            // The group is changed before the user, because after setuid the process no longer has
            // the right to change its group. stderr is opened and redirected while still root.
            if (fd < 0 || dup2(fd, STDERR_FILENO) < 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
            execl(BRISCA_PROGRAM, BRISCA_PROGRAM, "--headless", "--frames", "3", image.c_str(), nullptr);
            // Reached only if execl fails. 98 and 99 tell a failed start from a failed setup, and
            // _exit skips the exit handlers and buffered output copied from the test process.
            _exit(98);
        }
        int raw = 0;
        waitpid(pid, &raw, 0);
        // Uses the same form as Run: the exit status, or 128 plus the signal number.
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    }
    EXPECT_EQ(status, 1) << Errors();
    EXPECT_NE(Errors().find("could not read " + (dir / "game.sav").string() + " (Permission denied)"),
              std::string::npos)
        << Errors();
    EXPECT_NE(Errors().find("game.sav could not be read at start; left as it was"), std::string::npos) << Errors();
    // Read permission is given back so that the test itself can compare the contents.
    fs::permissions(dir / "game.sav", fs::perms::owner_read);
    EXPECT_EQ(test::ReadFile(dir / "game.sav"), Bytes(8192, 'S'));
}

// The save goes through a link to its target, which is replaced; the link
// stays a link.
TEST_F(Hostile, LinkedBatteryFileIsWrittenThroughTheLink) {
    Copy("save_battery", "game.nes");
    fs::create_directory(dir / "saves");
    Bytes old(8192, 0);
    // The cartridge adds one to this byte at power-on, so a run that starts from this file must
    // save 42. One that missed the file and started from zero would save 1.
    old[0] = 41;
    test::WriteFile(dir / "saves" / "real.sav", old);
    // The target is relative and is resolved from the link's own directory, not from the program's
    // working directory.
    fs::create_symlink("saves/real.sav", dir / "game.sav");
    ASSERT_EQ(Run({"--frames", "3", (dir / "game.nes").string()}), 0) << Errors();
    ASSERT_TRUE(fs::is_symlink(dir / "game.sav"));
    EXPECT_EQ(fs::read_symlink(dir / "game.sav"), "saves/real.sav");
    const Bytes now = test::ReadFile(dir / "saves" / "real.sav");
    ASSERT_EQ(now.size(), 8192u);
    EXPECT_EQ(now[0], 42) << "the run started from the target's RAM and saved into it";
    EXPECT_EQ(fs::directory_iterator(dir / "saves")->path().filename(), "real.sav");
}

// A name at the file-name limit still saves: the temporary name is cut to
// fit. Temporary files of our pattern left by a dead run are removed; one of
// a running process stays.
TEST_F(Hostile, LongNamesSaveAndStaleTemporariesGo) {
    // 251 characters plus ".nes" or ".sav" make 255, the usual limit for a file name on Linux. Any
    // suffix added for a temporary file would exceed it unless the name is cut.
    const std::string stem(251, 'g');
    Copy("save_battery", stem + ".nes");
    EXPECT_EQ(Run({"--frames", "3", (dir / (stem + ".nes")).string()}), 0) << Errors();
    EXPECT_EQ(fs::file_size(dir / (stem + ".sav")), 8192u);

    Copy("save_battery", "game.nes");
    pid_t dead = -1;
    char* trueArgs[] = {const_cast<char*>("/bin/true"), nullptr};
    ASSERT_EQ(posix_spawn(&dead, "/bin/true", nullptr, nullptr, trueArgs, environ), 0);
    // Waiting reaps the child. Until then it would remain as a zombie, and its process id would
    // still count as in use.
    waitpid(dead, nullptr, 0);
    const std::string staleName = "game.sav." + std::to_string(dead) + ".tmpAb12Cd";
    // The test process itself is the live owner, as it keeps running for the whole of the
    // program's run.
    const std::string liveName = "game.sav." + std::to_string(getpid()) + ".tmpAb12Cd";
    Text(staleName, "partial");
    Text(liveName, "in progress");
    // This name carries no process id, so nothing tells whether its owner is still running, and it
    // must stay.
    Text("game.sav.tmpAb12Cd", "not ours to judge");
    EXPECT_EQ(Run({"--frames", "3", (dir / "game.nes").string()}), 0) << Errors();
    EXPECT_FALSE(fs::exists(dir / staleName));
    EXPECT_TRUE(fs::exists(dir / liveName));
    EXPECT_TRUE(fs::exists(dir / "game.sav.tmpAb12Cd"));
}

}  // namespace
