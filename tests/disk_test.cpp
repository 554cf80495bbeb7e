// The disk-system adapter: loading the BIOS and the sides, the timer
// registers, the data port, the adapter's RAM, the 20-line timer and its
// trace lines. The BIOS is the stand-in of tests/carts/disk_bios.s.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cartridge/image_paths.h"
#include "cartridge/message.h"
#include "cpu/cpu.h"
#include "disk/disk.h"
#include "mappers/board.h"
#include "mappers/boards.h"
#include "save/machine_state.h"
#include "tests/harness.h"
#include "tests/test_console.h"
#include "trace/trace.h"
#include "video/frame.h"
#include "video/ppu.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t BiosHeader = 16;
constexpr size_t BiosProgram = 0x8000;
constexpr size_t BiosPatterns = 0x2000;

// What the stand-in BIOS leaves in RAM.
constexpr uint32_t Count = 0x0300;
constexpr uint32_t SideBytes = 0x0400;
constexpr uint32_t SecondRead = 0x0500;
constexpr uint32_t AtNmi = 0x0600;

std::vector<std::string> Messages;
void Capture(const char*, const char* text) { Messages.push_back(text); }

std::string Trace() { return std::string(tc.TraceLog.buffer.get(), tc.TraceLog.traceLength); }

// A side whose bytes differ from their neighbours and from the other side's.
std::vector<uint8_t> Side(uint8_t seed, size_t size = DiskSideSize) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + (i >> 8) + seed);
    return bytes;
}

class Disk : public testing::Test {
protected:
    Disk() {
        Messages.clear();
        SetTestMessages(Capture);
        bios = test::ReadFile(test::CartPath("disk_bios"));
        sideA = Side(0x11);
        sideB = Side(0x80);
        WriteFiles();
        SetTraceActive(tc, false);
        tc.TraceLog.traceLength = 0;
    }
    ~Disk() override {
        SetTestMessages(nullptr);
        tc.DiskFileDirectory.clear();
        tc.MapperNumber = 0;
        SelectBoard(tc, 0);
        SetTraceActive(tc, false);
        tc.TraceLog.traceLength = 0;
    }
    void WriteFiles() {
        test::WriteFile(dir / DiskBiosName, bios);
        test::WriteFile(dir / DiskSideAName, sideA);
        test::WriteFile(dir / DiskSideBName, sideB);
    }
    // As the program does with --disk-system: the mapper number chosen
    // before the load; the image path plays no part. The machine the test
    // before left behind is cleared first, as a new image clears it: its
    // memory released, then every unit's record.
    bool LoadDisk() {
        ReleaseCartridgeMemory(tc);
        ClearMachine(tc);
        tc.DiskFileDirectory = dir.path().string();
        tc.MapperNumber = MapperId::DiskSystem;
        tc.ImagePaths.imagePath = (dir / "not-there.nes").string();
        if (!LoadCartridge(tc)) return false;
        PowerOnReset(tc);
        Reset(tc);
        return true;
    }
    void Load() { ASSERT_TRUE(LoadDisk()) << (Messages.empty() ? "" : Messages[0]); }
    static uint8_t Ram(uint32_t address) { return tc.LowMemory[address]; }
    // Parks the CPU in a loop in RAM that first sets (SEI) or clears (CLI) I.
    static void ParkInRam(uint8_t flagOpcode) {
        const uint8_t loop[] = {flagOpcode, 0x4C, 0x01, 0x07};  // $0700: SEI/CLI; JMP $0701
        std::memcpy(tc.LowMemory + 0x700, loop, sizeof loop);
        tc.CpuState.pc = 0x700;
        tc.CpuState.p = flagOpcode == 0x78 ? tc.CpuState.p | FlagI : tc.CpuState.p & ~FlagI;
    }
    // Runs lines and returns the line numbers (1-based) after which the read
    // position had moved.
    static std::vector<int> LinesThatAdvance(int lines) {
        std::vector<int> advanced;
        for (int line = 1; line <= lines; ++line) {
            const uint32_t before = tc.DiskState.diskPosition;
            RunDiskLine(tc);
            if (tc.DiskState.diskPosition != before) advanced.push_back(line);
        }
        return advanced;
    }

