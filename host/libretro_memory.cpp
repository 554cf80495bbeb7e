#include "host/libretro_memory.h"

LibretroMemoryMap MakeLibretroMemoryMap(Console& c) {
    LibretroMemoryMap map{};
    auto add = [&map](uint64_t flags, const void* ptr, size_t start, size_t select, size_t disconnect, size_t len) {
        map.descriptors[map.count++] = {flags, const_cast<void*>(ptr), 0, start, select, disconnect, len, nullptr};
    };
    uint8_t* ram = ConsoleRam(c);
    // The 2 KB four times over: the CPU leaves address lines 11 and 12 apart.
    add(RetroMemdescSystemRam, ram, 0x0000, 0xF800, 0, 0x800);
    for (size_t mirror = 0x0800; mirror < 0x2000; mirror += 0x800) add(0, ram, mirror, 0xF800, 0, 0x800);
    MemoryBlockRef battery[2];
    const bool kept = ConsoleSaveRam(c, battery) > 0;
    add(kept ? RetroMemdescSaveRam : 0, ConsoleProgramRamWindow(c), 0x6000, 0xE000, 0, 0x2000);
    size_t romSize = 0;
    const uint8_t* rom = ConsoleProgramRom(c, &romSize);
    // 16 KB shows twice: address line 14 is not connected.
    if (rom && romSize > 0 && romSize <= 0x8000)
        add(RetroMemdescConst, rom, 0x8000, 0x8000, romSize == 0x4000 ? 0x4000 : 0, romSize);
    return map;
}
