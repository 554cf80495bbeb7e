#include "save/save_file.h"
#include "console/machine.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void Report(const std::string& path, const char* what, int error) {
    std::fprintf(stderr, "brisca: could not %s %s (%s)\n", what, path.c_str(), std::strerror(error));
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The permissions a plain create would give: the old file's, or 0666 less
// the umask for a new one (a temporary file starts at 0600).
mode_t NewFileMode(const std::string& path) {
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 0777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes the rename itself durable. A file system that cannot sync a
// directory (EINVAL) has nothing more to make durable.
int SyncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int error = ::fsync(fd) == 0 || errno == EINVAL ? 0 : errno;
    ::close(fd);
    return error;
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a chain of symbolic links ends at (which need not exist yet);
// `path` itself when it is no link. Empty, with errno set, on a loop.
std::string FollowLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return path;
        target.resize(static_cast<size_t>(n));
        if (target.empty() || target[0] != '/') {
            const size_t slash = path.find_last_of('/');
            if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
        }
        path = target;
    }
    errno = ELOOP;
    return {};
}

// Temporary files are named "<name>.<pid>.tmpXXXXXX", the name cut so that
// the whole stays within the file-name limit; the pid tells whether the
// process that made one still runs.
constexpr size_t NameLimit = 255;

std::string TemporaryPrefix(const std::string& name, pid_t pid) {
    const std::string suffix = "." + std::to_string(pid) + ".tmp";
    const size_t room = NameLimit - suffix.size() - 6;
    return (name.size() > room ? name.substr(0, room) : name) + suffix;
}

// Removes the temporary files of `name` left by runs that were killed during
// a save: those of our pattern whose process no longer exists.
void RemoveStaleTemporaries(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* entry = ::readdir(d)) {
        // "<cut name>.<pid>.tmp" and six characters from mkostemp.
        const std::string file = entry->d_name;
        if (file.size() < 4 + 6 + 2 || file.compare(file.size() - 10, 4, ".tmp") != 0) continue;
        size_t at = file.size() - 10;
        pid_t pid = 0;
        int digits = 0;
        for (long place = 1; at > 0 && file[at - 1] >= '0' && file[at - 1] <= '9' && digits < 9;
             --at, ++digits, place *= 10)
            pid += static_cast<pid_t>((file[at - 1] - '0') * place);
        if (digits == 0 || pid <= 0 || file.size() - 6 != TemporaryPrefix(name, pid).size() ||
            file.compare(0, file.size() - 6, TemporaryPrefix(name, pid)) != 0)
            continue;
        if (pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        ::unlinkat(::dirfd(d), file.c_str(), 0);
    }
    ::closedir(d);
}

}  // namespace

bool ReplaceFile(Console& c, const std::string& path, std::initializer_list<ByteRange> ranges, const InputRole* own) {
    if (path.empty()) {
        Report(path, "write", ENOENT);
        return false;
    }
    const std::string target = FollowLinks(path);
    if (target.empty()) {
        Report(path, "write", errno);
        return false;
    }
    if (WriteHitsRunInput(c, target, own)) return false;
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        std::fprintf(stderr, "brisca: could not write %s (%s)\n", path.c_str(),
                     S_ISDIR(old.st_mode) ? std::strerror(EISDIR) : "not a regular file");
        return false;
    }
    // A rename needs no permission on the file itself: a file its owner made
    // read-only is kept, whoever runs the program.
    if (exists && ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)) {
        std::fprintf(stderr, "brisca: could not write %s (it is write-protected); it is kept as it is\n", path.c_str());
        return false;
    }
    const std::string dir = DirectoryOf(target);
    const std::string name = NameOf(target);
    RemoveStaleTemporaries(dir, name);
    const size_t slash = target.find_last_of('/');
    std::string temp = (slash == std::string::npos ? "" : target.substr(0, slash + 1)) +
                       TemporaryPrefix(name, ::getpid()) + "XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        Report(path, "write", errno);
        return false;
    }
    bool ok = ::fchmod(fd, NewFileMode(target)) == 0;
    for (const ByteRange& r : ranges)
        if (ok && r.size > 0) ok = WriteAll(fd, r.data, r.size);
    if (ok) ok = ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Report(path, "write", error);
        return false;
    }
    // The new file is in place but may not survive a power cut: a failed save.
    if (const int syncError = SyncDirectory(dir); syncError != 0) {
        Report(path, "write", syncError);
        return false;
    }
    return true;
}

ReadOutcome ReadFileStart(const std::string& path, uint8_t* into, size_t capacity, size_t* count) {
    *count = 0;
    // Non-blocking, so that a FIFO is refused rather than waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return ReadOutcome::Missing;
        Report(path, "read", errno);
        return ReadOutcome::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        Report(path, "read", error);
        return ReadOutcome::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        std::fprintf(stderr, "brisca: could not read %s (%s)\n", path.c_str(),
                     S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
        return ReadOutcome::Failed;
    }
    while (*count < capacity) {
        const ssize_t n = ::read(fd, into + *count, capacity - *count);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            Report(path, "read", error);
            return ReadOutcome::Failed;
        }
        if (n == 0) break;
        *count += static_cast<size_t>(n);
    }
    ::close(fd);
    return ReadOutcome::Read;
}
