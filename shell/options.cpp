/*
 * Turns the command line into ProgramOptions. ParseOptions goes through the arguments once from
 * left to right, storing each option and stopping at the first mistake with a message. Rules that
 * tie options together are checked after the loop, because options may come in any order.
 * UsageText holds the help, kept by hand beside the parser, so an option added or changed in one
 * needs the same in the other.
 */
#include "shell/options.h"

#include <cerrno>
#include <cstdlib>

namespace {

// Accepts whole decimal numbers from 1 up and writes out only on success. "600" gives 600; "0",
// "+5", "12x" and the empty text are refused.
bool ParseCount(const std::string& text, int64_t& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // end stops at the first character that is not part of the number: at the x of "12x", or at
    // the start when there are no digits. Either way it is not the closing zero, and the text is
    // refused.
    if (errno != 0 || *end != '\0' || value <= 0) return false;
    out = value;
    return true;
}

}  // namespace

// One string literal in adjacent pieces, so the pointer stays valid for the whole run and is not
// to be freed. Limits such as 0-3600 for --rewind-seconds are written out here and must follow the
// checks in ParseOptions.
const char* UsageText() {
    return "Usage: brisca [OPTIONS] [IMAGE]\n"
           "Runs an iNES cartridge image (.nes, .nez). Without IMAGE a file dialog asks for one.\n"
           "\n"
           "Options:\n"
           "  --window              play in a resizable window instead of full screen\n"
           "  --plain-loops         use the plain (non-wide) tile and sprite loops\n"
           "  --no-vsync            pace frames by the clock even on a display refreshing at\n"
           "                        the console's rate\n"
           "  --no-messages         no notices over the picture (they still go to stderr)\n"
           "  --no-auto-pause       keep running when the window loses the focus\n"
           "  --headless            no window, no sound device, no dialog (IMAGE required);\n"
           "                        messages go to stderr\n"
           "  --frames N            run N frames, then end as if Escape were held in frame N\n"
           "  --input FILE          scripted keys: lines 'FROM TO KEY [KEY...]' (frame numbers\n"
           "                        from 1, inclusive; '#' starts a comment)\n"
           "  --screenshot FILE     at exit, write the last shown 320x240 screen as PNG\n"
           "  --dump-ram FILE       at exit, write CPU $0000-$07FF then $6000-$7FFF (10240 bytes)\n"
           "  --record-audio FILE   write everything mixed to a 16-bit 44100 Hz WAV file\n"
           "  --record-input FILE   write every frame's keys at exit as an input script, which\n"
           "                        --input plays back (snapshots do not load meanwhile)\n"
           "  --rewind-seconds N    keep N seconds (0-3600) for Backspace to run the game\n"
           "                        backwards (default 60 in a window, 0 with --headless)\n"
           "  --cheat CODE          a Game Genie code (6 or 8 letters), ADDR:VALUE (a RAM byte\n"
           "                        held) or ADDR?COMPARE:VALUE (a ROM read replaced), in hex;\n"
           "                        repeatable\n"
           "  --disk-system         run the Famicom Disk System instead of an image (no IMAGE,\n"
           "                        no dialog): reads the BIOS disksys.rom and the disk sides\n"
           "                        F60.dka and f60.dkb from the current directory\n"
           "  --disk-dir DIR        with --disk-system: read those three files from DIR\n"
           "  --config FILE         read the settings from FILE instead of\n"
           "                        ~/.config/brisca/brisca.conf (and store changes there)\n"
           "  --help                show this help\n"
           "  --version             show the version\n"
           "\n"
           "Driven runs (for CI and test farms):\n"
           "  --test-rom            run a test cartridge that reports at $6000 (status $80 running,\n"
           "                        $81 reset wanted, else the result; DE B0 61 at $6001; text\n"
           "                        from $6004): print its text, exit with its result; 123 when\n"
           "                        it never shows the signature, 124 when not done within\n"
           "                        --frames (default 36000, 10 minutes of console time)\n"
           "  --exit-when COND      end after the first frame where COND holds: ADDR=VALUE,\n"
           "                        ADDR!=VALUE, ADDR&MASK=VALUE (numbers $hex, 0xhex or\n"
           "                        decimal; CPU view, no side effects); repeatable, any one\n"
           "                        ends the run; exit 124 when --frames ends it first\n"
           "  --exit-status-from ADDR  the byte at ADDR is the exit status when COND ends it\n"
           "  --frame-hashes FILE   a line per frame: number, picture hash, RAM hash (FNV-1a 64)\n"
           "  --expect-screenshot FILE  at exit compare the picture with FILE (PNG, 256x240 or\n"
           "                        320x240); exit 1 when it differs, marking the pixels in\n"
           "                        NAME-diff.png\n"
           "  --symbols FILE.dbg    names from ld65's debug file (ld65 --dbgfile, ca65 -g) in the\n"
           "                        trace and for --break-at\n"
           "  --break-at LABEL|ADDR end after the frame in which the CPU reaches LABEL (in its\n"
           "                        bank) or the hex address ADDR, printing the registers; exit\n"
           "                        124 when --frames ends the run first\n"
           "  --serve               serve the console to programs and AI agents on stdin and\n"
           "                        stdout: JSON-RPC 2.0, one message a line, with the Model\n"
           "                        Context Protocol's tools (IMAGE required; no window, no\n"
           "                        sound; messages go to stderr)\n"
           "\n"
           "Keys: arrows or U/J/H/K move, Z/Left Alt/Keypad . is A, Left Shift/Left Ctrl/Keypad 0\n"
           "is B, Tab is Select, Return is Start; controller 2: keypad 8/5/4/6, End (A), Delete (B).\n"
           "R resets, Escape quits, F5/F7 save/load a snapshot (hold 1-9 for another slot).\n"
           "P pauses, ` (left of 1) held runs fast, Backspace held rewinds, F11 full screen or\n"
           "window, F12 screenshot.\n"
           "Debugging keys: while I is held the cartridge's scanline interrupt never fires;\n"
           "while S is held the sprites are hidden.\n"
           "Game controllers: the first plays controller 1, the second controller 2.\n"
           "These are the defaults: keys and buttons are bound in the settings file (man brisca).\n";
}

