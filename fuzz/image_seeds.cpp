// The image target's seeds: the test cartridges of this build and images
// made here for every board, each running a program that stores random
// values to the registers.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "fuzz/seeds.h"
#include "mappers/mapper.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A program that stores random values to random register addresses in a
// loop, written into every 8 KB page at the same place with vectors at each
// page's end, so it runs whatever page the $E000 window shows.
void FillPage(uint8_t* page, std::mt19937& rng) {
    auto byte = [&rng] { return static_cast<uint8_t>(rng()); };
    for (int i = 0; i < 0x2000; ++i) page[i] = byte();
    static constexpr uint16_t Targets[][2] = {
        {0x8000, 0x7FFF}, {0x6000, 0x1FFF}, {0x4020, 0x1FE0}, {0x2000, 0x0007}, {0x4000, 0x0017}, {0xE000, 0x0003},
    };
    int at = 0x1000;  // $F000 when the page is behind the $E000 window
    auto emit = [&](uint8_t b) { page[at++] = b; };
    for (int n = 0; n < 96; ++n) {
        const auto& t = Targets[rng() % std::size(Targets)];
        const uint16_t address = static_cast<uint16_t>(t[0] + rng() % (t[1] + 1u));
        if (rng() % 4 == 0) {  // LDA abs: a register read
            static constexpr uint16_t Reads[] = {0x2002, 0x2007, 0x4015, 0x4016, 0x4017,
                                                 0x4800, 0x5000, 0x5204, 0x5800, 0x4033};
            // Rarely the disk data port, which switches the trace on.
            const uint16_t read = rng() % 64 == 0 ? 0x4031 : Reads[rng() % std::size(Reads)];
            emit(0xAD);
            emit(static_cast<uint8_t>(read));
            emit(static_cast<uint8_t>(read >> 8));
        }
        emit(0xA9);  // LDA #imm
        emit(byte());
        emit(0x8D);  // STA abs
        emit(static_cast<uint8_t>(address));
        emit(static_cast<uint8_t>(address >> 8));
    }
    emit(0x58);  // CLI: let the masked IRQs in
    emit(0x4C);  // JMP $F000
    emit(0x00);
    emit(0xF0);
    page[0x1800] = 0x40;  // RTI at $F800 for NMI and IRQ
    const uint8_t vectors[6] = {0x00, 0xF8, 0x00, 0xF0, 0x00, 0xF8};
    std::memcpy(page + 0x1FFA, vectors, sizeof vectors);
}

Bytes MakeSeed(int mapper, int prg16k, int chr8k, uint8_t flags6, std::mt19937& rng) {
    Bytes image = {'N', 'E', 'S', 0x1A, static_cast<uint8_t>(prg16k), static_cast<uint8_t>(chr8k),
                   static_cast<uint8_t>((mapper & 0x0F) << 4 | (flags6 & 0x0F)), static_cast<uint8_t>(mapper & 0xF0),
                   0, 0, 0, 0, 0, 0, 0, 0};
    if (flags6 & 4)
        for (int i = 0; i < 512; ++i) image.push_back(static_cast<uint8_t>(rng()));
    for (int p = 0; p < 2 * prg16k; ++p) {
        const size_t at = image.size();
        image.resize(at + 0x2000);
        FillPage(image.data() + at, rng);
    }
    for (int i = 0; i < 8192 * chr8k; ++i) image.push_back(static_cast<uint8_t>(rng()));
    return image;
}

// The cartridge boards of the emulated set, whether or not their handlers
// are in place yet.
constexpr int BoardNumbers[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 15, 16, 17, 18, 19,
                                21, 22, 23, 24, 25, 26, 32, 33, 34, 65, 66, 67, 68, 69, 70, 72, 73,
                                75, 77, 78, 79, 80, 82, 85, 86, 87, 88, 89, 90, 91, 92, 93};

bool SeedMapper(int mapper) {
    // 20 in a header is an image that says "disk system"; 100 and 255 no board.
    if (mapper == 20 || mapper == 100 || mapper == 255 || MapperSupported(mapper)) return true;
    return std::find(std::begin(BoardNumbers), std::end(BoardNumbers), mapper) != std::end(BoardNumbers);
}

// Seeds made here: every board and a few numbers no board has, with a
// spread of sizes and header flags.
void MadeSeeds(std::vector<Bytes>& seeds) {
    std::mt19937 rng(12345);
    static constexpr int Sizes[][2] = {{1, 0}, {2, 1}, {8, 4}, {16, 2}, {32, 0}};
    static constexpr uint8_t Flags[] = {0x00, 0x01, 0x02, 0x04, 0x08, 0x0B};
    int variant = 0;
    for (int mapper = 0; mapper < 256; ++mapper) {
        if (!SeedMapper(mapper)) continue;
        for (int i = 0; i < 2; ++i, ++variant) {
            const auto& size = Sizes[variant % std::size(Sizes)];
            seeds.push_back(MakeSeed(mapper, size[0], size[1], Flags[variant % std::size(Flags)], rng));
        }
    }
    // The largest images the page tables take.
    seeds.push_back(MakeSeed(1, 127, 64, 0x00, rng));
    seeds.push_back(MakeSeed(4, 64, 32, 0x08, rng));
}

}  // namespace

const fuzz::SeedSet fuzz::TargetSeeds = {".nes", BRISCA_CART_DIR, MadeSeeds};
