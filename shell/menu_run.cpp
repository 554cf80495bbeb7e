/*
 * Runs the menu of a windowed run, one pass at a time. RunMenuPass turns keys, pad buttons, the
 * mouse and dropped files into presses on the Menu; the MenuAction that comes back goes to Carry,
 * which applies it to the session, the console and the settings file. The MenuRunRecord behind
 * s.menu keeps what must outlast a pass: the last pass's buttons, the settings in use and the wait
 * for release after closing. Presses are found by comparing with the pass before, so a skipped or
 * doubled pass would lose or misread them.
 */
#include "shell/menu_run.h"

#include <filesystem>

#include "console/console.h"
#include "console/input.h"
#include "shell/cheats_file.h"
#include "shell/comforts.h"
#include "shell/keyboard.h"
#include "shell/rewind.h"
#include "shell/session.h"

namespace fs = std::filesystem;

namespace {

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

// The host is a table of optional callbacks: the table and the entry are both checked before a
// call, here and below.
void SetTitle(Session& s) {
    if (s.host && s.host->setTitle) s.host->setTitle((FileName(s.imagePath) + " - Brisca").c_str());
}

// texts holds pointers into the strings of lines, so lines must stay alive and unchanged until
// setMenu returns. A closed menu is passed as null with a count of 0. A pass the menu handles runs
// no frame, hence the refresh after either call.
void Draw(Session& s, const Menu& menu) {
    if (!s.host || !s.host->setMenu) return;
    if (menu.IsOpen()) {
        const std::vector<std::string> lines = menu.Lines();
        std::vector<const char*> texts;
        for (const std::string& line : lines) texts.push_back(line.c_str());
        s.host->setMenu(texts.data(), static_cast<int>(texts.size()), menu.Selected(), menu.Status().c_str());
    } else {
        s.host->setMenu(nullptr, 0, 0, nullptr);
    }
    if (s.host->refresh) s.host->refresh();
}

// Read from the file each time when there is one: OpenGameInSession records a new game there and
// not in s.settings, which would miss games opened during this run.
std::vector<std::string> RecentGames(const Session& s) {
    if (!s.settingsPath.empty()) return LoadSettingsFile(s.settingsPath).settings.paths.recent;
    return s.settings ? s.settings->paths.recent : std::vector<std::string>{};
}

void FillSlotTimes(const Session& s, MenuContext& context) {
    for (int slot = 0; slot < SnapshotSlots; ++slot) context.slotTimes[slot] = SnapshotFileTime(*s.console, slot);
}

// The menu gets copies of the state, so a choice takes effect only when Carry copies it back. The
// cheats are listed in the order of s.cheats->entries, because Carry matches them by index.
void OpenMenu(Session& s, MenuRunRecord& m) {
    MenuContext context;
    context.recent = RecentGames(s);
    FillSlotTimes(s, context);
    context.bindings = s.bindings ? *s.bindings : DefaultKeyBindings();
    context.pad = m.pad;
    context.video = m.video;
    context.fullScreen = m.fullScreen;
    context.volume = s.volume;
    context.muted = s.muted;
    std::error_code error;
    // The overload with an error code does not throw; on failure the folder is just empty. With
    // "roms/a.nes" and the current directory /home/u it is /home/u/roms.
    context.folder = fs::absolute(s.imagePath, error).parent_path().string();
    if (s.cheats)
        for (const CheatEntry& e : s.cheats->entries) context.cheats.push_back({e.code.text, e.name, e.on});
    m.menu.Open(std::move(context));
    std::fprintf(stderr, "brisca: menu\n");
}

// The key or button that closed the menu is usually still down. waitRelease makes RunMenuPass hold
// the game until it is let go, or the game would take it as its own input. The menu is only marked
// closed here; a later Draw takes it off the screen.
void CloseMenu(MenuRunRecord& m) {
    m.menu.Close();
    m.waitRelease = true;
    std::fprintf(stderr, "brisca: menu closed\n");
}

// False only means that the change will not outlast the run: the callers have already put it in
// force and show why in the status line.
bool Save(Session& s, const MenuRunRecord& m, const std::vector<SettingChange>& changes, std::string& why) {
    if (!m.storeSettings || s.settingsPath.empty()) {
        why = "this run keeps no settings file";
        return false;
    }
    return SaveSettingsChanges(s.settingsPath, changes, why);
}

// The slot's digit held in the console's keyboard snapshot for the one call:
// the face picks snapshot slots by the digit keys.
bool WithSlot(Session& s, int slot, bool (*act)(Console&)) {
    ConsoleInput input = s.input;
    // The digits really held are cleared first, so that only the wanted slot's digit counts. Slot
    // 3 sets Digit1 + 2, the key 3; slot 0 leaves all nine up. This needs the codes Digit1 to
    // Digit9 to be consecutive.
    for (int code = ScanCode::Digit1; code <= ScanCode::Digit9; ++code) input.keys[code] = 0;
    if (slot >= 1 && slot <= 9) input.keys[ScanCode::Digit1 + slot - 1] = 0x80;
    SetConsoleInput(*s.console, input);
    const bool done = act(*s.console);
    // The real input goes back whether or not the call worked; otherwise the console would go on
    // seeing the digit held.
    SetConsoleInput(*s.console, s.input);
    return done;
}

bool OpenFromMenu(Session& s, const std::string& path) {
    std::string why;
    if (OpenGameInSession(s, path, why)) return true;
    Notice(s, "could not open " + path + ": " + why, "not opened: " + why);
    if (s.menu) s.menu->menu.SetStatus("not opened: " + why);
    return false;
}

// True when the run ends.
bool Carry(Session& s, MenuRunRecord& m, MenuAction a) {
    Menu& menu = m.menu;
    std::string why;
    switch (a.kind) {
        case MenuActionKind::None: break;
        case MenuActionKind::Resume: CloseMenu(m); break;
        case MenuActionKind::Quit: return true;
        case MenuActionKind::OpenGame:
            // The menu closes only on success: after a failure it stays open to show the status
            // OpenFromMenu has set.
            if (OpenFromMenu(s, a.path)) CloseMenu(m);
            break;
        case MenuActionKind::SaveSlot: {
            const bool saved = WithSlot(s, a.slot, SaveSnapshotFile);
            if (!saved) s.writesFailed = true;
            // The times were read when the menu opened, so the slot just written needs them read
            // again.
            FillSlotTimes(s, menu.Context());
            menu.SetStatus(saved ? "saved to slot " + std::to_string(a.slot) : "could not be saved");
            break;
        }
        case MenuActionKind::LoadSlot:
            if (WithSlot(s, a.slot, LoadSnapshotFile)) {
                // The frames kept so far lead up to the state before the load, so rewinding must
                // start again from the loaded one.
                if (s.rewind) s.rewind->Restart(*s.console);
                Notice(s, "snapshot loaded from slot " + std::to_string(a.slot));
                CloseMenu(m);
            } else {
                menu.SetStatus("slot " + std::to_string(a.slot) + " refused");
            }
            break;
        case MenuActionKind::Reset:
            ResetConsole(*s.console);
            if (s.rewind) s.rewind->Restart(*s.console);
            Notice(s, "console reset");
            CloseMenu(m);
            break;
        case MenuActionKind::Bind:
            m.bindings = menu.Context().bindings;
            // The session points into the record, not into the menu's context, which the next
            // opening replaces. The record must therefore outlive the session's use of the
            // bindings.
            s.bindings = &m.bindings;
            if (!Save(s, m, {KeyBindingChange(a.function, {a.code})}, why))
                menu.SetStatus(menu.Status() + " (not saved: " + why + ")");
            break;
        case MenuActionKind::BindPad:
            m.pad = menu.Context().pad;
            if (s.host && s.host->setPadSettings) s.host->setPadSettings(m.pad);
            if (!Save(s, m, a.changes, why)) menu.SetStatus(menu.Status() + " (not saved: " + why + ")");
            break;
        case MenuActionKind::FullScreen:
        case MenuActionKind::SaveVideo:
            // Both kinds store the same settings, but only FullScreen switches the window.
            if (a.kind == MenuActionKind::FullScreen && s.host && s.host->toggleFullScreen) s.host->toggleFullScreen();
            m.fullScreen = menu.Context().fullScreen;
            m.video = menu.Context().video;
            if (!Save(s, m, a.changes, why)) menu.SetStatus("not saved: " + why);
            break;
        case MenuActionKind::Sound: SetSoundLevel(s, a.volume, a.muted); break;
        case MenuActionKind::Cheats: {
            // Flags are matched to entries by position alone, so lists of different length are not
            // applied at all.
            if (!s.cheats || a.cheatsOn.size() != s.cheats->entries.size()) break;
            for (size_t i = 0; i < a.cheatsOn.size(); ++i) s.cheats->entries[i].on = a.cheatsOn[i];
            if (!SetConsoleCheats(*s.console, CodesInForce(*s.cheats), &why)) {
                menu.SetStatus("not applied: " + why);
                break;
            }
            // Rewinding replays frames, which the codes would change.
            if (s.rewind) s.rewind->Restart(*s.console);
            s.cheats->text = WithCheatsToggled(s.cheats->text, s.cheats->entries);
            // The console has the codes by now: a failed write changes only the status line, and
            // the cheats stay in force for this run.
            if (!WriteFileAtomically(s.cheats->path, s.cheats->text, why))
                menu.SetStatus(menu.Status() + " (not saved: " + why + ")");
            break;
        }
    }
    return false;
}

// The menu function is asked for separately because a controller's menu button can set it with no
// key down.
bool AnyHeld(const Session& s) {
    for (uint8_t k : s.input.keys)
        if (k) return true;
    for (uint8_t b : s.input.pad1)
        if (b) return true;
    return s.functions[static_cast<int>(KeyFunction::Menu)] != 0;
}

}  // namespace

