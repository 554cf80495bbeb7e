// The server's console: images loaded so that a refused one leaves the game
// as it was, console messages on the log, the battery file written when an
// image goes.
#include <utility>

#include "shell/serve_tools.h"

namespace {

// The host's messages have no context of their own: the machine of this
// thread names its log here. Quiet while an image is only being tried.
thread_local std::ostream* MessageLog = nullptr;
thread_local bool MessagesQuiet = false;

void LogMessage(const char* caption, const char* text) {
    if (MessagesQuiet || !MessageLog) return;
    *MessageLog << "brisca: " << (caption ? caption : "") << ": " << (text ? text : "") << '\n';
    MessageLog->flush();
}

// Messages only: the picture and sound stay in the console.
const HostRecord ServeHost = {.showMessage = LogMessage};

ConsolePtr NewConsole() {
    ConsolePtr c = MakeConsole();
    SetConsoleHost(*c, &ServeHost);
    SetPictureLinesKept(*c, true);
    return c;
}

}  // namespace

ServeMachine::ServeMachine(std::ostream& log) : log_(log), console_(NewConsole()), outerLog_(MessageLog) {
    MessageLog = &log_;
}

ServeMachine::~ServeMachine() {
    Finish();
    MessageLog = outerLog_;
}

bool ServeMachine::Load(const std::string& path, std::string* why) {
    ConsolePtr next = NewConsole();
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!ReadImageFileBytes(*next, path, &bytes, &reason)) {
        *why = path + ": " + reason;
        return false;
    }
    // Tried from memory first, which says why in words and touches no file
    // beside it; the current game goes only once this one is sound.
    MessagesQuiet = true;
    const bool sound = LoadImageMemory(*next, bytes.data(), bytes.size(), &reason);
    MessagesQuiet = false;
    if (!sound) {
        *why = path + ": " + reason;
        return false;
    }
    UnloadImage(*next);
    // The old game lets its battery file go first: the same game loaded
    // again then keeps its battery file.
    const std::string previous = imagePath_;
    Finish();
    if (!LoadImageFile(*next, path)) {
        *why = path + ": the image could not be loaded (the log says why)";
        if (!previous.empty() && LoadImageFile(*console_, previous)) {
            imagePath_ = previous;
        } else {
            imagePath_.clear();
            *why += "; no image is loaded now";
        }
        return false;
    }
    if (BatteryFileInUse(*next))
        log_ << "brisca: another run of this game holds its battery file: this run will not save it" << std::endl;
    console_ = std::move(next);
    imagePath_ = path;
    tag_ = ConsoleChecksum(bytes.data(), bytes.size());
    frame = 0;
    held[0] = held[1] = 0;
    slots.clear();
    return true;
}

bool ServeMachine::Finish() {
    if (!ConsoleLoaded(*console_)) return true;
    const bool saved = WriteBatteryFile(*console_);
    if (!saved) log_ << "brisca: battery save failed; the old save file is kept" << std::endl;
    UnloadImage(*console_);
    return saved;
}
