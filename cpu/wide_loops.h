// Whether the host processor runs the wide (64-bit word) tile, sprite and
// sample-decoder loops. Every 64-bit processor does, so the plain loops are
// chosen only on request.
#pragma once

#include <cstdint>

// 1 when the wide tile and sprite loops are used.
uint32_t DetectMmx();
