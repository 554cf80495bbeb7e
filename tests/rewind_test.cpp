// Rewind: the differences between keyframes, exact steps back through
// recorded frames (resets among them), replays that end where the first run
// did, and the limits of time and memory.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "console/console.h"
#include "shell/rewind.h"
#include "tests/harness.h"

namespace {

std::vector<uint8_t> StateOf(Console& c) {
    std::vector<uint8_t> s(ConsoleStateSize(c));
    EXPECT_TRUE(SaveConsoleState(c, s.data(), s.size(), 1));
    return s;
}

TEST(RewindDifference, RoundTripsAndRefusesDamage) {
    std::mt19937 random(7);
    for (const size_t size : {size_t{0}, size_t{5}, size_t{8}, size_t{1003}, size_t{4096}}) {
        std::vector<uint8_t> a(size), b(size);
        for (auto& x : a) x = static_cast<uint8_t>(random());
        // Changes alone, in runs, every other word, and in the tail.
        b = a;
        for (size_t i = 0; i < size; i += 97) b[i] ^= 0x5A;
        for (size_t i = 16; i < size && i < 200; ++i) b[i] = 0;
        for (size_t i = 400; i + 8 < size && i < 600; i += 16) b[i] ^= 1;
        if (size) b[size - 1] ^= 0x80;
        std::vector<uint8_t> d;
        RewindBuffer::EncodeDifference(b.data(), a.data(), size, d);
        std::vector<uint8_t> back = b;
        ASSERT_TRUE(RewindBuffer::ApplyDifference(d, back.data(), size)) << size;
        EXPECT_EQ(back, a) << size;
        // Equal states cost a few bytes.
        RewindBuffer::EncodeDifference(a.data(), a.data(), size, d);
        EXPECT_LE(d.size(), 4u + size % 8);
    }
    std::vector<uint8_t> a(64, 1), b(64, 2), d;
    RewindBuffer::EncodeDifference(a.data(), b.data(), 64, d);
    std::vector<uint8_t> cut(d.begin(), d.end() - 3);
    EXPECT_FALSE(RewindBuffer::ApplyDifference(cut, a.data(), 64));
    EXPECT_FALSE(RewindBuffer::ApplyDifference({0xFF, 0xFF, 0xFF, 0x7F}, a.data(), 64));
}

class Rewind : public testing::Test {
protected:
    ConsolePtr console = MakeConsole();
    Console& c = *console;
    std::vector<ConsoleInput> inputs;
    std::vector<bool> resets;

    void SetUp() override {
        const std::vector<uint8_t> image = test::ReadFile(test::CartPath("program_probe"));
        ASSERT_TRUE(LoadImageMemory(c, image.data(), image.size()));
        std::mt19937 random(11);
        for (int f = 0; f < 400; ++f) {
            ConsoleInput in{};
            for (int b = 0; b < 8; ++b) in.pad1[b] = (random() & 3) == 0 ? 0x80 : 0;
            inputs.push_back(in);
            resets.push_back(f == 150);
        }
    }
    // Frame f (from 0) as the main loop runs it, recorded.
    void Run(RewindBuffer& r, int f) {
        SetConsoleInput(c, inputs[f]);
        RunConsoleFrame(c);
        if (resets[f]) ResetConsole(c);
        r.Record(c, inputs[f], resets[f]);
    }
};

TEST_F(Rewind, StepsBackExactlyAndReplaysToTheSameState) {
    RewindBuffer r;
    r.Configure(60);
    r.Restart(c);
    std::vector<std::vector<uint8_t>> after;  // after[f]: the state after frame f
    after.push_back(StateOf(c));              // before frame 0
    for (int f = 0; f < 300; ++f) {
        Run(r, f);
        after.push_back(StateOf(c));
    }
    // Back over keyframes, frames between them and the reset in frame 150.
    for (int back = 1; back <= 170; ++back) {
        ASSERT_TRUE(r.StepBack(c)) << back;
        ASSERT_EQ(StateOf(c), after[300 - back]) << "stepped back " << back;
    }
    // Played on with the same inputs: the first run's states again.
    for (int f = 130; f < 300; ++f) {
        Run(r, f);
        ASSERT_EQ(StateOf(c), after[f + 1]) << f;
    }
}

TEST_F(Rewind, TheOldestIsAsFarAsItGoes) {
    RewindBuffer off;
    off.Configure(0);
    off.Restart(c);
    EXPECT_FALSE(off.StepBack(c)) << "off";
    RewindBuffer r;
    r.Configure(60);
    r.Restart(c);
    EXPECT_FALSE(r.StepBack(c)) << "nothing recorded yet";
    const std::vector<uint8_t> start = StateOf(c);
    for (int f = 0; f < 20; ++f) Run(r, f);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(r.StepBack(c));
    EXPECT_EQ(StateOf(c), start);
    EXPECT_FALSE(r.StepBack(c));
    EXPECT_EQ(StateOf(c), start) << "a refused step changes nothing";
}

TEST_F(Rewind, KeepsItsSecondsAndItsBytes) {
    RewindBuffer r;
    r.Configure(2);
    r.Restart(c);
    for (int f = 0; f < 400; ++f) Run(r, f);
    EXPECT_GE(r.FramesKept(), 2 * 60);
    EXPECT_LE(r.FramesKept(), 2 * 61 + RewindBuffer::KeyframeInterval);
    const size_t cap = ConsoleStateSize(c) + 64 * 1024;
    RewindBuffer small;
    small.Configure(60, cap);
    small.Restart(c);
    for (int f = 0; f < 400; ++f) Run(small, f);
    EXPECT_LE(small.BytesKept(), cap);
    EXPECT_GT(small.FramesKept(), 0);
}

}  // namespace
