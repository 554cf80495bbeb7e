// The files a run writes at its end on request: the RAM dump and the
// screenshot, written the way saves are (complete or not at all, never over
// an input of the run).
#pragma once

#include <string>

// RAM, then $6000-$7FFF as the CPU reads it. False when not written (the
// reason is on stderr).
bool WriteRamDump(const std::string& path);
// Whether `path` may be opened for writing by a recorder that writes as it
// goes: false, with one line on stderr, when it is an input of the run.
bool OutputPathAllowed(const std::string& path);
