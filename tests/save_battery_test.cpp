// Battery RAM files: which file a board uses, what a file of any length
// loads, and that what is saved at exit comes back at the next load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cpu/cpu.h"
#include "mappers/mapper_state.h"
#include "save/battery.h"
#include "save/save_paths.h"
#include "tests/harness.h"
#include "tests/test_console.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Load() passes these two flags to the image maker, separately or combined. Battery | Trainer
// gives 0x06.
constexpr uint8_t Battery = 0x02;  // header byte 6 bit 1
constexpr uint8_t Trainer = 0x04;  // header byte 6 bit 2

// Never zero, so bytes the file did not fill are told apart.
Bytes Pattern(size_t size, uint8_t seed) {
    // Setting the low bit makes every value odd, so a zero in RAM can only be a byte the file did
    // not reach. With seed 7 the bytes start 7, then 13 + 7 = 20 made 21. A shorter pattern with
    // the same seed is a prefix of a longer one.
    Bytes b(size);
    for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>((i * 13 + seed) | 1);
    return b;
}

Bytes Memory(const uint8_t* at, size_t size) { return Bytes(at, at + size); }

class BatteryRam : public testing::Test {
protected:
    // tc is not a member of the fixture and outlives it, so a path into this test's scratch
    // directory must not stay set for later tests.
    ~BatteryRam() override { tc.ImagePaths.batteryPath.clear(); }

    // The image as game.nes in the scratch directory, loaded as the program
    // loads it: the battery path is known before the loader runs.
    void Load(int mapper, uint8_t flags6) {
        // The image is written anew on each call while the save files beside it stay, so a test
        // can load several times against files it has put there. The battery path is set for
        // boards without a battery too, so only the header flag tells the loader not to use it. A
        // failed ASSERT here returns from Load() alone; the calling test goes on.
        const fs::path image = dir / "game.nes";
        test::ImageSpec shape;
        shape.mapper = mapper;
        shape.flags6 = flags6;
        test::WriteFile(image, test::MakeImage(shape));
        tc.ImagePaths.batteryPath = PathWithExtension(image.string(), "sav");
        ASSERT_TRUE(test::LoadImageFile(image.string()));
    }

    fs::path Sav() const { return dir / "game.sav"; }
    fs::path Nmc() const { return dir / "game.nmc"; }
    test::TempDir dir;
};

TEST_F(BatteryRam, FileOfAnyLengthFillsWhatItHoldsAndNoMore) {
    // The sizes sit around the 8192 bytes of RAM: none, few, one short, exact, and 808 too many.
    for (size_t size : {size_t{0}, size_t{100}, size_t{8191}, size_t{8192}, size_t{9000}}) {
        const Bytes file = Pattern(size, 7);
        test::WriteFile(Sav(), file);
        Load(0, Battery);
        // For 9000 bytes this is 8192. It also keeps file[i] below from reading past a short file.
        const size_t held = std::min<size_t>(size, 0x2000);
        for (size_t i = 0; i < 0x2000; ++i)
            ASSERT_EQ(tc.LowMemory[0x6000 + i], i < held ? file[i] : 0) << "size " << size << " offset " << i;
        // Bytes 8192 and 8193 of the longest file would land here. They are 7 and 21 in this
        // pattern, so a copy without a limit shows up as nonzero.
        EXPECT_EQ(tc.LowMemory[0x8000], 0) << "past $7FFF, size " << size;
        EXPECT_EQ(tc.LowMemory[0x8001], 0) << "past $7FFF, size " << size;
        // Read through the CPU as a game would see it. The empty file has no first byte, hence the
        // choice.
        EXPECT_EQ(CpuRead(tc, 0x6000), size ? file[0] : 0);
    }
}

