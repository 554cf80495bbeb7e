/*
 * Chooses where an image's saves live and where they are read from. PlaceSaveFiles records the
 * choice in ImagePaths, pointing batteryPath into the fallback folder when the image's own folder
 * refuses new files. SaveReadPath relies on the inFallback and besidePath left there, so placing
 * has to come first.
 */
#include "save/save_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console/machine.h"
#include "save/machine_state.h"
#include "save/save_paths.h"

namespace {

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string StemOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    // A leading dot belongs to the name: ".game" stays whole, while "a.b.nes" gives "a.b".
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Every missing part of `folder`, made as a plain mkdir -p would.
bool MakeFolders(const std::string& folder) {
    // Starting at 1 passes over the slash of an absolute path, and the turn at size() makes the
    // last part: "/a/b" makes "/a", then "/a/b".
    for (size_t at = 1; at <= folder.size(); ++at) {
        if (at != folder.size() && folder[at] != '/') continue;
        const std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    // mkdir also reports EEXIST for a plain file of that name, so this check has to confirm a
    // directory.
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool NonEmptyFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

}  // namespace

bool DirectoryWritable(const std::string& directory) {
    if (::access(directory.c_str(), W_OK) != 0) return false;
    // access() can say yes where a create still fails (a read-only bind
    // mount seen through a writable one, some network file systems).
    const std::string probe = directory + "/.brisca-probe-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Other errors, such as a full disk or a leftover probe file, do not count as unwritable.
    if (fd < 0) return !(errno == EACCES || errno == EPERM || errno == EROFS);
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

void PlaceSaveFiles(Console& c, const uint8_t* image, size_t size) {
    ImagePathsRecord& paths = c.ImagePaths;
    // Copied before batteryPath can change, as SaveReadPath still needs the old place.
    paths.besidePath = paths.batteryPath;
    paths.inFallback = false;
    if (paths.fallbackFolder.empty() || DirectoryWritable(DirectoryOf(paths.imagePath))) return;
    char crc[16];
    // The checksum keeps images with equal file names apart in the shared folder.
    std::snprintf(crc, sizeof crc, "-%08x", MachineStateCrc(image, size));
    paths.inFallback = true;
    paths.batteryPath = paths.fallbackFolder + "/" + StemOf(paths.imagePath) + crc + ".sav";
    if (!MakeFolders(paths.fallbackFolder))
        std::fprintf(stderr, "brisca: could not make the save folder %s\n", paths.fallbackFolder.c_str());
}

std::string SaveReadPath(const Console& c, const std::string& path) {
    const ImagePathsRecord& paths = c.ImagePaths;
    if (!paths.inFallback || NonEmptyFile(path)) return path;
    const size_t dot = path.find_last_of('.');
    const std::string beside = PathWithExtension(paths.besidePath, dot == std::string::npos ? "sav" : path.substr(dot + 1));
    return NonEmptyFile(beside) ? beside : path;
}
