// What a run watches for when a program drives it (a CI job, a test farm):
// test cartridges that report at $6000, exit conditions on memory, a hash of
// every frame, and the picture expected at the end. Checked after each
// emulated frame; none of it changes what the console does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct Console;
struct Session;

// ADDR=VALUE, ADDR!=VALUE, ADDR&MASK=VALUE, ADDR&MASK!=VALUE.
struct ExitCondition {
    uint16_t address = 0;
    uint8_t mask = 0xFF;
    uint8_t value = 0;
    bool notEqual = false;
    std::string text;  // as given
};

// A number: $hex or 0xhex, else decimal; false unless it is whole and at
// most `max`.
bool ParseAutomationNumber(const std::string& text, uint32_t max, uint32_t& out);
// One condition, or false with the reason in `error`.
bool ParseExitCondition(const std::string& text, ExitCondition& out, std::string& error);

// The test cartridge protocol: $6000 holds $80 while the test runs, $81 to
// ask for a reset, any other value is the result; $6001-$6003 hold the
// signature $DE $B0 $61; a zero-terminated text starts at $6004.
constexpr uint16_t TestStatusAddress = 0x6000;
constexpr uint8_t TestRunning = 0x80;
constexpr uint8_t TestWantsReset = 0x81;
constexpr uint8_t TestSignature[3] = {0xDE, 0xB0, 0x61};
// The reset comes at least 100 ms after it was asked for: 7 frames.
constexpr int TestResetDelayFrames = 7;
// Without --frames a test cartridge has 10 minutes of console time.
constexpr int64_t TestDefaultFrames = 36000;

// Exit statuses of the runs that watch for something and never see it.
constexpr int StatusNoSignature = 123;  // a test cartridge that never showed the signature
constexpr int StatusNotFinished = 124;  // the frame limit came first

struct AutomationSettings {
    bool testRom = false;
    std::vector<ExitCondition> exitWhen;
    int exitStatusFrom = -1;  // an address, or -1
    std::string frameHashes;  // a file, or empty
    std::string breakAt;      // as given, when a break is armed
};

struct AutomationRecord {
    AutomationSettings settings;
    std::FILE* hashes = nullptr;
    bool hashesFailed = false;

    // The test cartridge.
    bool staleSignature = false;  // the signature was in memory at power-on (battery RAM)
    bool seenSignature = false;
    bool seenRunning = false;
    int64_t resetAtPass = 0;     // > 0: a requested reset is pressed then
    bool awaitChange = false;    // after a reset, until $6000 leaves $81

    bool ended = false;  // a result or a condition ended the run
    int status = 0;      // its exit status
};

// Opens the frame-hash file and notes the memory at power-on; false (after
// saying why) when the file cannot be written.
bool StartAutomation(AutomationRecord& a, Console& console);
// After a frame: acts and checks; true when the run is to end now.
bool AutomationAfterFrame(AutomationRecord& a, Session& session);
// At the end of the run: closes the hash file, and for a run that ended
// without what it waited for, says which case it was. The exit status the
// run's watching gives (0 when it watched nothing or saw nothing wrong);
// `framesRun` is the passes the run made.
int FinishAutomation(AutomationRecord& a, Console& console, int64_t framesRun);

// A 64-bit FNV-1a hash (offset basis 0xcbf29ce484222325, prime
// 0x100000001b3) of `size` bytes.
uint64_t Fnv1a64(const uint8_t* data, size_t size);
