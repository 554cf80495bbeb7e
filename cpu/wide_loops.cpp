/*
 * Answers the wide-loop query with a constant 1; no processor probe runs.
 */
#include "cpu/wide_loops.h"


uint32_t DetectMmx() { return 1; }
