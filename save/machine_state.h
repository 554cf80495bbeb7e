// Whole-machine states in memory, for a frontend's save states, rewind and
// run-ahead: everything a snapshot file holds plus everything a snapshot
// load keeps (CPU cycle counters and pending interrupt, the picture unit's
// toggles, read buffer and split line, every board register and counter,
// all sound state down to the mixer's voices and ramps, the controller read
// index, the frame runners' carries and the disk adapter's counters), so
// that a restored machine runs on exactly as the saved one did.
//
// A state is tagged and checked: magic, layout version, the image it was
// made from (its sizes, board and the caller's tag) and a checksum. It is
// taken and restored between frames only.
#pragma once

#include <cstddef>
#include <cstdint>

struct Console;

constexpr uint32_t MachineStateVersion = 3;

// The bytes a state of the loaded machine takes; 0 when none is loaded. The
// size is the same for every state of one loaded image.
size_t MachineStateSize(Console& c);

// Writes the state into `out` (`size` at least MachineStateSize()). The tag
// names the image to the caller (a checksum of its file, say); a state only
// loads under the same tag. False when nothing is loaded or the room is
// short; `out` holds nothing useful then.
bool SaveMachineState(Console& c, uint8_t* out, size_t size, uint32_t imageTag);

// Restores a state made by SaveMachineState for this image. A damaged,
// foreign, other-version or other-image state, or one holding values the
// machine can never reach, is refused and changes nothing; `why` (when not
// null) then names the reason in a few words.
bool LoadMachineState(Console& c, const uint8_t* data, size_t size, uint32_t imageTag, const char** why = nullptr);

// The checksum states carry (CRC-32, the common polynomial); `crc` carries
// on from the bytes before. Carry-less multiplication where the processor has
// it, else table slices.
uint32_t MachineStateCrc(const uint8_t* data, size_t size, uint32_t crc = 0);
// The same through the table slices alone.
uint32_t MachineStateCrcPlain(const uint8_t* data, size_t size, uint32_t crc = 0);

// Puts every unit of the console back to a fresh console's values, so that
// the next image loads into a clean machine. Only with the cartridge memory
// released and the sound stopped.
void ClearMachine(Console& c);
