// The chooser is started with an argument vector (no shell), so nothing in a
// path can change what runs.
#include "host/file_dialog.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

extern char** environ;

namespace {

// started stays false when the pipe or the spawn fails, and when the child exits with 127. status
// is the raw word from waitpid, to be read through WIFEXITED and WEXITSTATUS.
struct ChildResult {
    bool started = false;
    int status = -1;
    std::string output;
};

// Runs argv[0], looked up on PATH, and blocks until it exits, gathering its standard output. argv
// needs at least the program name.
ChildResult RunChooser(const std::vector<std::string>& argv) {
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child performs these in the order added: the pipe must become its stdout before both
    // original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end must go before the loop below, or read would never report end of
    // file and would hang once the child exits.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return result;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            result.output.append(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    close(fds[0]);
    // Waiting comes after draining the pipe, since a child blocked on a full pipe would never
    // exit. A signal only restarts the wait.
    while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
    }
    // 127: the program could not be run (spawnp reports this on some systems).
    result.started = !(WIFEXITED(result.status) && WEXITSTATUS(result.status) == 127);
    return result;
}

// The error_code overloads keep a bad path from throwing; the result is empty if even the current
// directory cannot be read.
std::string StartDirectory(const std::string& directory) {
    std::error_code ec;
    if (!directory.empty() && std::filesystem::is_directory(directory, ec)) return directory;
    return std::filesystem::current_path(ec).string();
}

}  // namespace

DialogResult ChooseImageWithDesktopDialog(const std::string& directory) {
    // Both choosers are desktop programs: without a display they cannot show.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) return {DialogOutcome::NoDisplay, {}, {}};
    std::string start = StartDirectory(directory);
    // With the slash, "/home/roms/" opens that folder; without it, zenity would take "roms" as a
    // file name inside "/home".
    if (!start.empty() && start.back() != '/') start += '/';
    const std::vector<std::vector<std::string>> choosers = {
        // Any letter case: images are often named GAME.NES.
        {"zenity", "--file-selection", "--title=File Open", "--filename=" + start,
         "--file-filter=NES Files (.nes; .nez) | *.[Nn][Ee][SsZz]", "--file-filter=All Files | *"},
        {"kdialog", "--title", "File Open", "--getopenfilename", start,
         "*.nes *.NES *.Nes *.nez *.NEZ *.Nez|NES Files (.nes; .nez)\n*|All Files"},
    };
    // Only a chooser that did not start passes the turn to the next, so cancelling zenity does not
    // bring up kdialog.
    for (const auto& argv : choosers) {
        ChildResult child = RunChooser(argv);
        if (!child.started) continue;
        // Both answer 1 for a cancel; anything else is a failure to run.
        if (!WIFEXITED(child.status) || WEXITSTATUS(child.status) > 1) return {DialogOutcome::Failed, {}, argv[0]};
        if (WEXITSTATUS(child.status) != 0) return {DialogOutcome::Cancelled, {}, argv[0]};
        // The chooser ends the path with a newline: "/roms/a.nes\n" becomes "/roms/a.nes".
        while (!child.output.empty() && (child.output.back() == '\n' || child.output.back() == '\r'))
            child.output.pop_back();
        if (child.output.empty()) return {DialogOutcome::Cancelled, {}, argv[0]};
        return {DialogOutcome::Chosen, child.output, argv[0]};
    }
    return {DialogOutcome::Unavailable, {}, {}};
}