// The steps go from harmless to final. Until UnloadImage, each failure returns with the running
// game still loaded; after it, the only way back is to load the previous image again.
bool OpenGameInSession(Session& s, const std::string& path, std::string& why) {
    Console& console = *s.console;
    std::vector<uint8_t> bytes;
    if (!ReadImageFileBytes(console, path, &bytes, &why)) return false;
    {
        // Checked on a console of its own: a refused image leaves this one as it is.
        const ConsolePtr probe = MakeConsole();
        std::string error;
        if (!LoadImageMemory(*probe, bytes.data(), bytes.size(), &error)) {
            why = error.empty() ? "not a game image" : error;
            return false;
        }
    }
    // An empty answer means no clash, so why doubles as the result of the check.
    if (s.menu && s.menu->exitFileClash) {
        why = s.menu->exitFileClash(path);
        if (!why.empty()) return false;
    }
    // Unloading would take the battery RAM with it, so it is written first, and a failed write
    // stops the change.
    if (!WriteBatteryFile(console)) {
        why = "the running game's battery save failed, so it keeps running";
        return false;
    }
    const std::string previous = s.imagePath;
    UnloadImage(console);
    if (!LoadImageFile(console, path)) {
        why = "it could not be loaded";
        // Checked a moment ago: the file changed in between. Without the old
        // game back there is nothing to run.
        if (!LoadImageFile(console, previous)) {
            Notice(s, "the game could not be loaded again; the run ends");
            RequestQuit();
        }
        return false;
    }
    // Cheat codes belong to the image they were given for.
    SetConsoleCheats(console, {}, nullptr);
    SetPictureLinesKept(console, true);
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    // Made absolute so that the entry in the recent list still works from another directory.
    // lexically_normal tidies the text alone: /g/x/../a.nes becomes /g/a.nes. If no absolute path
    // can be had, the path is kept as given.
    s.imagePath = error ? path : absolute.lexically_normal().string();
    if (s.rewind) s.rewind->Restart(console);
    SetTitle(s);
    if (s.menu && s.menu->storeSettings && !s.settingsPath.empty() &&
        !RecordRecentGame(s.settingsPath, s.imagePath, why))
        std::fprintf(stderr, "brisca: the recent games were not stored: %s\n", why.c_str());
    // RecordRecentGame may have filled why, but a list that could not be stored does not make the
    // opening a failure.
    why.clear();
    Notice(s, "opened " + s.imagePath, "opened " + FileName(s.imagePath));
    if (!ConsoleBoardSupported(console))
        NoticeShownOnly(s, "mapper " + std::to_string(ConsoleMapper(console)) + " is not supported");
    return true;
}

