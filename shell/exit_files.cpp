/*
 * Writes the RAM dump through ReplaceFile and checks recorder output paths against the run's
 * inputs.
 */
#include "shell/exit_files.h"

#include "cpu/machine.h"
#include "save/run_inputs.h"
#include "save/save_file.h"

bool WriteRamDump(const std::string& path) {
    return ReplaceFile(path, {{LowMemory, 0x800}, {PrgBankTable[0], 0x2000}});
}

bool OutputPathAllowed(const std::string& path) { return !WriteHitsRunInput(path); }
