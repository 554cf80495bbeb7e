#include "save/save_file.h"

#include <fcntl.h>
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

// Makes the rename itself durable; a directory that cannot be synced still
// holds the complete new file.
void SyncDirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool ReplaceFile(const std::string& path, std::initializer_list<ByteRange> ranges) {
    if (path.empty()) {
        Report(path, "write", ENOENT);
        return false;
    }
    std::string temp = path + ".tmpXXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        Report(path, "write", errno);
        return false;
    }
    bool ok = ::fchmod(fd, NewFileMode(path)) == 0;
    for (const ByteRange& r : ranges)
        if (ok) ok = WriteAll(fd, r.data, r.size);
    if (ok) ok = ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Report(path, "write", error);
        return false;
    }
    SyncDirectoryOf(path);
    return true;
}

ReadOutcome ReadFileStart(const std::string& path, uint8_t* into, size_t capacity, size_t* count) {
    *count = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return ReadOutcome::Missing;
    *count = std::fread(into, 1, capacity, f);
    const bool failed = std::ferror(f) != 0;
    const int error = errno;
    std::fclose(f);
    if (failed) {
        Report(path, "read", error);
        return ReadOutcome::Failed;
    }
    return ReadOutcome::Read;
}
