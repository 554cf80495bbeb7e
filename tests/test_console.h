// The console the tests work on: one for the whole test program, loaded
// afresh by each test as the program loads an image.
#pragma once

#include "console/machine.h"

extern Console& tc;

// A present or a message presenter of the test's own, on a host record of
// the tests' that nothing else of the console is taken from; null: none.
void SetTestPresent(void (*present)(const uint16_t* picture, int pitch));
void SetTestMessages(void (*show)(const char* caption, const char* text));

namespace test {
// Opens the headless backend and makes it the test console's host; DropHost
// takes it away and closes it again.
void UseHeadlessHost();
void DropHost();
}  // namespace test
