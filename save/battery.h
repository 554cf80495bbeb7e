// Battery-backed cartridge RAM kept in a file beside the image.
#pragma once

// Reads the battery file (or the chip-RAM file) into the cartridge's RAM;
// a missing file leaves it zero-filled.
void LoadBatteryRam();
// Writes the cartridge's battery RAM (or chip RAM) back to its file.
void SaveBatteryRam();
