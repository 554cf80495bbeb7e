/*
 * Owns the one console that the tests share and brings it into a known state, and can also start
 * the real program as a child process. A test image goes from MakeImage through a temporary file
 * to LoadImageFile, which loads it into tc and powers it on; RunUntilIdle then runs the CPU, and
 * the window and result readers look straight into tc's tables and memory. Since tc outlives each
 * test, a host or setting left in it is still there for the next one. The child-process part is
 * built only with BRISCA_PROGRAM defined and doesn't touch tc.
 */
#include "tests/harness.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "console/console.h"
#include "console/units.h"
#include "cpu/cpu.h"
#include "host/headless_host.h"
#include "tests/test_console.h"

extern char** environ;

namespace {

// Static, so that its address is known before any test's own static data
// is set up.
Console TestConsole;
// The comma operator turns the InitMachine call into an initialiser, so it runs during static
// set-up, before main.
const bool TestConsoleReady = (InitMachine(TestConsole), true);

}  // namespace

Console& tc = TestConsole;

namespace {

HostRecord TestHost;

// The host is attached while at least one hook is set; clearing both detaches it. This overwrites
// whatever host tc had, the headless one included.
void UseTestHost() { tc.Host = TestHost.present || TestHost.showMessage ? &TestHost : nullptr; }

}  // namespace

void SetTestPresent(void (*present)(const uint16_t*, int)) {
    TestHost.present = present;
    UseTestHost();
}

void SetTestMessages(void (*show)(const char*, const char*)) {
    TestHost.showMessage = show;
    UseTestHost();
}

void test::UseHeadlessHost() {
    if (HeadlessHost.open) HeadlessHost.open(HostSettings{});
    SetConsoleHost(tc, &HeadlessHost);
}

// Reverse order of UseHeadlessHost: the console lets go of the backend before it closes.
void test::DropHost() {
    SetConsoleHost(tc, nullptr);
    if (HeadlessHost.close) HeadlessHost.close();
}

