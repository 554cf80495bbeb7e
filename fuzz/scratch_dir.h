// The folder a fuzz target's files live in: in memory where the system has
// one (every save syncs its file), removed when the process exits.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzz {

// Never destroyed, so the exit handler that removes it can still name it.
inline const std::filesystem::path& ScratchDir() {
    namespace fs = std::filesystem;
    static const fs::path* dir = [] {
        std::error_code ec;
        const fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string t = (base / "brisca-fuzz-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        return new fs::path(t);
    }();
    static const bool removedAtExit = std::atexit([] {
        std::error_code ec;
        fs::remove_all(*dir, ec);
    }) == 0;
    (void)removedAtExit;
    return *dir;
}

}  // namespace fuzz
