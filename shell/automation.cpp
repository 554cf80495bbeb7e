/*
 * Watches a running console through memory peeks and its drawn picture, and decides when an
 * unattended run ends and with which exit status. StartAutomation prepares the record before the
 * first frame. AutomationAfterFrame then writes the hash and tests the break, the test cartridge
 * and the memory conditions in that order, the first hit ending the run. FinishAutomation closes
 * the hash file and settles the status. They share one AutomationRecord, whose `ended` separates a
 * run that got its answer from one that ran out of frames.
 */
#include "shell/automation.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "shell/session.h"

namespace {

bool Peeked(const Console& c, uint16_t address, const uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i)
        if (PeekConsole(c, static_cast<uint16_t>(address + i)) != bytes[i]) return false;
    return true;
}

bool SignatureShown(const Console& c) { return Peeked(c, TestStatusAddress + 1, TestSignature, 3); }

// The cartridge's text at $6004, printed as it stands; control characters
// other than line breaks and tabs become '?', so that a text cannot drive
// the terminal it is shown on.
std::string TestText(const Console& c) {
    std::string text;
    // A text without a closing zero stops at $7FFF, after at most 8188 bytes. The counter is wider
    // than an address and is narrowed only for the peek.
    for (uint32_t a = TestStatusAddress + 4; a <= 0x7FFF; ++a) {
        const uint8_t b = PeekConsole(c, static_cast<uint16_t>(a));
        if (b == 0) break;
        text.push_back((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F ? '?' : static_cast<char>(b));
    }
    return text;
}

void WriteFrameHash(AutomationRecord& a, Console& c, int64_t frame) {
    // The shown picture: lines 8-231 of the drawn ones, 3 bytes a pixel.
    static_assert(PictureLines == 240);
    uint8_t rgb[PictureLines * PictureWidth * 3];
    ConsolePictureRgb(c, rgb);
    const size_t row = PictureWidth * 3;
    // The offset of 8 lines is fixed, which is why the number of drawn lines is asserted above.
    const uint64_t picture = Fnv1a64(rgb + 8 * row, PictureHeight * row);
    const uint64_t ram = Fnv1a64(ConsoleRam(c), 0x800);
    // A failed write is only noted here; the run goes on and FinishAutomation reports it once.
    if (std::fprintf(a.hashes, "%lld %016llx %016llx\n", static_cast<long long>(frame),
                     static_cast<unsigned long long>(picture), static_cast<unsigned long long>(ram)) < 0)
        a.hashesFailed = true;
}

// The test cartridge after a frame; true when it has given its result.
bool WatchTestCartridge(AutomationRecord& a, Session& s) {
    Console& c = *s.console;
    // A due reset comes before the signature check, so it is pressed even if the signature has
    // left memory since it was asked for.
    if (a.resetAtPass > 0 && s.pass >= a.resetAtPass) {
        a.resetAtPass = 0;
        // $6000 may still read $81 after the reset. Until the cartridge shows $80 or a result,
        // that leftover must not count as a new request.
        a.awaitChange = true;
        ResetConsole(c);
        return false;
    }
    if (!SignatureShown(c)) return false;
    a.seenSignature = true;
    const uint8_t status = PeekConsole(c, TestStatusAddress);
    if (status == TestRunning) {
        a.seenRunning = true;
        a.awaitChange = false;
        return false;
    }
    // A signature left in battery RAM by an earlier run: nothing counts
    // until the cartridge starts its test again.
    if (a.staleSignature && !a.seenRunning) return false;
    if (status == TestWantsReset) {
        // A request first seen at pass 100 sets the reset for pass 107. Later frames that still
        // show $81 find resetAtPass set and do not push it back.
        if (a.resetAtPass == 0 && !a.awaitChange) a.resetAtPass = s.pass + TestResetDelayFrames;
        return false;
    }
    // Any status other than $80 and $81 gets here, zero included, and is the result that becomes
    // the exit status.
    a.awaitChange = false;
    std::string text = TestText(c);
    if (!text.empty() && text.back() != '\n') text.push_back('\n');
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    a.status = status;
    return true;
}

}  // namespace

// The XOR comes before the multiplication, as FNV-1a requires, and the product wraps modulo 2^64.
// With `size` 0 the result is the offset basis.
uint64_t Fnv1a64(const uint8_t* data, size_t size) {
    uint64_t h = 0xcbf29ce484222325u;
    for (size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 0x100000001b3u;
    }
    return h;
}

// On failure `out` keeps its old value. A lone "$" leaves no digits and fails; a lone "0x" is too
// short to count as a prefix and fails on its 'x' as a decimal.
bool ParseAutomationNumber(const std::string& text, uint32_t max, uint32_t& out) {
    std::string digits = text;
    int base = 10;
    if (!digits.empty() && digits[0] == '$') {
        digits.erase(0, 1);
        base = 16;
    } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits.erase(0, 2);
        base = 16;
    }
    // Ten digits fit 64 bits in either base, so the conversion below cannot overflow. Leading
    // zeros count towards the ten.
    if (digits.empty() || digits.size() > 10) return false;
    // strtoull would accept leading blanks, a sign or a second 0x prefix, and would stop quietly
    // at trailing text, so each character is checked first.
    for (char ch : digits)
        if (base == 16 ? !std::isxdigit(static_cast<unsigned char>(ch)) : !std::isdigit(static_cast<unsigned char>(ch)))
            return false;
    errno = 0;
    const unsigned long long value = std::strtoull(digits.c_str(), nullptr, base);
    if (errno != 0 || value > max) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// Splits at the first '=', then looks left for '!' and '&'. "$10&$0F!=3" has its '=' at index 8,