TEST_F(BatteryRam, Mmc5FileFillsBlockZeroThenBlockOne) {
    for (size_t size : {size_t{100}, size_t{8192}, size_t{10000}, size_t{16384}, size_t{20000}}) {
        const Bytes file = Pattern(size, 3);
        test::WriteFile(Sav(), file);
        Load(5, Battery);
        const size_t held = std::min<size_t>(size, 0x4000);
        for (size_t i = 0; i < 0x4000; ++i) {
            // Offsets run on from one 8 KiB block into the next: 8191 is the last byte of block 0
            // and 8192 the first of block 1. A file of 10000 bytes therefore puts 1808 bytes into
            // block 1.
            const uint8_t got = tc.MapperState.mmc5.prgRam[i / 0x2000][i % 0x2000];
            ASSERT_EQ(got, i < held ? file[i] : 0) << "size " << size << " offset " << i;
        }
        // Each block's array goes on past its 8 KiB, so a block filled too far would show here and
        // not in the comparison above.
        for (int block = 0; block < 2; ++block) {
            EXPECT_EQ(tc.MapperState.mmc5.prgRam[block][0x2000], 0) << "past block " << block << ", size " << size;
            EXPECT_EQ(tc.MapperState.mmc5.prgRam[block][0x2001], 0) << "past block " << block << ", size " << size;
        }
        EXPECT_EQ(tc.LowMemory[0x6000], 0) << "the $6000 RAM of other boards stays clear";
        EXPECT_EQ(CpuRead(tc, 0x6000), file[0]) << "window $6000 shows block 0";
    }
}

TEST_F(BatteryRam, Namco106WithoutBatteryLoadsTheChipRamFile) {
    // If this file were loaded by mistake, $6000 would hold 1. The check at the end of the loop
    // expects 0.
    test::WriteFile(Sav(), Pattern(0x2000, 1));  // not this board's file
    for (size_t size : {size_t{0}, size_t{5}, size_t{128}, size_t{200}}) {
        const Bytes file = Pattern(size, 9);
        test::WriteFile(Nmc(), file);
        Load(19, 0);
        for (size_t i = 0; i < 128; ++i)
            ASSERT_EQ(tc.MapperState.namco.ram[i], i < size ? file[i] : 0) << "size " << size << " offset " << i;
        // The 200-byte file has 72 bytes too many. This field stands for what lies behind the chip
        // RAM, so the check means something only while it follows the array in the struct.
        EXPECT_EQ(tc.MapperState.namco.ramAddress, 0) << "bytes past the chip RAM, size " << size;
        EXPECT_EQ(tc.LowMemory[0x6000], 0);
    }
}

TEST_F(BatteryRam, Namco106WithBatteryUsesTheBatteryFileOnly) {
    test::WriteFile(Sav(), Pattern(0x2000, 1));
    test::WriteFile(Nmc(), Pattern(128, 2));
    // Both files exist, so the battery flag alone decides. The chip RAM must stay zero although a
    // full .nmc file is present.
    Load(19, Battery);
    EXPECT_EQ(Memory(tc.LowMemory + 0x6000, 0x2000), Pattern(0x2000, 1));
    EXPECT_EQ(Memory(tc.MapperState.namco.ram, 128), Bytes(128, 0));
}

TEST_F(BatteryRam, WithoutBatteryNoFileIsReadOrWritten) {
    const Bytes old = Pattern(0x2000, 4);
    test::WriteFile(Sav(), old);
    Load(0, 0);
    EXPECT_EQ(tc.LowMemory[0x6000], 0);
    // The file begins with 5, so a save that ran in spite of the missing flag would change it.
    // With nothing to save, the result is still true.
    tc.LowMemory[0x6000] = 0x77;
    EXPECT_TRUE(SaveBatteryRam(tc));
    EXPECT_EQ(test::ReadFile(Sav()), old);
    EXPECT_FALSE(fs::exists(Nmc()));
}

