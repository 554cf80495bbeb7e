// Cheat codes: Game Genie codes and raw ones, decoded into what they change,
// and the console's record of the codes in force. Codes are settings of the
// run, not machine state: a whole-machine state neither holds them nor is
// changed by them, and they write nothing into the image or battery RAM.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Console;

struct CheatCode {
    enum class Kind : uint8_t {
        RamHold,   // ADDR:VALUE: the CPU RAM byte is set to VALUE after every frame
        RomRead,   // a CPU read of ADDR ($8000-$FFFF) gives VALUE ...
    };
    Kind kind = Kind::RamHold;
    uint16_t address = 0;
    uint8_t value = 0;
    bool hasCompare = false;  // ... when the byte there is `compare` (8-letter codes, ADDR?COMPARE:VALUE)
    uint8_t compare = 0;
    std::string text;  // as given
};

// "SXIOPO", "AEUOZZKA", "0075:09", "$0075:$09", "91D9?AD:EA", ...: false
// with the reason in `error`. Game Genie letters: A P Z L G I T Y E O X U K
// S V N, case ignored.
bool ParseCheatCode(const std::string& text, CheatCode& out, std::string& error);

// A program window's page with the codes that apply to it patched in, kept
// for as long as the codes stay.
struct CheatPage {
    int window;            // 1-4: $8000, $A000, $C000, $E000
    const uint8_t* real;   // the page the board mapped
    std::unique_ptr<uint8_t[]> patched;
};

struct CheatRecord {
    std::vector<CheatCode> ramHolds;
    std::vector<CheatCode> romReads;
    std::vector<CheatPage> pages;
    uint8_t* real[5];   // each program window's mapped page while a patched one stands in
    bool patchedIn[5];  // the window shows a patched page
};

// The page the board mapped into program window `w` (0-4), whether or not
// a patched copy stands in for it.
uint8_t* MappedPrgPage(const Console& c, int w);

// Called by the banking operations when a window gets a new page (only
// while read codes are in force): shows the patched copy when a code
// applies to the page there.
void CheatWindow(Console& c, int window, uint8_t* real);
// The mapped pages back in every window, and the patched ones again: around
// whatever stores or restores the windows (states, snapshots).
void CheatsOff(Console& c);
void CheatsOn(Console& c);
// The two around a scope.
struct CheatsAside {
    explicit CheatsAside(Console& console) : c(console) { CheatsOff(c); }
    ~CheatsAside() { CheatsOn(c); }
    CheatsAside(const CheatsAside&) = delete;
    CheatsAside& operator=(const CheatsAside&) = delete;
    Console& c;
};
// After the board changed its program ROM (a flash write): the patched
// copies made again from the pages as they are now.
void RefreshCheatPages(Console& c);
// After every frame: the RAM bytes held.
void HoldCheatRam(Console& c);
// The codes in force from now on (none: an empty list). False, with the
// reason, when a code cannot apply to this console (read codes on the disk
// system, whose program windows are RAM); nothing changes then.
bool SetCheats(Console& c, const std::vector<CheatCode>& codes, std::string& error);
