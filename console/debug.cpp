// The face's debugging calls: the symbol file, label look-ups and the break.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/machine.h"
#include "save/run_inputs.h"
#include "trace/debug_info.h"
#include "trace/debug_watch.h"

namespace {

// On failure `error` gets the bare reason; SetConsoleSymbols puts the path in front of it.
bool ReadSymbolFile(Console& c, const std::string& path, std::string& text, std::string& error) {
    std::FILE* f = OpenRunInput(c, path, InputRole::SymbolFile, DebugFileMaxBytes, &error);
    if (!f) return false;
    text.clear();
    char chunk[65536];
    // The size was checked at open; a file that grows meanwhile is cut there.
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0 && text.size() <= DebugFileMaxBytes;)
        text.append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    // Taken before fclose, which may set errno itself and so replace the reason for the failed
    // read.
    const int readError = errno;
    std::fclose(f);
    if (failed) {
        error = std::strerror(readError);
        return false;
    }
    return true;
}

// Works on its own copy of the text, so stripping the prefix leaves the caller's string whole. A
// lone "$" becomes empty and is refused; a lone "0x" keeps its prefix and fails at the 'x'.
// `address` is written only on success.
bool ParseHexAddress(std::string text, uint16_t& address) {
    if (!text.empty() && text[0] == '$') text.erase(0, 1);
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
    // Four digits at most keep the value within 16 bits, so the cast below loses nothing; "0C012"
    // is refused for its length, leading zero or not.
    if (text.empty() || text.size() > 4) return false;
    unsigned v = 0;
    for (char ch : text) {
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else return false;
        v = v * 16 + static_cast<unsigned>(d);
    }
    address = static_cast<uint16_t>(v);
    return true;
}

}  // namespace

bool SetConsoleSymbols(Console& c, const std::string& dbgPath, std::string& error) {
    std::string text, why;
    if (!ReadSymbolFile(c, dbgPath, text, why)) {
        error = dbgPath + ": " + why;
        return false;
    }
    // Parsed into a fresh table that replaces the console's only once complete, so a malformed
    // file leaves the earlier symbols in force.
    auto table = std::make_shared<SymbolTable>();
    if (!ParseDebugInfo(text, *table, why)) {
        error = dbgPath + ":" + why;
        return false;
    }
    c.DebugWatch.symbols = std::move(table);
    return true;
}

void ClearConsoleSymbols(Console& c) { c.DebugWatch.symbols.reset(); }

bool FindLabel(const Console& c, const std::string& name, uint16_t& address, int32_t& romOffset) {
    const SymbolTable* table = c.DebugWatch.symbols.get();
    if (!table) return false;
    const DebugSymbol* best = nullptr;
    for (const DebugSymbol& s : table->symbols) {
        if (!s.label || s.name != name) continue;
        // A plain name beats a cheap one whatever their ids; between two of a kind the lower id
        // wins. With cheap id 3, plain id 9 and plain id 7 in that order, the choice ends at 7.
        if (!best || (best->cheap && !s.cheap) || (best->cheap == s.cheap && s.id < best->id)) best = &s;
    }
    if (!best) return false;
    address = best->address;
    romOffset = -1;
    if (best->fileOffset >= 0) {
        // Before an image is loaded, one without a trainer is assumed.
        const int32_t prgStart = c.CartridgeImage.prgRom ? c.CartridgeImage.prgFileOffset : 16;
        // From an offset in the file to one in program ROM: with the start at 16, file offset
        // $4010 gives $4000, the first byte of the second 16 KB bank.
        romOffset = best->fileOffset - prgStart;
        if (romOffset < 0) return false;  // a label in the header
    }
    return true;
}

bool ParseBreakTarget(const Console& c, const std::string& text, uint16_t& address, int32_t& romOffset,
                      std::string& error) {
    // Labels go first, so a label called "ADD" hides the address $0ADD; typing "$ADD" or "0ADD"
    // still reaches it.
    if (FindLabel(c, text, address, romOffset)) return true;
    if (ParseHexAddress(text, address)) {
        romOffset = -1;
        return true;
    }
    error = c.DebugWatch.symbols ? "no label or hexadecimal address \"" + text + "\""
                                 : "\"" + text + "\" is no hexadecimal address (labels need a symbol file)";
    return false;
}

void ArmBreak(Console& c, uint16_t address, int32_t romOffset) { ArmBreakAt(c, address, romOffset); }

void DisarmBreak(Console& c) { DisarmBreakAt(c); }

bool BreakHit(const Console& c, BreakReport& out) {
    const DebugWatchRecord& w = c.DebugWatch;
    // Without a hit `out` is left as it was.
    if (!w.breakHit) return false;
    out.pc = w.hitPc;
    out.a = w.hitA;
    out.x = w.hitX;
    out.y = w.hitY;
    out.s = w.hitS;
    out.p = w.hitP;
    out.romOffset = w.hitRomOffset;
    out.scanline = w.hitScanline;
    out.label = w.hitLabel;
    return true;
}

std::string FormatBreakReport(const BreakReport& r) {
    char line[96];
    std::snprintf(line, sizeof line, ": A=%02X X=%02X Y=%02X S=%02X P=%02X line %d", r.a, r.x, r.y, r.s, r.p,
                  r.scanline);
    char at[16];
    std::snprintf(at, sizeof at, "break at %04X", r.pc);
    std::string text = at;
    // The label is joined as a string, outside the fixed buffers, so a long name is not cut.
    if (!r.label.empty()) text += " (" + r.label + ")";
    return text + line;
}
