/*
 * Tries a short list of paths in order and returns the host record from the first module that
 * opens and has the entry point. Each failure adds its path and reason to one text, which becomes
 * the error only when no candidate is left.
 */
#include "host/sdl_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* ModuleName = "brisca-sdl.so";

fs::path ProgramFolder() {
    std::error_code error;
    // The link gives the program's real location whatever the working directory. If it cannot be
    // read, the empty path leads to an empty candidate list.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

// BRISCA_SDL_MODULE names the file itself; otherwise the build tree's
// host/ beside the program, then the installed folder relative to it.
std::vector<fs::path> Candidates() {
    // A named file replaces the list, so a wrong name fails instead of falling back.
    if (const char* named = std::getenv("BRISCA_SDL_MODULE"); named && *named) return {named};
    const fs::path here = ProgramFolder();
    if (here.empty()) return {};
    return {here / "host" / ModuleName, here / BRISCA_SDL_MODULE_FROM_BIN / ModuleName};
}

}  // namespace

const HostRecord* LoadSdlHost(std::string& error) {
    std::string tried;
    for (const fs::path& path : Candidates()) {
        std::error_code missing;
        if (!fs::is_regular_file(path, missing)) {
            tried += (tried.empty() ? "" : ", ") + path.string() + " (missing)";
            continue;
        }
        // RTLD_NOW makes unresolved functions fail here, with a reason to report, rather than at
        // their first call.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = dlerror();
            tried += (tried.empty() ? "" : ", ") + path.string() + " (" + (why ? why : "cannot be opened") + ")";
            continue;
        }
        using Entry = const HostRecord* (*)();
        auto entry = reinterpret_cast<Entry>(dlsym(module, "brisca_sdl_host"));
        if (!entry) {
            tried += (tried.empty() ? "" : ", ") + path.string() + " (not the window module)";
            dlclose(module);
            continue;
        }
        // Kept open for the rest of the run.
        return entry();
    }
    error = "the window and sound need " + std::string(ModuleName) + ", which could not be opened: " +
            (tried.empty() ? std::string("no place to look for it") : tried) +
            "; --headless runs without it";
    return nullptr;
}
