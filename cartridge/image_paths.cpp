#include "cartridge/image_paths.h"