namespace test {

namespace fs = std::filesystem;

std::string CartPath(const std::string& name) { return std::string(BRISCA_CART_DIR) + "/" + name + ".nes"; }

fs::path SharedRomsDir() {
    // A set BRISCA_ROMS decides alone: if it names no directory the result is empty, without
    // falling back to the built-in path.
    if (const char* env = std::getenv("BRISCA_ROMS")) return fs::is_directory(env) ? fs::path(env) : fs::path();
    const fs::path dir = BRISCA_SHARED_ROMS;
    return fs::is_directory(dir) ? dir : fs::path();
}

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        path_ = fs::temp_directory_path() / ("brisca-test-" + std::to_string(rd()));
        // False means the name already exists, so another number is drawn; the directory is thus
        // always one made here. Other errors throw.
        if (fs::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // A test may have taken away rights on the directory, which would block the removal. Errors go
    // to ec because a destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool LoadImageFile(const std::string& path) {
    tc.MapperNumber = 0;  // one image per run in the program; tests load many
    tc.ImagePaths.imagePath = path;
    if (!LoadCartridge(tc)) return false;
    PowerOnUnits(tc);
    return true;
}

// ASSERT_TRUE leaves only this function; the calling test carries on after a failed load unless it
// checks for that itself.
void LoadCart(const std::string& name) { ASSERT_TRUE(LoadImageFile(CartPath(name))) << name; }

std::vector<uint8_t> MakeImage(const ImageSpec& layout) {
    // The mapper number is split over bytes 6 and 7: mapper 0x45 with flags6 = 1 gives 0x51 and
    // 0x40.
    std::vector<uint8_t> image = {'N', 'E', 'S', 0x1A, static_cast<uint8_t>(layout.prg16k),
                                  static_cast<uint8_t>(layout.chr8k),
                                  static_cast<uint8_t>((layout.mapper & 0x0F) << 4 | (layout.flags6 & 0x0F)),
                                  static_cast<uint8_t>(layout.mapper & 0xF0)};
    image.resize(16, 0);
    if (layout.nes20) {
        image[7] |= 0x08;
        // Mapper 0x105 with submapper 2 gives 0x21 here; the low eight mapper bits stay in bytes 6
        // and 7.
        image[8] = static_cast<uint8_t>((layout.submapper & 0x0F) << 4 | ((layout.mapper >> 8) & 0x0F));
        image[10] = layout.byte10;
        image[11] = layout.byte11;
        image[12] = layout.byte12;
    }
    // Bit 2 announces a trainer, whose 512 bytes must sit between header and program pages.
    if (layout.flags6 & 4) image.resize(image.size() + 512, 0xEE);
    for (int page = 0; page < layout.prg16k * 2; ++page) {
        std::vector<uint8_t> block(0x2000, 0xEA);
        block[0] = static_cast<uint8_t>(page);
        image.insert(image.end(), block.begin(), block.end());
    }
    for (int page = 0; page < layout.chr8k * 8; ++page) {
        std::vector<uint8_t> block(0x400, 0);
        block[0] = static_cast<uint8_t>(page);
        // Pattern pages can pass 255, so the number takes two bytes, low first: page 300 is stored
        // as 0x2C, 0x01.
        block[1] = static_cast<uint8_t>(page >> 8);
        image.insert(image.end(), block.begin(), block.end());
    }
    return image;
}

bool LoadImageBytes(const std::vector<uint8_t>& image) {
    TempDir dir;
    const fs::path path = dir / "image.nes";
    WriteFile(path, image);
    return LoadImageFile(path.string());
}

// One byte holds the number, so pages 256 apart read alike: page 260 shows as 4.
int PrgWindowPage(int window) { return tc.PrgBankTable[window][0]; }

int ChrWindowPage(int window) { return tc.ChrBankTable[window][0] | (tc.ChrBankTable[window][1] << 8); }

namespace {

// 0x4C is JMP absolute with its target low byte first: at pc 0x8123 the loop reads 4C 23 81.
bool AtIdleLoop() {
    const uint32_t pc = tc.CpuState.pc;
    return CpuRead(tc, pc) == 0x4C && CpuRead(tc, (pc + 1) & 0xFFFF) == (pc & 0xFF) &&
           CpuRead(tc, (pc + 2) & 0xFFFF) == (pc >> 8);
}

}  // namespace

bool RunUntilIdle(int64_t maxCycles) {
    int32_t carry = 0;
    for (int64_t run = 0; run < maxCycles;) {
        if (AtIdleLoop()) return true;
        // RunCycles returns the cycles it ran past its budget, and the next slice is shortened by
        // them. If the first slice overshoots by 3, run is 117 and the next budget 111, which ends
        // at 228 = 2 x 114 when it lands exactly.
        const int32_t budget = 114 - carry;
        carry = RunCycles(tc, budget);
        run += budget + carry;
    }
    // The last slice may have reached the loop after the check at the top.
    return AtIdleLoop();
}

uint8_t Result(int index) { return tc.LowMemory[0x300 + index]; }

#ifdef BRISCA_PROGRAM
pid_t StartProgram(const std::vector<std::string>& args, const fs::path& errorFile, const fs::path& directory,
                   const std::vector<std::string>& set, const std::vector<std::string>& unset,
                   const fs::path& outputFile, int user) {
    std::vector<std::string> argv = {BRISCA_PROGRAM};
    argv.insert(argv.end(), args.begin(), args.end());
    // The unset names filter just the inherited entries, so a name in both lists ends up with its
    // new value alone.
    std::vector<std::string> environment = set;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(unset.begin(), unset.end(), name) == unset.end()) environment.push_back(entry);
    }
    // These point into the strings above, which must not change from here on. All of it is built
    // before fork, leaving little but system calls to the child.
    std::vector<char*> rawArgs, rawEnv;
    for (std::string& a : argv) rawArgs.push_back(a.data());
    rawArgs.push_back(nullptr);
    for (std::string& e : environment) rawEnv.push_back(e.data());
    rawEnv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Comes before the opens, so relative output paths are resolved inside the new directory.
        if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
        const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = open("/dev/null", O_RDWR);
        const int out = outputFile.empty() ? null : open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || null < 0 || out < 0) _exit(126);
        dup2(null, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // The files are already open, so the target user needs no rights to them. Groups must
        // change before setuid, which gives up the privilege to do so.
        if (user >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(user)) != 0 ||
                          setuid(static_cast<uid_t>(user)) != 0))
            _exit(126);
        execve(rawArgs[0], rawArgs.data(), rawEnv.data());
        // Reached only when execve failed. _exit skips the exit handlers and stream buffers copied
        // from the test process.
        _exit(127);
    }
    return pid;
}

int FinishProgram(pid_t pid, int limitSeconds) {
    int status = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            kill(pid, SIGKILL);
            // Collects the killed child and its status; had it ended just before the kill, its own
            // status is what arrives.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child killed by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

ProgramRun RunProgram(const std::vector<std::string>& args, const fs::path& directory,
                      const std::vector<std::string>& set, const std::vector<std::string>& unset,
                      int limitSeconds, int user) {
    const fs::path errorFile = directory / ".stderr", outputFile = directory / ".stdout";
    ProgramRun run;
    run.status = FinishProgram(StartProgram(args, errorFile, directory, set, unset, outputFile, user), limitSeconds);
    const std::vector<uint8_t> bytes = ReadFile(errorFile), output = ReadFile(outputFile);
    run.errors.assign(bytes.begin(), bytes.end());
    run.output.assign(output.begin(), output.end());
    // Both captures go once read, so a test that lists the directory finds just what the program
    // left there.
    fs::remove(errorFile);
    fs::remove(outputFile);
    return run;
}
#endif

}  // namespace test