TEST_F(BatteryRam, BatteryFileOverwritesTheTrainerAsFarAsItReaches) {
    test::WriteFile(Sav(), Pattern(0x2000, 5));
    Load(0, Battery | Trainer);
    // The file covers $6000-$7FFF, so the trainer's first byte at $7000 comes from file offset
    // 0x1000.
    EXPECT_EQ(tc.LowMemory[0x7000], Pattern(0x2000, 5)[0x1000]);
    test::WriteFile(Sav(), Pattern(100, 5));
    Load(0, Battery | Trainer);
    EXPECT_EQ(tc.LowMemory[0x7000], 0xEE) << "a short file leaves the trainer";  // the harness's trainer bytes
    EXPECT_EQ(tc.LowMemory[0x6063], Pattern(100, 5)[99]);
    // $6063 took the last of the 100 bytes, offset 99. Zero just after it also shows that a load
    // clears what the earlier full file left in this RAM.
    EXPECT_EQ(tc.LowMemory[0x6064], 0);
}

// What each kind of board writes at exit, and that it loads back.
TEST_F(BatteryRam, SavedAtExitAndLoadedAgain) {
    // Mapper 5 saves two blocks, hence 16384 bytes. Mapper 19 without a battery is the one row
    // that writes the .nmc file.
    const struct {
        int mapper;
        uint8_t flags6;
        size_t savSize;  // 0: no battery file
        bool nmc;
    } cases[] = {
        {0, Battery, 8192, false}, {0, 0, 0, false},     {4, Battery, 8192, false},
        {5, Battery, 16384, false}, {5, 0, 0, false},     {19, Battery, 8192, false},
        {19, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mapper " + std::to_string(c.mapper) + (c.flags6 ? " with battery" : " without battery"));
        // Files of the row before would otherwise be loaded by this one and counted in the
        // directory check.
        fs::remove(Sav());
        fs::remove(Nmc());
        Load(c.mapper, c.flags6);
        // The game's own stores: CPU $6000-$7FFF, or the chip RAM port.
        const Bytes ram = Pattern(0x2000, static_cast<uint8_t>(c.mapper));
        // All four memories are filled whatever the board, each from its own seed, so that saving
        // the wrong one gives different bytes. For mapper 0 they begin 0x01, 0x41, 0x81 and 0x21.
        std::copy(ram.begin(), ram.end(), tc.LowMemory + 0x6000);
        const Bytes block0 = Pattern(0x2000, 0x40), block1 = Pattern(0x2000, 0x80), chip = Pattern(128, 0x20);
        std::copy(block0.begin(), block0.end(), tc.MapperState.mmc5.prgRam[0]);
        std::copy(block1.begin(), block1.end(), tc.MapperState.mmc5.prgRam[1]);
        std::copy(chip.begin(), chip.end(), tc.MapperState.namco.ram);
        EXPECT_TRUE(SaveBatteryRam(tc));

        ASSERT_EQ(fs::exists(Sav()), c.savSize != 0);
        ASSERT_EQ(fs::exists(Nmc()), c.nmc);
        Bytes expectedSav = c.mapper == 5 ? block0 : ram;
        if (c.mapper == 5) expectedSav.insert(expectedSav.end(), block1.begin(), block1.end());
        if (c.savSize) {
            EXPECT_EQ(fs::file_size(Sav()), c.savSize);
            EXPECT_EQ(test::ReadFile(Sav()), expectedSav);
        }
        if (c.nmc) {
            EXPECT_EQ(test::ReadFile(Nmc()), chip);
        }

        // The second load has to bring the bytes back from the files written above.
        Load(c.mapper, c.flags6);
        if (c.savSize && c.mapper == 5) {
            EXPECT_EQ(Memory(tc.MapperState.mmc5.prgRam[0], 0x2000), block0);
            EXPECT_EQ(Memory(tc.MapperState.mmc5.prgRam[1], 0x2000), block1);
        } else if (c.savSize) {
            EXPECT_EQ(Memory(tc.LowMemory + 0x6000, 0x2000), ram);
        }
        if (c.nmc) {
            EXPECT_EQ(Memory(tc.MapperState.namco.ram, 128), chip);
        }
        // Counts directory entries: one for the image, plus one for each save the row expects.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
                  1 + (c.savSize ? 1 : 0) + (c.nmc ? 1 : 0))
            << "only the image and the saved files";
    }
}

}  // namespace
