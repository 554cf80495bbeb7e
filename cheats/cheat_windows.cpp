// Cheats in force: a read code shows, in its program window, a copy of the
// mapped page with its value patched in, so the CPU, the sample unit's
// fetches and the trace all read it as they would through the cartridge
// port; the mapped page itself is never changed. Patched copies are made
// once per window and page and kept while the codes stay.
#include <cstring>

#include "cartridge/cartridge.h"
#include "cheats/cheats.h"
#include "console/machine.h"
#include "console/units.h"
#include "mappers/board.h"

namespace {

bool AppliesTo(const CheatCode& code, int window, const uint8_t* real) {
    return ((code.address >> 13) - 3) == window && (!code.hasCompare || real[code.address & 0x1FFF] == code.compare);
}

// The record alone: the windows are the caller's (at a new image they are
// cleared with the rest).
void ForgetCheats(Console& c) {
    CheatRecord& k = c.Cheats;
    k.ramHolds.clear();
    k.romReads.clear();
    k.pages.clear();
    for (int w = 0; w < 5; ++w) {
        k.real[w] = nullptr;
        k.patchedIn[w] = false;
    }
}

}  // namespace

void CheatWindow(Console& c, int window, uint8_t* real) {
    CheatRecord& k = c.Cheats;
    k.patchedIn[window] = false;
    c.PrgBankTable[window] = real;
    bool applies = false;
    for (const CheatCode& code : k.romReads) applies = applies || AppliesTo(code, window, real);
    if (!applies) return;
    for (CheatPage& page : k.pages) {
        if (page.window == window && page.real == real) {
            k.real[window] = real;
            k.patchedIn[window] = true;
            c.PrgBankTable[window] = page.patched.get();
            return;
        }
    }
    // The fetch slack too: an instruction's operand bytes past the window's
    // end come from the bytes after the mapped page.
    CheatPage page{window, real, std::make_unique<uint8_t[]>(0x2000 + FetchSlack)};
    std::memcpy(page.patched.get(), real, 0x2000 + FetchSlack);
    for (const CheatCode& code : k.romReads)
        if (AppliesTo(code, window, real)) page.patched[code.address & 0x1FFF] = code.value;
    k.real[window] = real;
    k.patchedIn[window] = true;
    c.PrgBankTable[window] = page.patched.get();
    k.pages.push_back(std::move(page));
}

uint8_t* MappedPrgPage(const Console& c, int w) {
    return c.Cheats.patchedIn[w] ? c.Cheats.real[w] : c.PrgBankTable[w];
}

void CheatsOff(Console& c) {
    for (int w = 1; w < 5; ++w)
        if (c.Cheats.patchedIn[w]) {
            c.PrgBankTable[w] = c.Cheats.real[w];
            c.Cheats.patchedIn[w] = false;
        }
}

void CheatsOn(Console& c) {
    if (c.Cheats.romReads.empty()) return;
    for (int w = 1; w < 5; ++w)
        if (!c.Cheats.patchedIn[w] && c.PrgBankTable[w]) CheatWindow(c, w, c.PrgBankTable[w]);
}

void RefreshCheatPages(Console& c) {
    if (c.Cheats.romReads.empty()) return;
    CheatsOff(c);
    c.Cheats.pages.clear();
    CheatsOn(c);
}

void HoldCheatRam(Console& c) {
    for (const CheatCode& code : c.Cheats.ramHolds) c.LowMemory[code.address & 0x7FF] = code.value;
}

bool SetCheats(Console& c, const std::vector<CheatCode>& codes, std::string& error) {
    for (const CheatCode& code : codes)
        if (code.kind == CheatCode::Kind::RomRead && c.MapperNumber == MapperId::DiskSystem) {
            error = "'" + code.text + "': the disk system's program windows are RAM; only ADDR:VALUE codes apply";
            return false;
        }
    CheatsOff(c);
    ForgetCheats(c);
    for (const CheatCode& code : codes)
        (code.kind == CheatCode::Kind::RamHold ? c.Cheats.ramHolds : c.Cheats.romReads).push_back(code);
    CheatsOn(c);
    return true;
}

// A new image starts without codes.
const UnitRecord CheatUnit = {.name = "cheats", .clear = ForgetCheats};
