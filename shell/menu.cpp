/*
 * Runs the menu as a small state machine: a page, a selected line and an editable copy of the
 * context. Press is the main entry; Click becomes a Confirm press, while KeyPressed and
 * PadButtonPressed act only on the page that waits for a binding. A choice changes the page, or
 * updates context_ and returns a MenuAction for the caller to carry out; kind None means nothing
 * to do. Lines draws from the same state, so its item order must match ItemCount and the index
 * tests in Press, ChooseMain and ChangeVideo. Until Open is called, input is ignored.
 */
#include "shell/menu.h"

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "console/input.h"
#include "shell/key_names.h"

namespace fs = std::filesystem;

namespace {

// ChooseMain switches on the index into this list, so adding or moving an entry means renumbering
// its cases; the last one, Quit, is its default case.
const char* const MainItems[] = {"Resume",   "Open game", "Recent games", "Save state", "Load state", "Reset",
                                 "Controls", "Video",     "Sound",        "Cheats",     "Quit"};
constexpr int MainCount = sizeof MainItems / sizeof MainItems[0];
constexpr int VideoCount = 5;  // full screen, scale, aspect, crop, integer scaling
// Scale runs from 0 to this value, with 0 meaning auto, which makes nine settings in the cycle.
constexpr int MaxScale = 8;
// [pad]'s keys by console button.
constexpr const char* PadKeys[] = {"a", "b", "select", "start", "up", "down", "left", "right"};

// The console button a function plays, or -1 (not a controller's button).
int ConsoleButtonOf(int function) {
    // Both controllers map to the same 0 to 7, so either one's line leads to the same entry of
    // pad.buttons. This needs the eight functions of a controller to be consecutive and in the
    // order of PadKeys: pad2 + 3 gives 3, "start".
    const int pad1 = static_cast<int>(KeyFunction::Pad1A), pad2 = static_cast<int>(KeyFunction::Pad2A);
    if (function >= pad1 && function < pad1 + 8) return function - pad1;
    if (function >= pad2 && function < pad2 + 8) return function - pad2;
    return -1;
}

// "a, b": the controller buttons of a mask.
std::string PadMaskText(HostPadMask mask) {
    std::string text;
    for (int b = 0; b < HostPadButtonCount; ++b)
        if (mask & PadMask(b)) text += (text.empty() ? "" : ", ") + std::string(PadButtonName(b));
    return text;
}

// Judges by the text after the last dot, with ASCII capitals lowered first: "Game.v2.NES" gives
// "nes" and passes. A name without a dot fails.
bool GameExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return ext == "nes" || ext == "nez" || ext == "fds";
}

// Text already at or over the width comes back whole, never cut.
std::string Padded(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

MenuAction Act(MenuActionKind kind) {
    MenuAction a;
    a.kind = kind;
    return a;
}

// Carries volume and mute together, whichever of them changed, so the receiver can apply both
// without knowing the earlier state.
MenuAction SoundAction(const MenuContext& c) {
    MenuAction a = Act(MenuActionKind::Sound);
    a.volume = c.volume;
    a.muted = c.muted;
    return a;
}

}  // namespace

std::vector<BrowseEntry> ListGameFolder(const std::string& folder, std::string& error) {
    error.clear();
    std::vector<BrowseEntry> folders, games;
    std::error_code ec;
    // The error_code overloads report failure as a value instead of throwing, so an unreadable
    // folder becomes a status text and not an exception.
    fs::directory_iterator it(folder, ec), end;
    if (ec) {
        error = folder + ": " + ec.message();
        return {};
    }
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // An entry whose type cannot be read counts as no folder and is then judged by its
        // extension. The folder test comes first, so a directory named "x.nes" is listed as a
        // folder.
        std::error_code kind;
        if (it->is_directory(kind))
            folders.push_back({name, true});
        else if (GameExtension(name))
            games.push_back({name, false});
    }
    // Compares bytes, so capitals sort before small letters: "Zoo" comes ahead of "abc".
    const auto byName = [](const BrowseEntry& a, const BrowseEntry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(games.begin(), games.end(), byName);
    folders.insert(folders.end(), games.begin(), games.end());
    return folders;
}

