// The program's command line: brisca [OPTIONS] [IMAGE].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"  // CheatCode, with the face
#include "shell/automation.h"

struct ProgramOptions {
    std::string imagePath;     // empty: ask with the file-open dialog
    bool window = false;       // resizable window instead of full screen
    bool plainLoops = false;   // the non-wide tile and sprite loops
    bool noVsync = false;      // never wait for the display's refresh
    bool noMessages = false;   // notices on stderr only, none over the picture
    bool noAutoPause = false;  // keep running when the window loses the focus
    bool headless = false;     // no window, no sound device, no dialog
    int64_t frames = 0;        // > 0: end after this many passes
    std::string inputScript;   // scripted keys
    std::string screenshot;    // PNG of the last presented screen at exit
    std::string dumpRam;       // RAM and $6000-$7FFF at exit
    std::string recordAudio;   // WAV of everything mixed
    bool diskSystem = false;   // run the disk-system adapter instead of an image
    std::string diskDir;       // where its BIOS and sides are; empty: current directory
    // Driven runs.
    bool testRom = false;                 // a test cartridge reporting at $6000
    std::vector<ExitCondition> exitWhen;  // any one met ends the run
    int exitStatusFrom = -1;              // the address whose byte is then the exit status
    std::string frameHashes;              // a line of hashes per frame
    std::string expectScreenshot;         // the picture the run is to end with
    std::string symbols;                  // ld65's debug file: names in the trace
    std::string breakAt;                  // a label or address that ends the run when reached
    bool serve = false;                   // JSON-RPC on stdin and stdout instead of a window
    int rewindSeconds = -1;               // kept for running backwards; -1: 60 in a window, 0 headless
    std::vector<CheatCode> cheats;        // in force from power-on
    std::string recordInput;              // every frame's keys, written at exit as an input script
    std::string config;                   // the settings file instead of brisca.conf; written back too
    bool help = false;
    bool version = false;
};

struct OptionsResult {
    bool ok = false;
    std::string error;  // why parsing failed
    ProgramOptions options;
};

OptionsResult ParseOptions(const std::vector<std::string>& args);
const char* UsageText();
