// The loaded iNES image: its program and pattern blocks cut into pages.
#pragma once

#include <cstdint>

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
};

extern CartridgeImageRecord CartridgeImage;
extern int32_t MapperNumber;

// Loads ImagePaths.imagePath; false after the failure has been shown.
bool LoadCartridge();
// Frees the program and pattern blocks; harmless when already empty.
void ReleaseCartridgeMemory();
