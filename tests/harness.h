// Shared set-up for the tests: loading assembled test cartridges or images
// built in the test, and running the CPU until a cartridge reaches its idle
// loop.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <sys/types.h>
#include <string>
#include <vector>

namespace test {

std::string CartPath(const std::string& name);
// Directory of the homebrew images beside the project; empty when absent.
std::filesystem::path SharedRomsDir();

// A scratch directory removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

// Loads an image file as the program would, then powers on and resets.
bool LoadImageFile(const std::string& path);
// Loads one of the assembled test cartridges; fails the test when it cannot.
void LoadCart(const std::string& name);

// An iNES image made in the test. Each 8 KB program page starts with its page
// number and each 1 KB pattern page with its page number, so a window's page
// can be read off its first byte.
struct ImageSpec {
    int prg16k = 2;
    int chr8k = 1;
    int mapper = 0;
    uint8_t flags6 = 0;  // low bits: mirroring, battery, trainer, four-screen
    // A NES 2.0 header: byte 7 bits 2-3 = 2, mapper bits 8-11 and the
    // submapper in byte 8, and bytes 10-12 as given.
    bool nes20 = false;
    int submapper = 0;
    uint8_t byte10 = 0, byte11 = 0, byte12 = 0;
};
std::vector<uint8_t> MakeImage(const ImageSpec& layout);
// Writes the image to a temporary file and loads it; true when it loaded.
bool LoadImageBytes(const std::vector<uint8_t>& image);

// Page numbers the windows show, read from the pages' first bytes.
int PrgWindowPage(int window);
int ChrWindowPage(int window);

// Runs scanline slices until the CPU sits in a `JMP *` loop or the budget ends;
// returns whether it reached the loop.
bool RunUntilIdle(int64_t maxCycles = 10'000'000);

// The bytes of the result area of the test cartridges.
uint8_t Result(int index);

// Starts the program with `args` in `directory` (empty: the test's own),
// stdin on /dev/null, stdout into `outputFile` (empty: /dev/null) and stderr
// into `errorFile`; its environment
// is the test's with the `unset` names removed and the `set` (NAME=value)
// entries added. With `user` >= 0 (a root test) it runs as that user and
// group id, without supplementary groups; 126 when that is not allowed.
pid_t StartProgram(const std::vector<std::string>& args, const std::filesystem::path& errorFile,
                   const std::filesystem::path& directory = {}, const std::vector<std::string>& set = {},
                   const std::vector<std::string>& unset = {}, const std::filesystem::path& outputFile = {},
                   int user = -1);
// Waits for it: its exit status, or 128 + the signal that ended it. One still
// running after `limitSeconds` is killed (it hung): 128 + SIGKILL.
int FinishProgram(pid_t pid, int limitSeconds = 60);

// Both, in `directory`, with stderr and stdout kept in the result.
struct ProgramRun {
    int status = -1;     // exit status, or 128 + signal
    std::string errors;  // what it wrote to stderr
    std::string output;  // and to stdout
};
ProgramRun RunProgram(const std::vector<std::string>& args, const std::filesystem::path& directory,
                      const std::vector<std::string>& set = {}, const std::vector<std::string>& unset = {},
                      int limitSeconds = 20, int user = -1);

}  // namespace test
