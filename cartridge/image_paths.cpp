/*
 * Holds the one shared set of paths, empty strings until filled in.
 */
#include "cartridge/image_paths.h"

ImagePathsRecord ImagePaths;