// result.ok stays false until the last check has passed. After a failure the options may be partly
// filled, so a caller must look at ok before using them.
OptionsResult ParseOptions(const std::vector<std::string>& args) {
    OptionsResult result;
    ProgramOptions& o = result.options;
    // Returns a copy of the result with the message set, so that each check can report and leave
    // in one statement.
    auto fail = [&](const std::string& why) {
        result.error = why;
        return result;
    };
    bool onlyImage = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // It is taken whatever it looks like: "--screenshot --window" names a file "--window".
        // False when the option is the last argument.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        // A lone "-" counts as an image name, as does everything after "--". An empty argument
        // comes here too and leaves imagePath empty, which is the same as giving no image.
        if (onlyImage || a.empty() || a[0] != '-' || a == "-") {
            if (!o.imagePath.empty()) return fail("more than one image given: " + a);
            o.imagePath = a;
        } else if (a == "--") {
            // Lets an image name begin with a dash, as in "-- -a.nes". It stays set to the end, so
            // no option is recognised after it.
            onlyImage = true;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--plain-loops") {
            o.plainLoops = true;
        } else if (a == "--no-vsync") {
            o.noVsync = true;
        } else if (a == "--no-messages") {
            o.noMessages = true;
        } else if (a == "--no-auto-pause") {
            o.noAutoPause = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--frames") {
            std::string n;
            // ParseCount refuses 0, which keeps 0 in frames free to mean that no limit was given.
            if (!value(n) || !ParseCount(n, o.frames)) return fail("--frames needs a positive whole number");
        } else if (a == "--input") {
            if (!value(o.inputScript)) return fail("--input needs a file");
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return fail("--screenshot needs a file");
        } else if (a == "--dump-ram") {
            if (!value(o.dumpRam)) return fail("--dump-ram needs a file");
        } else if (a == "--record-audio") {
            if (!value(o.recordAudio)) return fail("--record-audio needs a file");
        } else if (a == "--test-rom") {
            o.testRom = true;
        } else if (a == "--exit-when") {
            std::string text, why;
            // A missing condition gets an example; a malformed one gets the parser's own reason
            // below.
            if (!value(text)) return fail("--exit-when needs a condition such as 0x6000=1");
            ExitCondition condition;
            if (!ParseExitCondition(text, condition, why)) return fail(why);
            // Conditions add up, as cheats do further down. A repeated option with a single value
            // keeps the last one.
            o.exitWhen.push_back(condition);
        } else if (a == "--exit-status-from") {
            std::string text;
            uint32_t address = 0;
            if (!value(text) || !ParseAutomationNumber(text, 0xFFFF, address))
                return fail("--exit-status-from needs an address of $0000-$FFFF");
            // The parser's limit of 0xFFFF keeps the address within 0 to 65535, which fits an int
            // and leaves -1 to mean not given. Address 0 is thus a real choice.
            o.exitStatusFrom = static_cast<int>(address);
        } else if (a == "--frame-hashes") {
            if (!value(o.frameHashes)) return fail("--frame-hashes needs a file");
        } else if (a == "--expect-screenshot") {
            if (!value(o.expectScreenshot)) return fail("--expect-screenshot needs a PNG file");
        } else if (a == "--symbols") {
            // An empty name is refused because an empty string in the options stands for an option
            // not given, and the request would be silently lost.
            if (!value(o.symbols) || o.symbols.empty()) return fail("--symbols needs ld65's debug file (FILE.dbg)");
        } else if (a == "--break-at") {
            if (!value(o.breakAt) || o.breakAt.empty()) return fail("--break-at needs a label or an address");
        } else if (a == "--rewind-seconds") {
            std::string n;
            uint32_t seconds = 0;
            // ParseAutomationNumber also reads hexadecimal, which makes no sense for seconds, so
            // "$10" and "0x10" are turned away first. 0 is accepted and differs from the default
            // of -1, which leaves the choice to the kind of run.
            if (!value(n) || n.empty() || n[0] == '$' || n.find('x') != std::string::npos ||
                !ParseAutomationNumber(n, 3600, seconds))
                return fail("--rewind-seconds needs a whole number of seconds, 0 to 3600");
            o.rewindSeconds = static_cast<int>(seconds);
        } else if (a == "--record-input") {
            if (!value(o.recordInput) || o.recordInput.empty()) return fail("--record-input needs a file");
        } else if (a == "--cheat") {
            std::string text, why;
            if (!value(text)) return fail("--cheat needs a code");
            CheatCode code;
            // The code is checked here, so a mistyped cheat stops the start with a reason and does
            // not go unnoticed in the game.
            if (!ParseCheatCode(text, code, why)) return fail("--cheat " + why);
            o.cheats.push_back(code);
        } else if (a == "--serve") {
            o.serve = true;
        } else if (a == "--config") {
            if (!value(o.config) || o.config.empty()) return fail("--config needs a file");
        } else if (a == "--disk-system") {
            o.diskSystem = true;
        } else if (a == "--disk-dir") {
            if (!value(o.diskDir) || o.diskDir.empty()) return fail("--disk-dir needs a directory");
        } else {
            // Reached only by arguments that start with a dash and match no name above, so a
            // misspelt option is not taken for an image.
            return fail("unknown option: " + a);
        }
    }
    // From here on the checks need all the arguments read: "--disk-dir d --disk-system" is as good
    // as the other order.
    if (o.diskSystem && !o.imagePath.empty())
        return fail("--disk-system reads its own files and takes no IMAGE: " + o.imagePath);
    if (!o.diskDir.empty() && !o.diskSystem) return fail("--disk-dir needs --disk-system");
    // Tested with >= 0 so that address 0 counts as given. Without a condition there would be no
    // moment at which to read the byte.
    if (o.exitStatusFrom >= 0 && o.exitWhen.empty()) return fail("--exit-status-from needs --exit-when");
    // With --help or --version an image is not demanded, so "--serve --help" parses.
    if (o.serve && o.imagePath.empty() && !o.help && !o.version) return fail("--serve needs an IMAGE");
    if (o.serve && o.diskSystem) return fail("--serve runs an IMAGE, not --disk-system");
    // A headless run has no dialog to ask for the missing image, so it must be named here unless
    // the disk system runs in its place.
    if (o.headless && o.imagePath.empty() && !o.diskSystem && !o.help && !o.version)
        return fail("--headless needs an IMAGE (or --disk-system)");
    result.ok = true;
    return result;
}
