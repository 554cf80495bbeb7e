// Decoding cheat codes. A Game Genie code is 6 or 8 letters, each a 4-bit
// value; the address, value and compare bits are scattered over them.
#include <cctype>
#include <cstdlib>

#include "cheats/cheats.h"

namespace {

// A letter's place in the string is its 4-bit value: A is 0, P is 1, N is 15.
constexpr char Letters[] = "APZLGITYEOXUKSVN";

// Gives -1 for a character outside the sixteen letters; the loop stops short of the string's
// closing null.
int LetterValue(char ch) {
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (int i = 0; i < 16; ++i)
        if (Letters[i] == up) return i;
    return -1;
}

// Tests the shape alone. A word such as "BBBBBB" passes, so that DecodeGameGenie can name the
// wrong letter in its error.
bool IsGameGenie(const std::string& text) {
    if (text.size() != 6 && text.size() != 8) return false;
    for (char ch : text)
        if (!std::isalpha(static_cast<unsigned char>(ch))) return false;
    return true;
}

// Hex digits with an optional $ or 0x: false unless whole and at most `max`.
bool ParseHex(std::string text, uint32_t max, uint32_t& out) {
    if (!text.empty() && text[0] == '$')
        text.erase(0, 1);
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.erase(0, 2);
    // A lone "$" is empty by now and fails. Four digits at most also keep strtoul far from
    // overflow.
    if (text.empty() || text.size() > 4) return false;
    for (char ch : text)
        if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
    if (value > max) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// Expects the 6 or 8 letters IsGameGenie has checked, as n has room for eight; on a bad letter the
// fields of `out` other than its text keep their defaults.
bool DecodeGameGenie(const std::string& text, CheatCode& out, std::string& error) {
    int n[8] = {};
    for (size_t i = 0; i < text.size(); ++i) {
        n[i] = LetterValue(text[i]);
        if (n[i] < 0) {
            error = "'" + text + "': " + std::string(1, text[i]) + " is not a Game Genie letter (" + Letters + ")";
            return false;
        }
    }
    out.kind = CheatCode::Kind::RomRead;
    // SXIOPO has the letter values 13, 10, 5, 9, 1, 9: the terms give $8000, $1000, $100, 0, $50,
    // $80, 1 and 8, together $91D9. Its value below is $20 + $80 + 5 + 8 = $AD.
    out.address = static_cast<uint16_t>(0x8000 | ((n[3] & 7) << 12) | ((n[5] & 7) << 8) | ((n[4] & 8) << 8) |
                                        ((n[2] & 7) << 4) | ((n[1] & 8) << 4) | (n[4] & 7) | (n[3] & 8));
    // The last letter's top bit finishes the value of a 6-letter code; an
    // 8-letter code moves it on to the compare byte.
    const int valueTop = text.size() == 6 ? n[5] : n[7];
    out.value = static_cast<uint8_t>(((n[1] & 7) << 4) | ((n[0] & 8) << 4) | (n[0] & 7) | (valueTop & 8));
    out.hasCompare = text.size() == 8;
    // The same layout as the value, from the last letters: in AEUOZZKA, K (12) gives $80 and 4,
    // while Z and A add nothing, so compare is $84.
    if (out.hasCompare)
        out.compare = static_cast<uint8_t>(((n[7] & 7) << 4) | ((n[6] & 8) << 4) | (n[6] & 7) | (n[5] & 8));
    return true;
}

}  // namespace

bool ParseCheatCode(const std::string& given, CheatCode& out, std::string& error) {
    // Starts from defaults so nothing of an earlier code stays; after a failure `out` may be
    // partly filled and should not be used.
    out = CheatCode{};
    std::string text = given;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.erase(0, 1);
    out.text = text;
    if (text.empty()) {
        error = "an empty cheat code";
        return false;
    }
    const size_t colon = text.find(':');
    if (colon == std::string::npos) {
        if (IsGameGenie(text)) return DecodeGameGenie(text, out, error);
        error = "'" + text + "': not a cheat code (a Game Genie code of 6 or 8 letters, ADDR:VALUE or " +
                "ADDR?COMPARE:VALUE in hex)";
        return false;
    }
    // Splits at the first colon; a second one stays in `right` and fails there as no hex digit.
    const std::string left = text.substr(0, colon), right = text.substr(colon + 1);
    uint32_t value = 0;
    if (!ParseHex(right, 0xFF, value)) {
        error = "'" + text + "': the value " + right + " is not a byte in hex ($00-$FF)";
        return false;
    }
    out.value = static_cast<uint8_t>(value);
    uint32_t address = 0;
    if (const size_t q = left.find('?'); q != std::string::npos) {
        const std::string where = left.substr(0, q), compare = left.substr(q + 1);
        uint32_t cmp = 0;
        if (!ParseHex(compare, 0xFF, cmp)) {
            error = "'" + text + "': the compare byte " + compare + " is not a byte in hex ($00-$FF)";
            return false;
        }
        // The range test runs only after a whole parse, since ParseHex leaves `address` untouched
        // on failure.
        if (!ParseHex(where, 0xFFFF, address) || address < 0x8000) {
            error = "'" + text + "': ADDR?COMPARE:VALUE changes the program ROM, $8000-$FFFF; " + where + " is not there";
            return false;
        }
        out.kind = CheatCode::Kind::RomRead;
        out.address = static_cast<uint16_t>(address);
        out.hasCompare = true;
        out.compare = static_cast<uint8_t>(cmp);
        return true;
    }
    if (!ParseHex(left, 0xFFFF, address) || address > 0x1FFF) {
        error = "'" + text + "': ADDR:VALUE holds a byte of CPU RAM, $0000-$07FF (or its mirrors); " + left +
                " is not there";
        return false;
    }
    out.kind = CheatCode::Kind::RamHold;
    // Folds the mirrors onto the 2 KB of RAM: $0875 becomes $0075.
    out.address = static_cast<uint16_t>(address & 0x7FF);
    return true;
}
