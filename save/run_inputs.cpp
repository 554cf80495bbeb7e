/*
 * Keeps one slot per input role in the console's RunInputs, with the device and inode of a file
 * the run reads, and tests output paths against those slots. OpenRunInput fills a slot from a
 * descriptor it has opened and checked, NoteRunInput from a path alone, and ForgetRunInput empties
 * one. WriteHitsRunInput and IsRunInput both rest on MatchingInput and differ in the message. An
 * input must be recorded before a write is tested, since an unrecorded one matches nothing.
 */
#include "save/run_inputs.h"
#include "console/machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {


const char* RoleName(InputRole role) {
    switch (role) {
        case InputRole::Image: return "the image";
        case InputRole::InputScript: return "the input script";
        case InputRole::BatteryFile: return "the battery file";
        case InputRole::ChipRamFile: return "the chip-RAM file";
        case InputRole::SymbolFile: return "the symbol file";
        case InputRole::Palette: return "the palette file";
        case InputRole::Count: break;
    }
    return "an input";
}

}  // namespace

std::FILE* OpenRunInput(Console& c, const std::string& path, InputRole role, uint64_t maxSize, std::string* error,
                        bool* refused) {
    if (refused) *refused = false;
    // Cleared before the open, so a failure further down leaves the role without an input even
    // when an earlier file was recorded there.
    c.RunInputs.inputs[static_cast<int>(role)].known = false;
    // Non-blocking: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    struct stat st {};
    // Asked of the descriptor, not the path: type, size, device and inode then belong to the very
    // file that is read, even if the path is renamed meanwhile.
    if (::fstat(fd, &st) != 0) {
        *error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        // A directory has never been taken for an image: it keeps the
        // unknown-format message.
        if (refused) *refused = !S_ISDIR(st.st_mode) || role != InputRole::Image;
        ::close(fd);
        return nullptr;
    }
    if (static_cast<uint64_t>(st.st_size) > maxSize) {
        *error = "larger than " + std::to_string(maxSize) + " bytes";
        if (refused) *refused = true;
        ::close(fd);
        return nullptr;
    }
    // Reads of a regular file never wait; blocking mode again all the same.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the stream owns the descriptor, and the caller's fclose closes both.
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        *error = std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    RunInput& input = c.RunInputs.inputs[static_cast<int>(role)];
    input.known = true;
    input.device = st.st_dev;
    input.inode = st.st_ino;
    input.path = path;
    return f;
}

namespace {

// The role of the input that `path` is, or -1.
int MatchingInput(Console& c, const std::string& path, const InputRole* own) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -1;  // a new file replaces nothing
    for (int i = 0; i < RunInputRoleCount; ++i) {
        const RunInput& input = c.RunInputs.inputs[i];
        if (!input.known || input.device != st.st_dev || input.inode != st.st_ino) continue;
        // Skips only the slot of `own`, not the file: if the battery path (role 2) is also the
        // image (role 0), a battery write still returns 0 and is stopped.
        if (own && static_cast<int>(*own) == i) continue;
        return i;
    }
    return -1;
}

}  // namespace

bool WriteHitsRunInput(Console& c, const std::string& path, const InputRole* own) {
    const int i = MatchingInput(c, path, own);
    if (i < 0) return false;
    std::fprintf(stderr, "brisca: not writing %s: it is %s %s\n", path.c_str(), RoleName(static_cast<InputRole>(i)),
                 c.RunInputs.inputs[i].path.c_str());
    return true;
}

bool IsRunInput(Console& c, const std::string& path, const InputRole* own) { return MatchingInput(c, path, own) >= 0; }

void NoteRunInput(Console& c, const std::string& path, InputRole role) {
    RunInput& input = c.RunInputs.inputs[static_cast<int>(role)];
    struct stat st {};
    // After a failed stat the slot is still filled in, but MatchingInput tests `known` before it
    // compares device and inode.
    input.known = ::stat(path.c_str(), &st) == 0;
    input.device = st.st_dev;
    input.inode = st.st_ino;
    input.path = path;
}

void ForgetRunInput(Console& c, InputRole role) { c.RunInputs.inputs[static_cast<int>(role)].known = false; }
