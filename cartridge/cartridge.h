// The loaded iNES image: its program and pattern blocks cut into pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct Console;

struct CartridgeImageRecord {
    int32_t prg16kCount;     // header byte 4: 16 KB program banks
    int32_t prgPageCount;    // 8 KB program pages
    int32_t lastPrgPage;     // prgPageCount - 1
    uint8_t* prgRom;         // program ROM, pages in file order, plus fetch slack
    uint8_t* prgPages[256];  // 8 KB pages; null beyond prgPageCount
    int32_t chrRom8kCount;   // header byte 5: 8 KB pattern banks; 0 means pattern RAM
    int32_t chrPageCount;    // 1 KB pattern pages
    uint8_t* chrBlock;       // pattern ROM followed by the 16 KB video memory
    uint8_t* chrPages[512];  // 1 KB pattern pages; null beyond chrPageCount
    uint8_t verticalMirroring;  // header byte 6 bit 0
    uint8_t battery;            // header byte 6 AND 2
    uint32_t fourScreen;        // header byte 6 AND 8; a one-screen flag here
    int32_t submapper; // NES 2.0 byte 8 high nibble; 0 for iNES 1
};


// Why an image was refused: the message box's text and, for the line on
// stderr, the reason in a few words.
struct ImageRefusal {
    const char* box;
    std::string reason;
};

// Takes an iNES image's bytes as the cartridge and applies the board's
// power-on layout. False when they are no image it can take; `refusal` then
// says why.
bool ParseCartridge(Console& c, const uint8_t* data, size_t size, ImageRefusal* refusal);
// The loaded image's blocks: the program block's pages in order from its
// start (for the disk system its RAM page too), the pattern block (pattern
// ROM, if any, then the video memory) and its pattern ROM part.
size_t PrgBlockBytes(const Console& c);
size_t ChrBlockBytes(const Console& c);
size_t PatternRomBytes(const Console& c);
// Whether a run writes into them: the program block only on a board with
// its own write path, pattern ROM where name tables or pattern RAM share it.
bool PrgBlockWritten(const Console& c);
bool PatternRomWritten(const Console& c);

// Frees the program and pattern blocks; harmless when already empty.
void ReleaseCartridgeMemory(Console& c);
