// The console the bench program works on: one for the whole process.
#pragma once

#include "console/machine.h"

inline Console& tc = *NewMachine().release();
