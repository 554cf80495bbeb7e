// The desktop's own file chooser, run as a child process.
#pragma once

#include <optional>
#include <string>

// Unavailable: neither chooser is installed. NoDisplay: there is no desktop
// for one to appear on. Failed: the chooser ran and failed (it could not
// reach the display, say); not a cancel.
enum class DialogOutcome { Chosen, Cancelled, Unavailable, NoDisplay, Failed };

struct DialogResult {
    DialogOutcome outcome;
    std::string path;
    std::string chooser;  // the program that ran, for messages
};

// Asks for a cartridge image, starting in `directory` when it exists, else in
// the current directory. Tries zenity, then kdialog.
DialogResult ChooseImageWithDesktopDialog(const std::string& directory);
