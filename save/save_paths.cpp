#include "save/save_paths.h"

std::string PathWithExtension(const std::string& imagePath, const std::string& extension) {
    const size_t slash = imagePath.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = imagePath.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart) return imagePath + "." + extension;
    return imagePath.substr(0, dot + 1) + extension;
}