    test::TempDir dir;
    std::vector<uint8_t> bios, sideA, sideB;
};

TEST_F(Disk, LoadsTheBiosAndBothSidesIntoTheAdapter) {
    ASSERT_EQ(bios.size(), BiosHeader + BiosProgram + BiosPatterns);
    Load();
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(tc.MapperNumber, 20);
    EXPECT_EQ(tc.CurrentBoard, &DiskSystemBoard);
    EXPECT_EQ(tc.CartridgeImage.battery, 0);
    for (uint32_t a = 0x6000; a < 0x8000; ++a) ASSERT_EQ(CpuRead(tc, a), 0) << std::hex << a;
    for (uint32_t a = 0x8000; a < 0x10000; ++a) ASSERT_EQ(CpuRead(tc, a), bios[BiosHeader + a - 0x8000]) << std::hex << a;
    EXPECT_EQ(0, std::memcmp(tc.PpuState.videoMemory, bios.data() + BiosHeader + BiosProgram, BiosPatterns));
    for (int w = 0; w < 8; ++w) EXPECT_EQ(tc.ChrBankTable[w], tc.PpuState.videoMemory + 0x400 * w);
    const uint8_t* names = tc.PpuState.videoMemory + 0x2000;
    EXPECT_EQ(tc.NameTableWindows[0], names);
    EXPECT_EQ(tc.NameTableWindows[1], names + 0x400);
    EXPECT_EQ(tc.NameTableWindows[2], names);
    EXPECT_EQ(tc.NameTableWindows[3], names + 0x400);
    EXPECT_EQ(0, std::memcmp(tc.DiskState.diskSideA, sideA.data(), DiskSideSize));
    EXPECT_EQ(0, std::memcmp(tc.DiskState.diskSideB, sideB.data(), DiskSideSize));
    EXPECT_EQ(tc.DiskState.diskPosition, 0u);
    EXPECT_EQ(tc.DiskState.diskIrqEnabled, 0);
}