// so `left` becomes 7, `place` is "$10&$0F", the mask $0F, the address $10 and the value 3. On
// failure `out` may be partly filled.
bool ParseExitCondition(const std::string& text, ExitCondition& out, std::string& error) {
    out = ExitCondition{};
    out.text = text;
    const size_t eq = text.find('=');
    // An '=' in front means there is no address; refusing it also keeps text[eq - 1] below within
    // the string.
    if (eq == std::string::npos || eq == 0) {
        error = "--exit-when " + text + ": expected ADDR=VALUE, ADDR!=VALUE or ADDR&MASK=VALUE";
        return false;
    }
    size_t left = eq;
    if (text[eq - 1] == '!') {
        out.notEqual = true;
        --left;
    }
    std::string place = text.substr(0, left);
    const std::string wanted = text.substr(eq + 1);
    uint32_t number = 0;
    if (const size_t amp = place.find('&'); amp != std::string::npos) {
        if (!ParseAutomationNumber(place.substr(amp + 1), 0xFF, number)) {
            error = "--exit-when " + text + ": the mask " + place.substr(amp + 1) + " is not a byte ($00-$FF)";
            return false;
        }
        out.mask = static_cast<uint8_t>(number);
        place.erase(amp);
    }
    if (!ParseAutomationNumber(place, 0xFFFF, number)) {
        error = "--exit-when " + text + ": the address " + place + " is not one of $0000-$FFFF";
        return false;
    }
    out.address = static_cast<uint16_t>(number);
    if (!ParseAutomationNumber(wanted, 0xFF, number)) {
        error = "--exit-when " + text + ": the value " + wanted + " is not a byte ($00-$FF)";
        return false;
    }
    out.value = static_cast<uint8_t>(number);
    // For mask $0F and value $13, $13 & ~$0F is $10: the masked byte can never equal the value,
    // and with != the condition would hold at once.
    if ((out.value & ~out.mask) != 0) {
        error = "--exit-when " + text + ": the value has bits the mask clears, so it can never match";
        return false;
    }
    return true;
}

bool StartAutomation(AutomationRecord& a, Console& console) {
    // This has to be read before the first frame, since afterwards a signature from battery RAM
    // looks the same as one the cartridge has just written.
    a.staleSignature = a.settings.testRom && SignatureShown(console);
    if (!a.settings.frameHashes.empty()) {
        SetPictureLinesKept(console, true);
        if (!OutputPathAllowed(console, a.settings.frameHashes)) return false;
        a.hashes = std::fopen(a.settings.frameHashes.c_str(), "w");
        if (!a.hashes) {
            std::fprintf(stderr, "brisca: could not write %s (%s)\n", a.settings.frameHashes.c_str(),
                         std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool AutomationAfterFrame(AutomationRecord& a, Session& s) {
    Console& c = *s.console;
    // The hash is written before any check can end the run, so the last frame has its line too.
    if (a.hashes) WriteFrameHash(a, c, s.pass);
    if (!a.settings.breakAt.empty()) {
        BreakReport report;
        if (BreakHit(c, report)) {
            std::printf("%s\n", FormatBreakReport(report).c_str());
            std::fflush(stdout);
            a.ended = true;
            a.status = 0;
            return true;
        }
    }
    if (a.settings.testRom && WatchTestCartridge(a, s)) {
        a.ended = true;
        return true;
    }
    for (const ExitCondition& e : a.settings.exitWhen) {
        const bool equal = (PeekConsole(c, e.address) & e.mask) == e.value;
        // With != the flag is true, so the condition is met when `equal` is false. Conditions are
        // tried in the order given and the first one met ends the run.
        if (equal != e.notEqual) {
            a.ended = true;
            // The status byte is read after the same frame that met the condition.
            a.status = a.settings.exitStatusFrom >= 0
                           ? PeekConsole(c, static_cast<uint16_t>(a.settings.exitStatusFrom))
                           : 0;
            std::fprintf(stderr, "brisca: --exit-when %s met after frame %lld\n", e.text.c_str(),
                         static_cast<long long>(s.pass));
            return true;
        }
    }
    return false;
}

int FinishAutomation(AutomationRecord& a, Console&, int64_t framesRun) {
    int status = a.status;
    if (a.hashes) {
        // Output is buffered, so a full disk may show only when the file is closed.
        if (std::fclose(a.hashes) != 0) a.hashesFailed = true;
        a.hashes = nullptr;
        if (a.hashesFailed) std::fprintf(stderr, "brisca: could not write %s\n", a.settings.frameHashes.c_str());
    }
    if (a.ended) return status;
    const long long frames = static_cast<long long>(framesRun);
    if (a.settings.testRom) {
        // The same rule as in WatchTestCartridge: a signature left from an earlier run counts as
        // none unless the test was seen running.
        if (!a.seenSignature || (a.staleSignature && !a.seenRunning)) {
            std::fprintf(stderr, "brisca: the test cartridge never showed its signature (DE B0 61 at $6001) in %lld frames\n",
                         frames);
            return StatusNoSignature;
        }
        std::fprintf(stderr, "brisca: the test did not finish within %lld frames\n", frames);
        return StatusNotFinished;
    }
    if (!a.settings.exitWhen.empty() || !a.settings.breakAt.empty()) {
        // The joined string is a temporary that lives until the whole fprintf call is done, so its
        // c_str() is valid there. When both a break and conditions were set, the message names the
        // break.
        std::fprintf(stderr, "brisca: %s in %lld frames\n",
                     a.settings.breakAt.empty() ? "no --exit-when condition was met"
                                                : ("the CPU never reached --break-at " + a.settings.breakAt).c_str(),
                     frames);
        return StatusNotFinished;
    }
    return 0;
}
