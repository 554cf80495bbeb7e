// The menu over the picture (F1, or a pad's menu button): its pages, the
// line chosen on each, and what choosing does. Plain state, no window: the
// shell feeds it presses and carries out the actions it answers with; the
// host only draws its lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/bindings.h"
#include "shell/settings.h"

enum class MenuKey { Up, Down, Left, Right, Confirm, Back };

enum class MenuPage { Main, Browse, Recent, SaveState, LoadState, Controls, WaitKey, Video, Sound, Cheats };

enum class MenuActionKind {
    None, Resume, OpenGame, SaveSlot, LoadSlot, Reset, Quit,
    Bind,         // `function` is now bound to `code` alone
    BindPad,      // console button `button` is now played by controller button `padButton` alone
    FullScreen,   // full screen to window or back, now
    SaveVideo,    // `changes` to the settings file, for the next start
    Sound,        // `volume` and `muted` from now on
    Cheats,       // the cheats file's codes on and off as `cheatsOn` says, from now on
};

struct MenuAction {
    MenuActionKind kind = MenuActionKind::None;
    std::string path;  // OpenGame
    int slot = 0;      // SaveSlot, LoadSlot
    KeyFunction function = KeyFunction::Pad1A;
    uint8_t code = 0;
    int button = 0, padButton = 0;
    std::vector<SettingChange> changes;
    int volume = 100;
    bool muted = false;
    std::vector<bool> cheatsOn;  // Cheats: each of the file's codes
};

constexpr int SnapshotSlots = 10;

// What the pages show, as the shell knows it when the menu opens.
struct MenuContext {
    std::vector<std::string> recent;
    int64_t slotTimes[SnapshotSlots];  // each slot file's time in seconds since 1970; -1: none
    KeyBindings bindings = DefaultKeyBindings();
    HostPadSettings pad;  // the controllers' buttons, the same for both controllers
    VideoSettings video;
    bool fullScreen = false;  // as the window is now
    int volume = 100;
    bool muted = false;
    std::string folder;  // where the browser starts: the game's folder
    // The game's cheats file: each code's text and name, and whether it is on.
    struct Cheat {
        std::string code, name;
        bool on;
    };
    std::vector<Cheat> cheats;
};

// One entry of a folder as the browser lists it.
struct BrowseEntry {
    std::string name;
    bool folder;
};
// The folder's subfolders, then its .nes, .nez and .fds files (any case),
// each group by name; hidden ones left out. Empty with `error` set when the
// folder cannot be read.
std::vector<BrowseEntry> ListGameFolder(const std::string& folder, std::string& error);

// "2027-01-02 12:16" in local time; "empty" for -1.
std::string SlotTimeText(int64_t seconds);

class Menu {
public:
    void Open(MenuContext context);
    void Close() { open_ = false; }
    bool IsOpen() const { return open_; }
    MenuPage Page() const { return page_; }
    bool WaitingForKey() const { return open_ && page_ == MenuPage::WaitKey; }

    // A press of a menu key; the action for the shell to carry out.
    MenuAction Press(MenuKey key);
    // A click on item `item` of the page: chosen as by Confirm.
    MenuAction Click(int item);
    // A key gone down while waiting for a new binding (scan code).
    MenuAction KeyPressed(uint8_t code);
    // A controller button gone down while waiting: a new binding when the
    // function is a controller's button (pad1.a ... pad2.right), else nothing.
    MenuAction PadButtonPressed(int padButton);

    // The page's lines, a title first; `Selected` counts from the line after it.
    std::vector<std::string> Lines() const;
    int Selected() const { return selected_; }
    // A line under the page: why something failed, a conflict, "saved".
    const std::string& Status() const { return status_; }
    void SetStatus(std::string text) { status_ = std::move(text); }
    MenuContext& Context() { return context_; }

private:
    int ItemCount() const;
    void Show(MenuPage page, int selected = 0);
    void Browse(const std::string& folder);
    MenuAction ChooseMain();
    MenuAction ChangeVideo(int item, int step);

    bool open_ = false;
    MenuPage page_ = MenuPage::Main;
    int selected_ = 0;
    int mainSelected_ = 0;
    int controlsSelected_ = 0;
    std::string status_;
    MenuContext context_;
    std::string browseFolder_;
    std::vector<BrowseEntry> entries_;  // the browser's, ".." first where there is a parent
};