TEST_F(Disk, DamagedOrMissingFilesAreRefusedWithTheirMessage) {
    auto shorten = [this](const char* name, size_t size) {
        std::vector<uint8_t> bytes = test::ReadFile(dir / name);
        bytes.resize(size);
        test::WriteFile(dir / name, bytes);
    };
    const struct {
        const char* name;
        std::function<void()> damage;
        const char* message;
    } cases[] = {
        {"no BIOS", [&] { fs::remove(dir / DiskBiosName); }, "Unknown File Format"},
        {"BIOS shorter than its header", [&] { shorten(DiskBiosName, 10); }, "Unknown File Format"},
        {"BIOS without the magic", [&] { test::WriteFile(dir / DiskBiosName, std::vector<uint8_t>(bios.size(), 'N')); },
         "Unknown File Format"},
        {"BIOS program one byte short", [&] { shorten(DiskBiosName, BiosHeader + BiosProgram - 1); },
         "Could not load ROM"},
        {"BIOS patterns one byte short", [&] { shorten(DiskBiosName, BiosHeader + BiosProgram + BiosPatterns - 1); },
         "Could not load VROM"},
        {"no side A", [&] { fs::remove(dir / DiskSideAName); }, "Could not load DKA"},
        {"side A of 65500 bytes", [&] { shorten(DiskSideAName, 65500); }, "Could not load DKA"},
        {"side A a directory", [&] { fs::remove(dir / DiskSideAName); fs::create_directory(dir / DiskSideAName); },
         "Could not load DKA"},
        {"no side B", [&] { fs::remove(dir / DiskSideBName); }, "Could not load DKB"},
        {"side B of 65500 bytes", [&] { shorten(DiskSideBName, 65500); }, "Could not load DKB"},
        // The names are exact: the case of the letters counts.
        {"side B named like side A", [&] { fs::rename(dir / DiskSideBName, dir / "F60.dkb"); }, "Could not load DKB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir / DiskSideAName);
        fs::remove_all(dir / "F60.dkb");
        WriteFiles();
        c.damage();
        Messages.clear();
        EXPECT_FALSE(LoadDisk());
        EXPECT_EQ(Messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(tc.DiskState.sideLoaded);
    }
}

TEST_F(Disk, TheSidesGoWithTheCartridgeMemory) {
    Load();
    ASSERT_NE(sideA[0], 0);
    ASSERT_EQ(BusRead(tc, 0x4031), sideA[0]);
    test::LoadCart("program_probe");  // the next load has no disk
    EXPECT_EQ(BusRead(tc, 0x4031), 0);
}

TEST_F(Disk, LongerSidesAreReadForTheirFirst64K) {
    sideA = Side(0x22, DiskSideSize + 1000);
    WriteFiles();
    Load();
    EXPECT_EQ(0, std::memcmp(tc.DiskState.diskSideA, sideA.data(), DiskSideSize));
}

TEST_F(Disk, TheLaterOfTheTwoTimerEnablesWins) {
    Load();
    const struct {
        std::vector<std::pair<uint32_t, uint8_t>> writes;
        int32_t enabled;
    } cases[] = {
        {{{0x4023, 0x80}}, 0x80},
        {{{0x4023, 0x7F}}, 0},
        {{{0x4025, 0x20}}, 0x20},
        {{{0x4025, 0xDF}}, 0},
        {{{0x4023, 0x80}, {0x4025, 0x00}}, 0},
        {{{0x4025, 0x20}, {0x4023, 0x00}}, 0},
        {{{0x4025, 0x00}, {0x4023, 0xFF}}, 0x80},
        {{{0x4023, 0x80}, {0x4022, 0x00}, {0x4024, 0x00}, {0x4026, 0x00}, {0x5FFF, 0x00}}, 0x80},
    };
    for (const auto& c : cases) {
        tc.DiskState.diskIrqEnabled = 0;
        for (const auto& [address, value] : c.writes) BusWrite(tc, value, address);
        EXPECT_EQ(tc.DiskState.diskIrqEnabled, c.enabled) << std::hex << c.writes.back().first;
    }
    // Register writes leave the shadow bytes alone.
    EXPECT_EQ(tc.LowMemory[0x4023], 0);
    EXPECT_EQ(tc.LowMemory[0x5FFF], 0);
}

TEST_F(Disk, AllOf6000ToFfffIsWritableRam) {
    Load();
    for (uint32_t address : {0x6000u, 0x7FFFu, 0x8000u, 0xA123u, 0xC000u, 0xE123u, 0xFFFFu}) {
        const uint8_t value = static_cast<uint8_t>(CpuRead(tc, address) ^ 0x5A);
        CpuWrite(tc, address, value);
        EXPECT_EQ(CpuRead(tc, address), value) << std::hex << address;
    }
    EXPECT_EQ(tc.LowMemory[0x6000], 0);  // the adapter's RAM, not the default one
}

TEST_F(Disk, TheDataPortReadsSideAAtThePositionWithoutMovingIt) {
    Load();
    const struct {
        uint32_t position;
        uint8_t value;
    } cases[] = {
        {0, sideA[0]}, {1, sideA[1]}, {0x1234, sideA[0x1234]}, {0xFFFF, sideA[0xFFFF]},
        {0x10000, 0},  {0xFFFFFFFF, 0},  // past the end of the side
    };
    for (const auto& c : cases) {
        tc.DiskState.diskPosition = c.position;
        EXPECT_EQ(BusRead(tc, 0x4031), c.value) << c.position;
        EXPECT_EQ(BusRead(tc, 0x4031), c.value) << c.position;
        EXPECT_EQ(tc.DiskState.diskPosition, c.position);
    }
    EXPECT_EQ(BusRead(tc, 0x4030), 0);
    EXPECT_EQ(BusRead(tc, 0x4032), 0);
    EXPECT_EQ(BusRead(tc, 0x4033), 0x80);
}

TEST_F(Disk, TheTimerFiresEvery20LinesAndEachTakenInterruptAdvancesOnce) {
    Load();
    ASSERT_TRUE(test::RunUntilIdle());  // the BIOS turns the timer on and clears I
    ASSERT_EQ(tc.DiskState.diskIrqEnabled, 0x80);
    EXPECT_EQ(LinesThatAdvance(100), (std::vector<int>{20, 40, 60, 80, 100}));
    // The handler ran once per interrupt and read each byte before the advance,
    // twice in its line with the same result.
    EXPECT_EQ(Ram(Count), 5);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(Ram(SideBytes + n), sideA[n]) << n;
        EXPECT_EQ(Ram(SecondRead + n), sideA[n]) << n;
        EXPECT_EQ(CpuRead(tc, 0x6000 + n), sideA[n]) << n;
    }
}

TEST_F(Disk, TurnsWhileIIsSetAreMissedNotQueued) {
    Load();
    BusWrite(tc, 0x80, 0x4023);
    ParkInRam(0x78);  // SEI
    EXPECT_TRUE(LinesThatAdvance(60).empty());
    EXPECT_EQ(tc.CpuState.pendingIrq, 0u);
    EXPECT_EQ(tc.DiskState.diskLineCount, 60);
    ParkInRam(0x58);  // CLI: the next turn, at line 80, is taken
    EXPECT_EQ(LinesThatAdvance(20), (std::vector<int>{20}));

    BusWrite(tc, 0x00, 0x4023);  // timer off: no turn at all
    EXPECT_TRUE(LinesThatAdvance(60).empty());
    EXPECT_EQ(tc.DiskState.diskPosition, 1u);
}

TEST_F(Disk, TheRhythmRunsOnAcrossFrames) {
    Load();
    // 262 lines a frame: the interrupt falls on a different line each frame,
    // 13 or 14 of them per frame.
    for (int frame = 1; frame <= 10; ++frame) {
        RunDiskFrame(tc);
        EXPECT_EQ(tc.DiskState.diskLineCount, 262 * frame);
        EXPECT_EQ(tc.DiskState.diskPosition, static_cast<uint32_t>(262 * frame / 20)) << "frame " << frame;
    }
    // The BIOS's NMI (on from frame 2) saw the interrupts of the frames before.
    for (int f = 1; f <= 9; ++f) EXPECT_EQ(Ram(AtNmi + f), 262 * f / 20) << "NMI " << f;
    for (int n = 0; n < 131; ++n) ASSERT_EQ(Ram(SideBytes + n), sideA[n]) << n;
}

TEST_F(Disk, TheLineCountWrapsWithoutBreakingTheRhythm) {
    Load();
    ASSERT_TRUE(test::RunUntilIdle());
    // Far into a run: the count wraps to 0 at a multiple of 20.
    tc.DiskState.diskLineCount = 1'999'999'990;
    EXPECT_EQ(LinesThatAdvance(50), (std::vector<int>{10, 30, 50}));
    tc.DiskState.diskLineCount = INT32_MAX;
    EXPECT_EQ(LinesThatAdvance(20), (std::vector<int>{1}));
}

TEST_F(Disk, FrameRunnerPlacesNmiAndVblankFlag) {
    Load();
    RunDiskFrame(tc);  // the BIOS turns NMI on in this frame
    EXPECT_EQ(Ram(0x0302), 0);
    EXPECT_TRUE(tc.PpuState.status & StatusVblank);  // up from the end of line 231
    EXPECT_EQ(tc.PpuState.scanline, 240);
    RunDiskFrame(tc);
    EXPECT_EQ(Ram(0x0302), 1);  // one NMI, at the start of the frame
}

TEST_F(Disk, TraceLinesOfWritesAndInterrupts) {
    Load();
    ASSERT_TRUE(test::RunUntilIdle());
    SetTraceActive(tc, true);
    BusWrite(tc, 0x80, 0x4023);
    EXPECT_EQ(Trace(), "\n80 to 4023\n");

    tc.DiskState.diskLineCount = 19;
    tc.TraceLog.traceLength = 0;
    RunDiskLine(tc);
    const std::string trace = Trace();
    const char byte[3] = {"0123456789ABCDEF"[sideA[0] >> 4], "0123456789ABCDEF"[sideA[0] & 15], 0};
    const size_t irq = trace.find("\nirq\n");
    const size_t from = trace.find("\nfrom 4031\n");
    const size_t store = trace.find("\n" + std::string(byte) + " to 6000\n");
    ASSERT_NE(irq, std::string::npos) << trace;
    EXPECT_EQ(irq, 0u);  // before the line's first instruction
    ASSERT_NE(from, std::string::npos) << trace;
    ASSERT_NE(store, std::string::npos) << trace;
    EXPECT_LT(from, store);

    // A missed turn leaves no line.
    ParkInRam(0x78);
    tc.DiskState.diskLineCount = 39;
    tc.TraceLog.traceLength = 0;
    RunDiskLine(tc);
    EXPECT_EQ(Trace().find("irq"), std::string::npos);

    // With tracing off the interrupt leaves no line; the handler's $4031
    // read then switches tracing on.
    ParkInRam(0x58);
    SetTraceActive(tc, false);
    tc.TraceLog.traceLength = 0;
    BusWrite(tc, 0x80, 0x4023);
    EXPECT_EQ(tc.TraceLog.traceLength, 0u);
    tc.DiskState.diskLineCount = 59;
    RunDiskLine(tc);
    EXPECT_EQ(Trace().find("irq"), std::string::npos);
    EXPECT_EQ(Trace().rfind("\nfrom 4031\n", 0), 0u) << Trace();
}

TEST(DiskImage, AMapper20ImageRunsWithTheAdapterAndHasNoSide) {
    ASSERT_TRUE(test::LoadImageBytes(test::MakeImage({2, 1, 20})));
    EXPECT_TRUE(MapperSupported(20));
    EXPECT_EQ(tc.CurrentBoard, &DiskSystemBoard);
    EXPECT_EQ(FrameRunnerFor(20), RunDiskFrame);
    EXPECT_FALSE(tc.DiskState.sideLoaded);
    for (uint32_t position : {0u, 5u, 0x10000u}) {
        tc.DiskState.diskPosition = position;
        EXPECT_EQ(BusRead(tc, 0x4031), 0);
    }
    EXPECT_EQ(BusRead(tc, 0x4033), 0x80);
    for (uint32_t address : {0x6000u, 0x8000u, 0xFFFFu}) {
        CpuWrite(tc, address, 0xA7);
        EXPECT_EQ(CpuRead(tc, address), 0xA7) << std::hex << address;
    }
    EXPECT_EQ(tc.LowMemory[0x6000], 0xA7);  // the $6000 window is the default RAM here
    SetTraceActive(tc, false);
    tc.MapperNumber = 0;
    SelectBoard(tc, 0);
}

TEST(DiskImage, TheStandInBiosRunsAsAnInesImage) {
    test::LoadCart("disk_bios");
    ASSERT_EQ(tc.CurrentBoard, &DiskSystemBoard);
    for (int frame = 0; frame < 3; ++frame) RunDiskFrame(tc);
    EXPECT_EQ(test::Result(0), 3 * 262 / 20);  // the timer ran
    EXPECT_EQ(tc.LowMemory[0x0400], 0);           // and there was no data to read
    SetTraceActive(tc, false);
    tc.TraceLog.traceLength = 0;
    tc.MapperNumber = 0;
    SelectBoard(tc, 0);
}

}  // namespace
