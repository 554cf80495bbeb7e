// The desktop's own file chooser, run as a child process.
#pragma once

#include <optional>
#include <string>

enum class DialogOutcome { Chosen, Cancelled, Unavailable };

struct DialogResult {
    DialogOutcome outcome;
    std::string path;
};

// Asks for a cartridge image, starting in `directory` when it exists, else in
// the current directory. Tries zenity, then kdialog.
DialogResult ChooseImageWithDesktopDialog(const std::string& directory);