// Presses are worked out first, even with the menu closed, so that the previous values stay
// current. Then one of three branches runs: menu closed, menu waiting for a key to bind, or menu
// being moved through.
MenuPassOutcome RunMenuPass(Session& s) {
    MenuPassOutcome out;
    MenuRunRecord* record = s.menu;
    if (!record) return out;
    MenuRunRecord& m = *record;
    Menu& menu = m.menu;
    std::string dropped;
    if (s.host && s.host->takeDroppedFile && s.host->takeDroppedFile(dropped) && OpenFromMenu(s, dropped) &&
        menu.IsOpen())
        CloseMenu(m);
    // The mouse on the menu, taken every pass so that nothing waits for the next opening.
    int clicked = -1, wheel = 0;
    if (s.host && s.host->takeMenuPointer) s.host->takeMenuPointer(&clicked, &wheel);
    // Only the window's close and the frame limit end the run from here: Escape is the menu's.
    const bool ending = QuitRequested() || (s.quitPass > 0 && s.pass >= s.quitPass);
    const bool menuKey = s.functions[static_cast<int>(KeyFunction::Menu)] != 0;
    // True only in the first pass of a press. Without this, a held menu key would open and close
    // the menu in turn, pass after pass.
    const bool menuPressed = menuKey && !m.previousMenuKey;
    m.previousMenuKey = menuKey;
    uint8_t pad[8];
    bool padPressed[8];
    for (int b = 0; b < 8; ++b) {
        pad[b] = s.input.pad1[b];
        padPressed[b] = pad[b] && !m.previousPad[b];
        m.previousPad[b] = pad[b];
    }
    const HostPadMask padButtons = s.host && s.host->padButtonsHeld ? s.host->padButtonsHeld() : 0;
    // Keeps the bits that are set now and were not before: 0110 held after 0010 gives 0100.
    const HostPadMask padButtonsPressed = padButtons & ~m.previousPadButtons;
    m.previousPadButtons = padButtons;
    if (!menu.IsOpen()) {
        // Only the flag is followed here, so that the menu opens with the right state; this line
        // does not switch the window.
        if (FunctionWentDown(s, KeyFunction::FullScreen)) m.fullScreen = !m.fullScreen;
        if (m.waitRelease) {
            // The pass counts as handled while anything is down, which keeps the game still. A run
            // that is ending does not wait.
            if (AnyHeld(s) && !ending) {
                out.handled = true;
                return out;
            }
            m.waitRelease = false;
            Draw(s, menu);
        }
        if (!menuPressed || ending) return out;
        OpenMenu(s, m);
        Draw(s, menu);
        out.handled = true;
        return out;
    }
    out.handled = true;
    out.quit = ending;
    if (ending) return out;
    // Tested before the wait for a key, so a press of the menu key closes the menu and is not
    // taken as a new binding.
    if (menuPressed) {
        CloseMenu(m);
        Draw(s, menu);
        return out;
    }
    if (menu.WaitingForKey()) {
        // The next key (or, for a controller's button, controller button) to
        // go down is the new binding; otherwise a controller's B cancels.
        for (int code = 1; code < 256; ++code)
            if (KeyWentDown(s, static_cast<uint8_t>(code))) {
                out.quit = Carry(s, m, menu.KeyPressed(static_cast<uint8_t>(code)));
                Draw(s, menu);
                return out;
            }
        for (int b = 0; b < HostPadButtonCount; ++b)
            if (padButtonsPressed & PadMask(b)) {
                const MenuAction bound = menu.PadButtonPressed(b);
                // None means the menu had no use for this button, so the search goes on, and B can
                // still cancel below.
                if (bound.kind != MenuActionKind::None) {
                    Carry(s, m, bound);
                    Draw(s, menu);
                    return out;
                }
            }
        if (padPressed[PadB]) menu.Press(MenuKey::Back);
        Draw(s, menu);
        return out;
    }
    // A keyboard key bound to a pad button may press both: one press a pass.
    struct Way {
        MenuKey key;
        // A second of 0 means there is no other key.
        uint8_t code, second;
        int button;
    };
    const Way ways[] = {{MenuKey::Up, ScanCode::Up, 0, PadUp},          {MenuKey::Down, ScanCode::Down, 0, PadDown},
                        {MenuKey::Left, ScanCode::Left, 0, PadLeft},    {MenuKey::Right, ScanCode::Right, 0, PadRight},
                        {MenuKey::Confirm, ScanCode::Return, 0, PadA},
                        {MenuKey::Back, ScanCode::Escape, ScanCode::Backspace, PadB}};
    // One press for each step: a wheel of 3 gives three Downs, -2 gives two Ups.
    for (; wheel != 0; wheel += wheel > 0 ? -1 : 1) menu.Press(wheel > 0 ? MenuKey::Down : MenuKey::Up);
    if (clicked >= 0 && Carry(s, m, menu.Click(clicked))) {
        out.quit = true;
        return out;
    }
    for (const Way& w : ways) {
        // A click or an earlier row may have closed the menu; the rows left must not act on a
        // closed one.
        if (!menu.IsOpen()) break;
        const bool pressed = KeyWentDown(s, w.code) || (w.second && KeyWentDown(s, w.second)) || padPressed[w.button];
        if (!pressed) continue;
        if (Carry(s, m, menu.Press(w.key))) {
            out.quit = true;
            return out;
        }
    }
    Draw(s, menu);
    return out;
}
