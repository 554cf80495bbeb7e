/*
 * Defines the shared record of paths that snapshots and screenshots use.
 */
#include "shell/image_paths.h"

ImagePathsRecord ImagePaths;