// Any negative time counts as an empty slot, not just -1. The formatted text takes 16 characters
// for a four-digit year, well inside the buffer.
std::string SlotTimeText(int64_t seconds) {
    if (seconds < 0) return "empty";
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return "?";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// Edits made in the menu go to this copy of the context. mainSelected_ and controlsSelected_ are
// not reset, so the Controls page opens again on the line last chosen there.
void Menu::Open(MenuContext context) {
    context_ = std::move(context);
    open_ = true;
    status_.clear();
    Show(MenuPage::Main, 0);
}

// Leaves status_ alone: callers clear or set it themselves, and a message set before the call
// survives the page change.
void Menu::Show(MenuPage page, int selected) {
    page_ = page;
    selected_ = selected;
}

void Menu::Browse(const std::string& folder) {
    std::string error;
    // Read into a local list first: on failure the page, browseFolder_ and entries_ stay as they
    // were, and only the status line changes.
    std::vector<BrowseEntry> entries = ListGameFolder(folder, error);
    if (!error.empty()) {
        status_ = error;
        return;
    }
    const fs::path path = fs::absolute(folder).lexically_normal();
    browseFolder_ = path.string();
    entries_.clear();
    // Only a root folder such as "/" has no relative part, and it gets no ".." entry.
    if (path.has_relative_path()) entries_.push_back({"..", true});
    entries_.insert(entries_.end(), entries.begin(), entries.end());
    // Tests the listing without the added "..". Subfolders count as entries, so a folder holding
    // only those gets no message.
    status_ = entries.empty() ? "no games here" : "";
    Show(MenuPage::Browse);
}

// Counts the selectable lines, without the title. Press wraps the selection by this number and
// Click checks against it, so it must agree with what Lines puts out for the page. WaitKey has
// text but nothing to select, hence 0.
int Menu::ItemCount() const {
    switch (page_) {
        case MenuPage::Main: return MainCount;
        case MenuPage::Browse: return static_cast<int>(entries_.size());
        case MenuPage::Recent: return static_cast<int>(context_.recent.size());
        case MenuPage::SaveState:
        case MenuPage::LoadState: return SnapshotSlots;
        case MenuPage::Controls: return KeyFunctionCount;
        case MenuPage::WaitKey: return 0;
        case MenuPage::Video: return VideoCount;
        case MenuPage::Sound: return 2;
        case MenuPage::Cheats: return static_cast<int>(context_.cheats.size());
    }
    return 0;
}

MenuAction Menu::ChooseMain() {
    // Remembered so that Back from a subpage returns to this line. The status is cleared before
    // the switch because the cases below may set a new one.
    mainSelected_ = selected_;
    status_.clear();
    switch (selected_) {
        case 0: return Act(MenuActionKind::Resume);
        // If the folder cannot be listed, Browse leaves the main page up with the error under it.
        case 1: Browse(context_.folder.empty() ? "." : context_.folder); break;
        case 2:
            Show(MenuPage::Recent);
            if (context_.recent.empty()) status_ = "no recent games";
            break;
        case 3: Show(MenuPage::SaveState); break;
        case 4: Show(MenuPage::LoadState); break;
        case 5: return Act(MenuActionKind::Reset);
        case 6: Show(MenuPage::Controls, controlsSelected_); break;
        case 7: Show(MenuPage::Video); break;
        case 8: Show(MenuPage::Sound); break;
        case 9:
            Show(MenuPage::Cheats);
            if (context_.cheats.empty()) status_ = "no cheats file for this game";
            break;
        default: return Act(MenuActionKind::Quit);
    }
    return {};
}

// `step` matters only for the scale; the other items are switches that flip in either direction.
// context_ is changed at once, so the page shows the new value even where the setting waits for
// the next start.
MenuAction Menu::ChangeVideo(int item, int step) {
    VideoSettings& v = context_.video;
    MenuAction a;
    // Full screen returns early because its action takes effect now, unlike the others, which
    // share SaveVideo and the status below.
    if (item == 0) {
        context_.fullScreen = !context_.fullScreen;
        a.kind = MenuActionKind::FullScreen;
        a.changes = {{"video", "fullscreen", BoolText(context_.fullScreen)}};
        status_ = "saved";
        return a;
    }
    a.kind = MenuActionKind::SaveVideo;
    if (item == 1) {
        // Adding MaxScale + 1 keeps the left side from going negative. From auto, Left gives (0 -
        // 1 + 9) % 9 = 8; from 8, Right gives (8 + 1 + 9) % 9 = 0, auto again.
        v.scale = (v.scale + step + MaxScale + 1) % (MaxScale + 1);
        a.changes = {{"video", "scale", v.scale == 0 ? "auto" : std::to_string(v.scale)}};
    } else if (item == 2) {
        v.aspect8to7 = !v.aspect8to7;
        a.changes = {{"video", "aspect", v.aspect8to7 ? "8:7" : "square"}};
    } else if (item == 3) {
        v.crop = !v.crop;
        a.changes = {{"video", "crop", BoolText(v.crop)}};
    } else {
        v.integerScaling = !v.integerScaling;
        a.changes = {{"video", "integer_scaling", BoolText(v.integerScaling)}};
    }
    status_ = "saved: shown from the next start";
    return a;
}

// Returning Resume, Quit or another action does not close the menu; open_ changes only through
// Open and Close, so that is left to the caller.
MenuAction Menu::Press(MenuKey key) {
    if (!open_) return {};
    const int count = ItemCount();
    if (page_ == MenuPage::WaitKey) {
        // Escape cancels through KeyPressed; a pad's B does here.
        if (key == MenuKey::Back) {
            status_ = "not changed";
            Show(MenuPage::Controls, controlsSelected_);
        }
        return {};
    }
    switch (key) {
        case MenuKey::Up:
            // Adding count before subtracting wraps the top line to the bottom: on the main page
            // (0 + 11 - 1) % 11 = 10. The test for an empty page avoids a remainder by zero.
            if (count > 0) selected_ = (selected_ + count - 1) % count;
            return {};
        case MenuKey::Down:
            if (count > 0) selected_ = (selected_ + 1) % count;
            return {};
        case MenuKey::Back:
            if (page_ == MenuPage::Main) return Act(MenuActionKind::Resume);
            status_.clear();
            Show(MenuPage::Main, mainSelected_);
            return {};
        case MenuKey::Left:
        case MenuKey::Right: {
            const int step = key == MenuKey::Left ? -1 : 1;
            if (page_ == MenuPage::Video) return ChangeVideo(selected_, step);
            if (page_ == MenuPage::Sound && selected_ == 0) {
                // Stops at the ends instead of wrapping: 95 goes up to 100, and the next step down
                // gives 90.
                context_.volume = std::clamp(context_.volume + 10 * step, 0, 100);
                return SoundAction(context_);
            }
            if (page_ == MenuPage::Sound) {
                context_.muted = !context_.muted;
                return SoundAction(context_);
            }
            return {};
        }
        case MenuKey::Confirm: break;
    }
    // An empty page has no valid selection, and the cases below index their lists with selected_
    // unchecked.
    if (count == 0) return {};
    switch (page_) {
        case MenuPage::Main: return ChooseMain();
        case MenuPage::Browse: {
            // A copy, since Browse may clear entries_ and a reference into it would dangle.
            const BrowseEntry entry = entries_[selected_];
            const std::string path = (fs::path(browseFolder_) / entry.name).lexically_normal().string();
            if (entry.name == "..") {
                Browse(fs::path(browseFolder_).parent_path().string());
                return {};
            }
            if (entry.folder) {
                Browse(path);
                return {};
            }
            MenuAction a = Act(MenuActionKind::OpenGame);
            a.path = path;
            return a;
        }
        case MenuPage::Recent: {
            MenuAction a = Act(MenuActionKind::OpenGame);
            a.path = context_.recent[selected_];
            return a;
        }
        case MenuPage::SaveState: {
            MenuAction a = Act(MenuActionKind::SaveSlot);
            a.slot = selected_;
            return a;
        }
        case MenuPage::LoadState: {
            // An empty slot is refused here, so no LoadSlot action goes out for it.
            if (context_.slotTimes[selected_] < 0) {
                status_ = "slot " + std::to_string(selected_) + " is empty";
                return {};
            }
            MenuAction a = Act(MenuActionKind::LoadSlot);
            a.slot = selected_;
            return a;
        }
        case MenuPage::Controls:
            // Stored before Show, which resets selected_ to 0; KeyPressed and PadButtonPressed
            // read the function to bind from here.
            controlsSelected_ = selected_;
            status_.clear();
            Show(MenuPage::WaitKey);
            return {};
        case MenuPage::Video: return ChangeVideo(selected_, 1);
        // Confirm acts as Right: it raises the volume or flips mute. The nested call goes one
        // level deep, as Right returns before reaching this switch.
        case MenuPage::Sound: return Press(MenuKey::Right);
        case MenuPage::Cheats: {
            MenuContext::Cheat& cheat = context_.cheats[selected_];
            cheat.on = !cheat.on;
            MenuAction a = Act(MenuActionKind::Cheats);
            // Sends the state of the whole list in file order, not just the changed code:
            // switching on the second of three that were off gives false, true, false.
            for (const MenuContext::Cheat& c : context_.cheats) a.cheatsOn.push_back(c.on);
            status_ = cheat.code + (cheat.on ? " on" : " off");
            return a;
        }
        case MenuPage::WaitKey: break;
    }
    return {};
}

// `item` counts from 0 at the line below the title. Clicks are ignored while a binding is awaited,
// so they cannot end the wait.
MenuAction Menu::Click(int item) {
    if (!open_ || page_ == MenuPage::WaitKey || item < 0 || item >= ItemCount()) return {};
    selected_ = item;
    return Press(MenuKey::Confirm);
}

MenuAction Menu::KeyPressed(uint8_t code) {
    // Code 0 is no key: the page goes on waiting.
    if (!WaitingForKey() || code == 0) return {};
    const KeyFunction f = static_cast<KeyFunction>(controlsSelected_);
    Show(MenuPage::Controls, controlsSelected_);
    if (code == ScanCode::Escape) {
        status_ = "not changed";
        return {};
    }
    // Replaces the function's whole key list, so a function that had two keys is left with one.
    // Another function using the same key keeps it; the clash is only reported.
    context_.bindings.keys[controlsSelected_] = {code};
    status_ = std::string(KeyFunctionName(f)) + " = " + KeyListText({code});
    // Conflicts over other keys are passed over. If several involve this key, the last one found
    // is shown in place of the plain confirmation.
    for (const KeyConflict& c : FindKeyConflicts(context_.bindings))
        if (c.code == code) status_ = c.text;
    MenuAction a = Act(MenuActionKind::Bind);
    a.function = f;
    a.code = code;
    return a;
}

MenuAction Menu::PadButtonPressed(int padButton) {
    const int button = ConsoleButtonOf(controlsSelected_);
    // For a function that is no controller button the wait goes on, as only a key can be bound to
    // it.
    if (!WaitingForKey() || button < 0 || padButton < 0 || padButton >= HostPadButtonCount) return {};
    Show(MenuPage::Controls, controlsSelected_);
    HostPadSettings& pad = context_.pad;
    const HostPadMask mask = PadMask(padButton);
    pad.buttons[button] = mask;
    const std::string name = PadButtonName(padButton);
    status_ = std::string("controller ") + PadKeys[button] + " = " + name;
    // The other uses of the same controller button.
    const struct {
        const char* what;
        HostPadMask mask;
    } uses[] = {{PadKeys[0], pad.buttons[0]}, {PadKeys[1], pad.buttons[1]}, {PadKeys[2], pad.buttons[2]},
                {PadKeys[3], pad.buttons[3]}, {PadKeys[4], pad.buttons[4]}, {PadKeys[5], pad.buttons[5]},
                {PadKeys[6], pad.buttons[6]}, {PadKeys[7], pad.buttons[7]}, {"turbo_a", pad.turboA},
                {"turbo_b", pad.turboB},      {"menu", pad.menu}};
    // The first eight uses stand in console button order, so `i != button` skips the one just set.
    // The new binding stays despite a clash, and the last match is the one named: a button also
    // used by "a" and "menu" is reported with "menu".
    for (int i = 0; i < static_cast<int>(sizeof uses / sizeof uses[0]); ++i)
        if (i != button && (uses[i].mask & mask))
            status_ = "controller button '" + name + "' is bound to both " + PadKeys[button] + " and " + uses[i].what;
    MenuAction a = Act(MenuActionKind::BindPad);
    a.button = button;
    a.padButton = padButton;
    a.changes = {{"pad", PadKeys[button], name}};
    return a;
}

// Item i of the page is at index i + 1, after the title.
std::vector<std::string> Menu::Lines() const {
    std::vector<std::string> lines;
    switch (page_) {
        case MenuPage::Main:
            lines.push_back("Menu");
            for (const char* item : MainItems) lines.push_back(item);
            break;
        case MenuPage::Browse:
            lines.push_back(browseFolder_);
            for (const BrowseEntry& e : entries_) lines.push_back(e.folder ? e.name + "/" : e.name);
            break;
        case MenuPage::Recent:
            lines.push_back("Recent games");
            for (const std::string& path : context_.recent) lines.push_back(FileName(path));
            break;
        case MenuPage::SaveState:
        case MenuPage::LoadState:
            lines.push_back(page_ == MenuPage::SaveState ? "Save state to" : "Load state from");
            for (int slot = 0; slot < SnapshotSlots; ++slot)
                lines.push_back("slot " + std::to_string(slot) + "  " + SlotTimeText(context_.slotTimes[slot]));
            break;
        case MenuPage::Controls:
            lines.push_back("Controls (keys | controller buttons)");
            for (int f = 0; f < KeyFunctionCount; ++f) {
                std::string line = Padded(KeyFunctionName(static_cast<KeyFunction>(f)), 14) +
                                   KeyListText(context_.bindings.keys[f]);
                // Lines for the second controller repeat the first one's buttons, because both
                // read the same pad settings.
                if (const int button = ConsoleButtonOf(f); button >= 0)
                    line += " | " + PadMaskText(context_.pad.buttons[button]);
                lines.push_back(line);
            }
            break;
        case MenuPage::WaitKey:
            // The prompt offers a button only where PadButtonPressed would accept one.
            lines.push_back(std::string(ConsoleButtonOf(controlsSelected_) >= 0 ? "New key or button for "
                                                                                 : "Press the new key for ") +
                            KeyFunctionName(static_cast<KeyFunction>(controlsSelected_)));
            lines.push_back("(Escape: keep the old one)");
            break;
        case MenuPage::Video: {
            const VideoSettings& v = context_.video;
            lines.push_back("Video (Left/Right: change)");
            lines.push_back(std::string("full screen      ") + BoolText(context_.fullScreen));
            lines.push_back("scale            " + (v.scale == 0 ? std::string("auto") : std::to_string(v.scale)));
            lines.push_back(std::string("aspect           ") + (v.aspect8to7 ? "8:7" : "square"));
            lines.push_back(std::string("crop overscan    ") + BoolText(v.crop));
            lines.push_back(std::string("integer scaling  ") + BoolText(v.integerScaling));
            break;
        }
        case MenuPage::Sound:
            lines.push_back("Sound (Left/Right: change)");
            lines.push_back("volume  " + std::to_string(context_.volume) + " %");
            lines.push_back(std::string("mute    ") + BoolText(context_.muted));
            break;
        case MenuPage::Cheats:
            lines.push_back("Cheats (Return: on or off)");
            for (const MenuContext::Cheat& c : context_.cheats)
                lines.push_back(std::string(c.on ? "[on]  " : "[off] ") + Padded(c.code, 9) + c.name);
            break;
    }
    return lines;
}
