// The frame-granular channel synthesis against a recording stand-in of the
// audio library: which voice calls each sound frame makes, with which
// samples, rates and levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "cpu/cpu.h"
#include "sound/apu.h"
#include "sound/channel_state.h"
#include "sound/sound_output.h"
#include "tests/audio_double.h"
#include "tests/cpu_fixture.h"
#include "tests/test_console.h"

namespace {

using namespace audio_double;

// Picks the values of one operation on one voice, in call order. Tests compare the whole vector,
// so an extra or missing call fails as surely as a wrong value, and an empty result means that no
// such call was made.
std::vector<int32_t> Values(const std::vector<Call>& calls, Op op, int voice) {
    std::vector<int32_t> v;
    for (const Call& c : calls)
        if (c.op == op && c.voice == voice) v.push_back(c.value);
    return v;
}

// Returns the descriptors by address, not by content: a test checks that the very wave held in
// tc.SoundOutput was played. Read the samples behind one through Rec.loaded.
std::vector<const SampleDescriptor*> Played(const std::vector<Call>& calls, int voice) {
    std::vector<const SampleDescriptor*> v;
    for (const Call& c : calls)
        if (c.op == Op::Play && c.voice == voice) v.push_back(c.sample);
    return v;
}

// The default voice of -1 is compared like any other number, not taken as a wildcard. It finds
// calls recorded without a voice, such as Mix, Release and Free; for a voice call the voice must
// be given.
int Count(const std::vector<Call>& calls, Op op, int voice = -1) {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const Call& c) { return c.op == op && c.voice == voice; }));
}

using Ints = std::vector<int32_t>;

// A wave is 64 samples long, so the rate is 64 times the pitch. The division comes first and drops
// its remainder: period $1FE gives 111860 / 510 = 219 and 219 * 64 = 14016, whereas multiplying
// first would give 14037.
int32_t SquareRate(int32_t period) { return (111860 / period) * 64; }

// Runs the sound code on the global tc with the recorder in place of the mixer. Tests write
// registers, run one sound frame and inspect the calls it made; since tc and Rec outlive a test,
// SetUp and TearDown must put back what they share.
class SoundChannels : public testing::Test {
protected:
    void SetUp() override {
        // The recorder is emptied before SoundStart, because the start already opens voices and
        // loads waves into it.
        Rec = Recorder{};
        tc.ApuRegisters = ApuRegistersRecord{};
        // Mapper 0 is a board without the Namco 106 sound, so voices 5 to 8 stay out of the
        // recorded calls.
        tc.MapperNumber = 0;
        // The third address is the interrupt entry: the delta modulation tests expect pc to be
        // $A000 once an IRQ has been taken.
        machine_.Vectors(0x9000, 0x8000, 0xA000);
        // The library has to be chosen before SoundStart, which opens the output and the voices
        // through it.
        tc.AudioLibrary = RecordingLibrary;
        SoundStart(tc);
        // Drops the calls of the start itself. What the recorder loaded stays, so the waves can
        // still be looked up.
        Rec.calls.clear();
    }
    void TearDown() override {
        // The stop has to go through the library that made the voices and samples, so the mixer is
        // put back only afterwards.
        SoundStop(tc);
        tc.AudioLibrary = MixerLibrary;
    }
    // One sound frame after the given register writes; its calls.
    std::vector<Call> Frame(std::initializer_list<std::pair<uint32_t, uint8_t>> writes = {}) {
        // The writes are made in list order, and a register may appear twice. The calls are
        // cleared after them, so the result holds what SoundFrame did and nothing else. It is a
        // copy, which later frames leave unchanged.
        for (auto [address, value] : writes) ApuWrite(tc, value, address);
        Rec.calls.clear();
        SoundFrame(tc);
        return Rec.calls;
    }
    uint8_t Status() const { return tc.ApuRegisters.channelStatus; }
    // A fresh start for the next case of a table.
    void Restart() {
        // The stop must come first, as SetUp replaces the recorder that holds the open voices. The
        // sweep rate table also depends on this to count its frames from the start again.
        TearDown();
        SetUp();
    }
    test::BareMachine machine_;
};

// ---- squares ----

TEST_F(SoundChannels, SquareStartPlaysItsDutyWaveAtThePeriodsRate) {
    // Duty 2, constant volume 15, period $1FE, length index 1 (127 frames).
    // Written a frame ahead, control and period alone start nothing.
    EXPECT_TRUE(Played(Frame({{0x4015, 0x01}, {0x4000, 0x9F}, {0x4002, 0xFE}}), 0).empty());
    // With the other registers written a frame earlier, this write alone triggers the note, so one
    // rate and one level go out. $09 holds length index 1 in its upper five bits and the period's
    // high bits, 1, in the lower three.
    const auto calls = Frame({{0x4003, 0x09}});
    EXPECT_EQ(Played(calls, 0), std::vector<const SampleDescriptor*>{tc.SoundOutput.dutyWaves[2]});
    EXPECT_EQ(Values(calls, Op::Rate, 0), Ints{SquareRate(0x1FE)});
    // Levels run from 0 to 5040 inside the channel and are divided by 90 for the voice: volume 15
    // is 5040, and 5040 / 90 = 56.
    EXPECT_EQ(Values(calls, Op::Level, 0), Ints{56});
    EXPECT_EQ(Status() & 0x01, 0x01);
    // The start frame already counts one off the 127.
    EXPECT_EQ(tc.ChannelState[0].lengthCounter, 126);
    EXPECT_TRUE(tc.ChannelState[0].active);
    EXPECT_EQ(Count(calls, Op::Mix), 1);
    EXPECT_EQ(calls.back().op, Op::Mix) << "mixing comes after every channel call";
}

TEST_F(SoundChannels, SquareTwoUsesItsOwnRegistersBitAndVoice) {
    // $5A is duty 1 with constant volume 10, and $40 is the low byte of period $140.
    Frame({{0x4015, 0x02}, {0x4004, 0x5A}, {0x4006, 0x40}});
    const auto calls = Frame({{0x4007, 0x01}});
    EXPECT_EQ(Played(calls, 1), std::vector<const SampleDescriptor*>{tc.SoundOutput.dutyWaves[1]});
    EXPECT_EQ(Values(calls, Op::Rate, 1), Ints{SquareRate(0x140)});
    // 10 * 5040 / 15 = 3360, and 3360 / 90 is cut to 37.
    EXPECT_EQ(Values(calls, Op::Level, 1), Ints{10 * 5040 / 15 / 90});
    EXPECT_EQ(Status(), 0x02);
    EXPECT_TRUE(Played(calls, 0).empty());
}

TEST_F(SoundChannels, SquareRestartsItsWaveOnlyForANewDutyOrAnIdleVoice) {
    const std::pair<uint32_t, uint8_t> note = {0x4003, 0x08};
    Frame({{0x4015, 0x01}, {0x4000, 0x9F}, {0x4002, 0x80}, note});
    EXPECT_TRUE(Played(Frame({note}), 0).empty()) << "same duty, voice busy";
    // $1F selects duty 0 instead of 2, so the wave is played anew although the voice is still
    // busy.
    EXPECT_EQ(Played(Frame({{0x4000, 0x1F}, note}), 0),
              std::vector<const SampleDescriptor*>{tc.SoundOutput.dutyWaves[0]});
    // The test clears the busy flag by hand to stand for a voice that has stopped. The duty is
    // still 0 from the write before, so idleness is the one reason left to play again.
    Rec.busy[0] = false;
    EXPECT_EQ(Played(Frame({note}), 0).size(), 1u) << "same duty, voice idle";
}

TEST_F(SoundChannels, SquareLengthCounterStopsTheNote) {
    // Length index 0: 5 frames.
    Frame({{0x4015, 0x01}, {0x4000, 0x1F}, {0x4002, 0x80}, {0x4003, 0x00}});
    // The start frame used the first of the five, so the status bit survives frames 2 to 4 and
    // falls in frame 5.
    for (int frame = 2; frame <= 4; ++frame) {
        Frame();
        EXPECT_EQ(Status() & 1, 1) << frame;
    }
    const auto last = Frame();
    EXPECT_EQ(Status() & 1, 0);
    EXPECT_FALSE(tc.ChannelState[0].active);
    EXPECT_EQ(Values(last, Op::Level, 0), Ints{0});
    // An inactive channel no longer follows period writes.
    EXPECT_TRUE(Values(Frame({{0x4002, 0x40}}), Op::Rate, 0).empty());
}

TEST_F(SoundChannels, SquareWithLengthHaltNeverTimesOut) {
    Frame({{0x4015, 0x01}, {0x4000, 0x3F}, {0x4002, 0x80}, {0x4003, 0x18}});  // index 3: 1 frame
    // The status bit and the active flag part here. The counter still runs down to 0 and clears
    // the status bit, but the halt bit, $20 of the control register, keeps the channel active, so
    // later period writes still reach the voice.
    EXPECT_EQ(Status() & 1, 0);
    EXPECT_EQ(tc.ChannelState[0].lengthCounter, 0);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(tc.ChannelState[0].active);
    EXPECT_EQ(Values(Frame({{0x4002, 0x40}}), Op::Rate, 0), Ints{SquareRate(0x40)});
}

TEST_F(SoundChannels, ShortPeriodStartIsSilentButCountsDown) {
    // Period 7, index 2: 10 frames.
    const auto calls = Frame({{0x4015, 0x01}, {0x4000, 0x1F}, {0x4002, 0x07}, {0x4003, 0x10}});
    // A period below 8 is not turned into a pitch: the voice gets rate 0 and ends the frame at
    // level 0. The status bit still follows the length counter, as a program polling $4015
    // expects.
    EXPECT_EQ(Values(calls, Op::Rate, 0), Ints{0});
    EXPECT_EQ(Values(calls, Op::Level, 0).back(), 0);
    EXPECT_FALSE(tc.ChannelState[0].active);
    // Starts at 1 for the start frame. The loop also counts the frame in which the bit falls, so
    // the result is the full length of 10.
    int framesWithStatus = 1;
    while (Status() & 1) {
        Frame();
        ++framesWithStatus;
        // Ends the loop if the status bit never clears.
        ASSERT_LT(framesWithStatus, 20);
    }
    EXPECT_EQ(framesWithStatus, 10);
}

TEST_F(SoundChannels, ShortPeriodWithLengthHaltStaysActiveAndSilentUntilThePeriodChanges) {
    Frame({{0x4015, 0x01}, {0x4000, 0x3F}, {0x4002, 0x05}});
    const auto calls = Frame({{0x4003, 0x00}});
    EXPECT_EQ(Values(calls, Op::Rate, 0), Ints{0});
    // The start first sends the full level, then the period check silences the voice within the
    // same frame.
    EXPECT_EQ(Values(calls, Op::Level, 0), (Ints{56, 0}));
    // The halt bit keeps the channel active without sound, so a playable period is enough to set a
    // rate again, with no new write to $4003.
    EXPECT_TRUE(tc.ChannelState[0].active);
    EXPECT_EQ(Status() & 1, 0);
    EXPECT_EQ(Values(Frame({{0x4002, 0x80}}), Op::Rate, 0), Ints{SquareRate(0x80)});
}

TEST_F(SoundChannels, RegistersWrittenInTheStartFrameAlsoTakeTheirOwnPaths) {
    // The period write and the constant-volume write are seen again after
    // the start: the rate and level go out twice.
    const auto calls = Frame({{0x4015, 0x01}, {0x4000, 0x9F}, {0x4002, 0xFE}, {0x4003, 0x09}});
    // In the first square test the same registers are written a frame ahead, and each value goes
    // out once.
    EXPECT_EQ(Values(calls, Op::Rate, 0), (Ints{SquareRate(0x1FE), SquareRate(0x1FE)}));
    EXPECT_EQ(Values(calls, Op::Level, 0), (Ints{56, 56}));
}

TEST_F(SoundChannels, StartWithTheChannelDisabledSilencesIt) {
    const auto calls = Frame({{0x4015, 0x00}, {0x4000, 0x1F}, {0x4002, 0x80}, {0x4003, 0x08}});
    EXPECT_TRUE(Played(calls, 0).empty());
    // The constant volume 15 written in this frame does not get through either: the single level
    // sent is 0.
    EXPECT_EQ(Values(calls, Op::Level, 0), Ints{0});
    EXPECT_FALSE(tc.ChannelState[0].active);
    EXPECT_EQ(Status() & 1, 0);
}

TEST_F(SoundChannels, DisablingInALaterFrameStopsTheNote) {
    Frame({{0x4015, 0x01}, {0x4000, 0x1F}, {0x4002, 0x80}, {0x4003, 0x08}});
    // The note had most of its 127 frames left; clearing the enable bit ends it at once, without
    // waiting for the length counter.
    const auto calls = Frame({{0x4015, 0x00}});
    EXPECT_EQ(Values(calls, Op::Level, 0), Ints{0});
    EXPECT_EQ(Status() & 1, 0);
    EXPECT_FALSE(tc.ChannelState[0].active);
}

TEST_F(SoundChannels, EnableClearedAndSetWithinOneFrameChangesNothing) {
    Frame({{0x4015, 0x01}, {0x4000, 0x1F}, {0x4002, 0x80}, {0x4003, 0x08}});
    // The sound frame acts on the enable bits as they stand when it runs, so a clear that is
    // undone before then leaves no trace.
    const auto calls = Frame({{0x4015, 0x00}, {0x4015, 0x01}});
    EXPECT_TRUE(Values(calls, Op::Level, 0).empty());
    EXPECT_TRUE(tc.ChannelState[0].active);
    EXPECT_EQ(Status() & 1, 1);
}

TEST_F(SoundChannels, ConstantVolumeWriteInALaterFrameSetsTheLevel) {
    Frame({{0x4015, 0x01}, {0x4000, 0x1F}, {0x4002, 0x80}, {0x4003, 0x08}});
    // 3 * 5040 / 15 = 1008, which the voice receives as 1008 / 90 = 11. The channel keeps the
    // undivided value.
    EXPECT_EQ(Values(Frame({{0x4000, 0x13}}), Op::Level, 0), Ints{3 * 5040 / 15 / 90});
    EXPECT_EQ(tc.ChannelState[0].level, 1008);
}

// ---- envelope ----

TEST_F(SoundChannels, EnvelopeRateZeroDecaysInFourFramesAndEndsTheNote) {
    const auto first = Frame({{0x4015, 0x01}, {0x4000, 0x80}, {0x4002, 0x80}, {0x4003, 0x08}});
    // With rate 0 a step is 5040 / 4 = 1260, so the first frame sends 5040 / 90 = 56 and then 3780
    // / 90 = 42.
    EXPECT_EQ(Values(first, Op::Level, 0), (Ints{56, 42})) << "start at full, first step in the same frame";
    EXPECT_EQ(tc.ChannelState[0].level, 3780);
    Frame();
    EXPECT_EQ(tc.ChannelState[0].level, 2520);
    Frame();
    EXPECT_EQ(tc.ChannelState[0].level, 1260);
    EXPECT_TRUE(tc.ChannelState[0].active);
    const auto fourth = Frame();
    EXPECT_EQ(tc.ChannelState[0].level, 0);
    EXPECT_EQ(Values(fourth, Op::Level, 0), Ints{0});
    // The envelope ends the note here; length index 1 would have let it run for 127 frames.
    EXPECT_FALSE(tc.ChannelState[0].active);
    EXPECT_EQ(Status() & 1, 0);
}

TEST_F(SoundChannels, EnvelopeDecayLengthsByRate) {
    // Frames until the level first reads 0, and whether the note ends there
    // (rates whose step does not divide 5040 overshoot and stay active).
    const struct {
        // The frame counts fit a whole-number step of 5040 / (4 * (rate + 1)). Rate 1 steps by 630
        // and lands on 0 in frame 8. Rate 7 steps by 157, not 157.5: 32 steps reach 5024, the
        // remaining 16 need a 33rd, and that step overshoots.
        uint8_t rate;
        int frames;
        bool ends;
    } cases[] = {{0, 4, true}, {1, 8, true}, {3, 16, true}, {5, 24, true}, {7, 33, false},
                 {10, 45, false}, {11, 48, true}, {15, 65, false}};
    for (const auto& c : cases) {
        Restart();
        // Length index 1 gives 127 frames, longer than the slowest decay of 65, so the length
        // counter cannot end a note before its envelope does.
        Frame({{0x4015, 0x01}, {0x4000, static_cast<uint8_t>(0x80 | c.rate)}, {0x4002, 0x80}, {0x4003, 0x08}});
        // The start frame already takes the first envelope step.
        int frames = 1;
        // The limit of 100 stops a level that never reaches 0; the frame count then fails the
        // comparison.
        while (tc.ChannelState[0].level != 0 && frames < 100) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames) << "rate " << int(c.rate);
        EXPECT_EQ(tc.ChannelState[0].active, !c.ends) << "rate " << int(c.rate);
    }
}

TEST_F(SoundChannels, LoopingEnvelopeRestartsAtFullAfterReachingZero) {
    Frame({{0x4015, 0x01}, {0x4000, 0xA0}, {0x4002, 0x80}, {0x4003, 0x08}});  // loop, rate 0
    Frame();
    Frame();
    const auto zero = Frame();
    EXPECT_EQ(tc.ChannelState[0].level, 0);
    EXPECT_TRUE(tc.ChannelState[0].active);
    // This frame only sets the stored level back to 5040. The next one takes a step before
    // sending, so the voice goes from 0 to 42 and is not given 56 again.
    const auto reload = Frame();
    EXPECT_EQ(tc.ChannelState[0].level, 5040);
    EXPECT_TRUE(Values(reload, Op::Level, 0).empty()) << "the full level reaches the voice one step later";
    EXPECT_EQ(Values(Frame(), Op::Level, 0), Ints{42});
}

// ---- sweep ----

struct SweepCase {
    // The byte for $4001: bit 7 enables the sweep, bits 4 to 6 are its rate, bit 3 negates and the
    // low three bits are the shift. The rate is 0 in each case of the table, so the sweep acts in
    // the start frame too.
    uint8_t sweep;
    int32_t period;
    int32_t swept;  // 0: the channel stops
};

TEST_F(SoundChannels, SweepSteps) {
    const SweepCase cases[] = {
        {0x89, 15, 8},       // negate, shift 1: 15 - 7 = 8 stays
        {0x89, 14, 0},       // 14 - 7 = 7 is below 8
        {0x8A, 0x400, 0x300},  // negate, shift 2
        {0x81, 1023, 1534},  // add, shift 1
        {0x81, 1024, 0},     // add above 1023 stops whatever the shift
        {0x87, 1500, 0},
        {0x87, 512, 516},
    };
    for (const SweepCase& c : cases) {
        Restart();
        // The low byte of the period goes in a frame ahead of the start. Control $3F sets the
        // length halt, so the length counter does not make the channel inactive and confuse the
        // check for a stopped sweep.
        Frame({{0x4015, 0x01}, {0x4001, c.sweep}, {0x4000, 0x3F}, {0x4002, static_cast<uint8_t>(c.period)}});
        // $A8 is length index 21 with the low three bits free for the period's high bits: period
        // 1500 is $5DC, so $AD is written here and $DC before.
        const auto calls = Frame({{0x4003, static_cast<uint8_t>(0xA8 | (c.period >> 8))}});
        // The sweep writes its result back into the registers, and a stopped channel reads as
        // period 0, which is why the table can use 0 for a stop.
        const int32_t registers = tc.ApuRegisters.SQR1FRQ1 + 256 * (tc.ApuRegisters.SQR1FRQ2 & 7);
        EXPECT_EQ(registers, c.swept) << c.period;
        EXPECT_EQ(tc.ApuRegisters.SQR1FRQ2 & 0xF8, 0xA8) << "the length index stays";
        if (c.swept != 0) {
            // The start sets the rate of the written period, then the sweep sets the new one in
            // the same frame: 1023 goes out first, then 1023 + 511 = 1534.
            EXPECT_EQ(Values(calls, Op::Rate, 0), (Ints{SquareRate(c.period), SquareRate(c.swept)})) << c.period;
            EXPECT_TRUE(tc.ChannelState[0].active);
        } else {
            EXPECT_EQ(Values(calls, Op::Level, 0).back(), 0) << c.period;
            EXPECT_FALSE(tc.ChannelState[0].active) << c.period;
        }
    }
}

TEST_F(SoundChannels, SweepActsOnTheFramesOfItsRate) {
    // Frames 2 to 13 after a start in frame 1, by sweep rate.
    const std::vector<int> expected[8] = {
        {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},   // 0: every frame
        {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},   // 1
        {2, 3, 4, 6, 7, 8, 10, 11, 12},             // 2: not frameCount mod 4 = 1
        {2, 4, 6, 8, 10, 12},                       // 3: even
        {2, 3, 4, 5, 6, 8, 9, 10, 11, 12},          // 4: not mod 6 = 1
        {3, 6, 9, 12},                              // 5: mod 3 = 0
        {3, 4, 5, 6, 7, 8, 9, 11, 12, 13},          // 6: not mod 8 = 2
        {4, 8, 12},                                 // 7: mod 4 = 0
    };
    for (int rate = 0; rate < 8; ++rate) {
        // The frame numbers in the table are also values of frameCount, so each rate needs a fresh
        // start.
        Restart();
        // Add with shift 7 on period 64: each step leaves the period as it is
        // but sets the rate again, which marks the frames it acts on.
        ApuWrite(tc, static_cast<uint8_t>(0x80 | rate << 4 | 7), 0x4001);
        // The length halt in $3F keeps the channel active for all 13 frames; length index 0 alone
        // would end it after 5.
        Frame({{0x4015, 0x01}, {0x4000, 0x3F}, {0x4002, 0x40}, {0x4003, 0x00}});
        std::vector<int> acted;
        // Frame 1 is left out because the start sets a rate there whatever the sweep does.
        for (int frame = 2; frame <= 13; ++frame)
            if (!Values(Frame(), Op::Rate, 0).empty()) acted.push_back(frame);
        EXPECT_EQ(acted, expected[rate]) << "rate " << rate;
    }
}

// ---- triangle ----

TEST_F(SoundChannels, TriangleStartPlaysAtHalfThePulseRate) {
    Frame({{0x4015, 0x04}, {0x4008, 0x7F}, {0x400A, 0x00}});
    const auto calls = Frame({{0x400B, 0x09}});
    EXPECT_EQ(Played(calls, 2), std::vector<const SampleDescriptor*>{tc.SoundOutput.triangleWave});
    // Both waves have 64 samples, so half the rate sounds an octave lower: period $100 gives 436 *
    // 64 = 27904, halved to 13952.
    EXPECT_EQ(Values(calls, Op::Rate, 2), Ints{SquareRate(0x100) / 2});
    // The triangle has no volume register and plays at the full level, 5040 / 90.
    EXPECT_EQ(Values(calls, Op::Level, 2), Ints{56});
    EXPECT_EQ(Status(), 0x04);
    EXPECT_TRUE(Played(Frame({{0x400B, 0x09}}), 2).empty()) << "a busy voice keeps its wave";
}

TEST_F(SoundChannels, TriangleLengthIsTheSmallerOfHalfTheLengthAndAQuarterOfTheLinearLoad) {
    const struct {
        uint8_t control;
        uint8_t lengthIndex;
        // Both divisions drop their remainder. Control $10 gives 16 / 4 = 4 against 127 / 2 = 63,
        // so 4 frames; control $7F with index 0 gives 31 against 5 / 2 = 2, so 2 frames. A linear
        // load of 1 gives 0 and ends in the start frame, which counts as 1.
        int frames;
    } cases[] = {{0x10, 1, 4}, {0x7F, 0, 2}, {0x7F, 1, 31}, {0x01, 1, 1}, {0x08, 1, 2}};
    for (const auto& c : cases) {
        Restart();
        Frame({{0x4015, 0x04},
               {0x4008, c.control},
               {0x400A, 0x80},
               {0x400B, static_cast<uint8_t>(c.lengthIndex << 3)}});
        int frames = 1;
        while (Status() & 0x04) {
            Frame();
            ++frames;
            ASSERT_LT(frames, 200);
        }
        EXPECT_EQ(frames, c.frames) << std::hex << int(c.control) << " " << int(c.lengthIndex);
        EXPECT_FALSE(tc.ChannelState[2].active);
    }
}

TEST_F(SoundChannels, TriangleLinearLoadOfZeroSilences) {
    Frame({{0x4015, 0x04}, {0x4008, 0x80}, {0x400A, 0x80}});
    // Bit 7 of $4008 is set, so the channel stays active while the linear load of 0 keeps it
    // silent.
    EXPECT_EQ(Values(Frame({{0x400B, 0x08}}), Op::Level, 2), Ints{0});
    EXPECT_TRUE(tc.ChannelState[2].active);
    Frame({{0x4008, 0xFF}, {0x400B, 0x08}});
    // The same holds for a note that is already sounding: setting the load to 0 silences it
    // without a new start.
    EXPECT_EQ(Values(Frame({{0x4008, 0x80}}), Op::Level, 2), Ints{0});
}

TEST_F(SoundChannels, TriangleShortPeriodOrDisabledDoesNotStart) {
    // The first pair is enabled with a period below 8, the second has a playable period but is
    // disabled. Neither starts the channel, so the second case needs no restart.
    for (auto [enable, period] : {std::pair<uint8_t, uint8_t>{0x04, 7}, {0x00, 0x80}}) {
        const auto calls = Frame({{0x4015, enable}, {0x4008, 0x7F}, {0x400A, period}, {0x400B, 0x08}});
        EXPECT_TRUE(Played(calls, 2).empty());
        EXPECT_EQ(Values(calls, Op::Level, 2), Ints{0});
        EXPECT_EQ(Status() & 0x04, 0);
        EXPECT_FALSE(tc.ChannelState[2].active);
    }
}

// ---- noise ----

TEST_F(SoundChannels, NoisePlaysItsWaveAtTheTableRateAndFollowsRateWrites) {
    Frame({{0x4015, 0x08}, {0x400C, 0x3F}, {0x400E, 0x83}});
    const auto calls = Frame({{0x400F, 0x08}});
    EXPECT_EQ(Played(calls, 3), std::vector<const SampleDescriptor*>{tc.SoundOutput.noiseWave});
    // The low four bits, 3, choose the entry; the table value is then multiplied by 8.
    EXPECT_EQ(Values(calls, Op::Rate, 3), Ints{55930 * 8}) << "bit 7 of the rate register is not used";
    EXPECT_EQ(Values(calls, Op::Level, 3), Ints{56});
    EXPECT_EQ(Values(Frame({{0x400E, 0x0F}}), Op::Rate, 3), Ints{875 * 8});
}

TEST_F(SoundChannels, NoiseEnvelopeAndLength) {
    Frame({{0x4015, 0x08}, {0x400C, 0x01}, {0x400E, 0x00}, {0x400F, 0x00}});  // rate 1, 5 frames
    // Rate 1 steps by 5040 / 8 = 630, and the first step falls in the start frame.
    EXPECT_EQ(tc.ChannelState[3].level, 5040 - 630);
    EXPECT_EQ(Status(), 0x08);
    // Five frames in all. The envelope would need eight to reach 0, so it is the length counter
    // that ends this note.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_EQ(Status() & 0x08, 0);
    EXPECT_FALSE(tc.ChannelState[3].active);
}

// ---- $4011 PCM ----

TEST_F(SoundChannels, SingleStrayPcmWriteIsDropped) {
    Frame({{0x4011, 0x40}});
    EXPECT_EQ(tc.ApuRegisters.pcmCount, 0);
    // Twelve more frames pass the tenth, where collected writes are played, so a write that was
    // kept would show up here.
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(Played(Frame(), 4).empty());
}

TEST_F(SoundChannels, PcmWritesPlayWhenTheFrameCountReachesAMultipleOfTen) {
    std::vector<int8_t> expected;
    for (int frame = 1; frame <= 9; ++frame) {
        for (int i = 0; i < 3; ++i) {
            // From frame 8 on the value has bit 7 set, which the sample must lose: 9 * 16 + 2 =
            // 146 is stored as 18.
            const uint8_t v = static_cast<uint8_t>(frame * 16 + i);
            // Three writes a frame, since a single one in a frame is dropped as stray.
            ApuWrite(tc, v, 0x4011);
            expected.push_back(static_cast<int8_t>(v & 0x7F));
        }
        EXPECT_TRUE(Played(Frame(), 4).empty()) << frame;
    }
    ApuWrite(tc, 0x7F, 0x4011);
    ApuWrite(tc, 0x01, 0x4011);
    expected.push_back(0x7F);
    expected.push_back(0x01);
    const auto calls = Frame();
    ASSERT_EQ(Played(calls, 4).size(), 1u);
    const SampleDescriptor* pcm = Played(calls, 4)[0];
    EXPECT_EQ(pcm, tc.SoundOutput.dmcWave);
    EXPECT_EQ(pcm->format, SampleOneShot);
    EXPECT_EQ(pcm->sampleRate, 22050);
    EXPECT_EQ(Rec.loaded[pcm], expected);
    EXPECT_EQ(Values(calls, Op::Level, 4), Ints{64});
    // Ten frames are a sixth of a second, so the number of writes times 6 is their rate per
    // second: 9 * 3 + 2 = 29 writes give 174. The 22050 in the descriptor does not set the speed
    // here.
    EXPECT_EQ(Values(calls, Op::Rate, 4), Ints{29 * 6});
    EXPECT_EQ(tc.ApuRegisters.pcmCount, 0);

    // The next batch replaces the sample and frees the one before.
    for (int frame = 11; frame <= 20; ++frame) {
        ApuWrite(tc, 0x10, 0x4011);
        ApuWrite(tc, 0x20, 0x4011);
        const auto c = Frame();
        if (frame == 20) {
            EXPECT_EQ(Count(c, Op::Play, 4), 1);
            // Two writes in each of ten frames make 20 samples.
            EXPECT_EQ(Values(c, Op::Rate, 4), Ints{20 * 6});
            // The old descriptor has been freed by now, so pcm is compared as an address and must
            // not be read through.
            EXPECT_EQ(std::count_if(c.begin(), c.end(), [&](const Call& k) { return k.op == Op::Free && k.sample == pcm; }),
                      1);
        }
    }
}

// ---- delta modulation ----

class DeltaModulation : public SoundChannels {
protected:
    // Program bytes at a CPU address of the test machine.
    void Bytes(uint32_t address, const std::vector<uint8_t>& bytes) {
        // Pokes one byte at a time so that the address can wrap from $FFFF to $8000, the same path
        // the sample reader takes.
        for (uint8_t b : bytes) {
            machine_.Poke(address, {b});
            address = address == 0xFFFF ? 0x8000 : address + 1;
        }
    }
    // The reference for the samples a voice should receive: the plain decoder run on the bytes
    // directly, with eight output samples for each input byte.
    std::vector<int8_t> Decoded(const std::vector<uint8_t>& bytes) {
        std::vector<int8_t> out(bytes.size() * 8);
        DecodeDpcmPlain(bytes.data(), static_cast<int>(bytes.size()), out.data());
        return out;
    }
};

TEST_F(DeltaModulation, EnableDecodesTheSampleFromProgramMemory) {
    std::vector<uint8_t> bytes(32);
    // 37 is odd, so the 32 bytes all differ, and a sample read from a shifted address cannot match
    // by chance.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    Bytes(0xC000 + 64 * 3, bytes);
    // $4012 counts in steps of 64 bytes from $C000 and $4013 in steps of 16 bytes, so 3 and 2 mean
    // 32 bytes at $C0C0. They decode to 32 * 8 = 256 samples.
    const auto calls = Frame({{0x4010, 0x4E}, {0x4012, 3}, {0x4013, 2}, {0x4015, 0x10}});
    ASSERT_EQ(Played(calls, 4).size(), 1u);
    const SampleDescriptor* wave = Played(calls, 4)[0];
    EXPECT_EQ(wave->format, SampleLooping) << "DMCCNTL bit 6";
    EXPECT_EQ(wave->length, 256u);
    EXPECT_EQ(Rec.loaded[wave], Decoded(bytes));
    EXPECT_EQ(Values(calls, Op::Rate, 4), Ints{24058});
    EXPECT_EQ(Values(calls, Op::Level, 4), Ints{64});
    EXPECT_TRUE(tc.SoundFrameState.dmcPlaying);
}

TEST_F(DeltaModulation, ASampleRunningPastTheTopOfMemoryContinuesAtTheStartOfProgramMemory) {
    std::vector<uint8_t> bytes(0xFF * 16);
    std::mt19937 rng(7);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    // The start is $C000 + 255 * 64 = $FFC0. The bytes also overwrite the interrupt vectors at the
    // top of memory, so this test must not raise an interrupt; $4010 is 0 for that reason.
    Bytes(0xFFC0, bytes);  // 64 bytes up to $FFFF, the rest from $8000 on
    const auto calls = Frame({{0x4010, 0x00}, {0x4012, 0xFF}, {0x4013, 0xFF}, {0x4015, 0x10}});
    ASSERT_EQ(Played(calls, 4).size(), 1u);
    EXPECT_EQ(Rec.loaded[Played(calls, 4)[0]], Decoded(bytes));
}

TEST_F(DeltaModulation, LengthZeroHaltsTheVoice) {
    // The interrupt flag is set beforehand so that the last check can see it cleared along with
    // the channel bit: $90 covers both.
    tc.ApuRegisters.channelStatus = 0x80;
    const auto calls = Frame({{0x4013, 0}, {0x4015, 0x10}});
    EXPECT_EQ(Count(calls, Op::Halt, 4), 1);
    EXPECT_TRUE(Played(calls, 4).empty());
    EXPECT_EQ(Status() & 0x90, 0);
}

TEST_F(DeltaModulation, OneShotEndRaisesOneInterruptInTheFrameAfterTheVoiceGoesIdle) {
    // A value that is not an interrupt entry, so any change of pc shows that an interrupt was
    // taken.
    tc.CpuState.pc = 0x8123;
    // $8F sets the interrupt enable bit and leaves the loop bit clear. Both matter: a looping
    // sample has no end to report.
    Frame({{0x4010, 0x8F}, {0x4012, 0}, {0x4013, 1}, {0x4015, 0x10}});
    EXPECT_EQ(Played(Frame(), 4).size(), 0u);
    EXPECT_EQ(tc.CpuState.pc, 0x8123u) << "still playing";
    Rec.busy[4] = false;  // the one-shot sample has ended
    Frame();
    EXPECT_EQ(tc.CpuState.pc, 0xA000u) << "IRQ entered";
    EXPECT_EQ(Status() & 0x80, 0x80);
    EXPECT_FALSE(tc.SoundFrameState.dmcPlaying);
    // pc is put back because a second interrupt would also lead to $A000 and could not be told
    // from the first.
    tc.CpuState.pc = 0x8123;
    Frame();
    EXPECT_EQ(tc.CpuState.pc, 0x8123u) << "only once";
    // The interrupt flag lasts for one frame here and is gone after the next.
    EXPECT_EQ(Status() & 0x80, 0);
}

TEST_F(DeltaModulation, NoInterruptWithoutItsEnableBit) {
    tc.CpuState.pc = 0x8123;
    Frame({{0x4010, 0x0F}, {0x4013, 1}, {0x4015, 0x10}});
    Rec.busy[4] = false;
    Frame();
    EXPECT_EQ(tc.CpuState.pc, 0x8123u);
    EXPECT_EQ(Status() & 0x80, 0);
    // The end of the sample is noticed even though no interrupt reports it.
    EXPECT_FALSE(tc.SoundFrameState.dmcPlaying);
}

TEST_F(DeltaModulation, DisablingHaltsAPlayingVoiceAndForgetsTheSample) {
    // $80 enables the interrupt, so its absence below comes from the halt and not from a missing
    // enable bit.
    Frame({{0x4010, 0x80}, {0x4013, 1}, {0x4015, 0x10}});
    const auto calls = Frame({{0x4015, 0x00}});
    EXPECT_EQ(Count(calls, Op::Halt, 4), 1);
    EXPECT_FALSE(tc.SoundFrameState.dmcPlaying);
    tc.CpuState.pc = 0x8123;
    Frame();
    EXPECT_EQ(tc.CpuState.pc, 0x8123u) << "a halted sample raises no interrupt";
}

TEST_F(DeltaModulation, ARestartDecodesTheBytesAsTheyAreNow) {
    // A restart with the bytes of the last sample may reuse its decoding;
    // any other bytes, a longer sample or another address must not.
    std::vector<uint8_t> bytes(32);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    Bytes(0xC000, bytes);
    auto calls = Frame({{0x4010, 0x0F}, {0x4012, 0}, {0x4013, 2}, {0x4015, 0x10}});
    // Looked up before the next frame, which frees this sample. at(0) throws if nothing was
    // played, where an index would read past the end.
    EXPECT_EQ(Rec.loaded[Played(calls, 4).at(0)], Decoded(bytes));
    // Writing $4015 alone restarts the sample; address and length keep their values from the frame
    // before.
    calls = Frame({{0x4015, 0x10}});
    EXPECT_EQ(Rec.loaded[Played(calls, 4).at(0)], Decoded(bytes)) << "the same bytes again";
    bytes[17] ^= 0x5A;
    Bytes(0xC000, bytes);
    calls = Frame({{0x4015, 0x10}});
    EXPECT_EQ(Rec.loaded[Played(calls, 4).at(0)], Decoded(bytes)) << "one byte changed";
    // 48 bytes match the new $4013 value of 3. The first 32 stay the same, so a comparison over
    // the old length alone would wrongly find the sample unchanged.
    bytes.resize(48, 0xC3);
    Bytes(0xC000, bytes);
    calls = Frame({{0x4013, 3}, {0x4015, 0x10}});
    EXPECT_EQ(Rec.loaded[Played(calls, 4).at(0)], Decoded(bytes)) << "longer";
    const std::vector<uint8_t> other(48, 0x0F);
    // $C040 lies beyond the 48 bytes at $C000, so the old sample is still intact in memory. Its
    // length is the same too, which leaves the address to tell the two apart.
    Bytes(0xC000 + 64, other);
    calls = Frame({{0x4012, 1}, {0x4015, 0x10}});
    EXPECT_EQ(Rec.loaded[Played(calls, 4).at(0)], Decoded(other)) << "another address";
}

TEST_F(DeltaModulation, ANewSampleHaltsAndFreesThePreviousOneFirst) {
    Frame({{0x4013, 1}, {0x4015, 0x10}});
    const SampleDescriptor* first = tc.SoundOutput.dmcWave;
    const auto calls = Frame({{0x4015, 0x10}});
    ASSERT_GE(calls.size(), 3u);
    auto free = std::find_if(calls.begin(), calls.end(), [&](const Call& c) { return c.op == Op::Free; });
    ASSERT_NE(free, calls.end());
    EXPECT_EQ(free->sample, first);
    auto halt = std::find_if(calls.begin(), calls.end(), [](const Call& c) { return c.op == Op::Halt; });
    // A voice must stop reading a sample before its memory goes away, so the halt has to precede
    // the free.
    EXPECT_LT(halt - calls.begin(), free - calls.begin());
    EXPECT_NE(tc.SoundOutput.dmcWave, nullptr);
}

// ---- the decoder ----

TEST(DpcmDecoder, StepTableRows) {
    // Each row holds the running sum of a byte's eight steps, lowest bit first: a set bit adds 12,
    // a clear bit subtracts 12. For $01 the level goes up to 12 once and then falls seven times to
    // -72.
    EXPECT_EQ(DpcmStepTable[0x00], (std::array<int8_t, 8>{-12, -24, -36, -48, -60, -72, -84, -96}));
    EXPECT_EQ(DpcmStepTable[0xFF], (std::array<int8_t, 8>{12, 24, 36, 48, 60, 72, 84, 96}));
    EXPECT_EQ(DpcmStepTable[0x55], (std::array<int8_t, 8>{12, 0, 12, 0, 12, 0, 12, 0}));
    EXPECT_EQ(DpcmStepTable[0x01], (std::array<int8_t, 8>{12, 0, -12, -24, -36, -48, -60, -72}));
}

TEST(DpcmDecoder, SaturatesEachOutputOnItsOwn) {
    const uint8_t in[] = {0xFF, 0xFF};
    // The first byte ends at 96. The second adds the same row to that: 108 and 120 fit, while 132
    // to 192 are all cut to 127.
    const std::vector<int8_t> expected = {12, 24, 36, 48, 60, 72, 84, 96, 108, 120, 127, 127, 127, 127, 127, 127};
    std::vector<int8_t> plain(16), lanes(16);
    DecodeDpcmPlain(in, 2, plain.data());
    DecodeDpcmLanes(in, 2, lanes.data());
    EXPECT_EQ(plain, expected);
    EXPECT_EQ(lanes, expected);
}

TEST(DpcmDecoder, BothFormsAgreeOnEveryBytePairAndOnLongSamples) {
    // The level is carried from byte to byte, so pairs also test each row of the table after every
    // other one.
    std::vector<uint8_t> in;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            in.push_back(static_cast<uint8_t>(a));
            in.push_back(static_cast<uint8_t>(b));
        }
    // Runs of all-ones and all-zeros drive the level into both limits.
    in.insert(in.end(), 40, 0xFF);
    // Forty bytes move the level by up to 40 * 96 = 3840, far more than the 255 between the
    // limits.
    in.insert(in.end(), 40, 0x00);
    std::mt19937 rng(1);
    // 4080 bytes is the longest sample $4013 can ask for, 255 * 16.
    for (int i = 0; i < 4080; ++i) in.push_back(static_cast<uint8_t>(rng()));
    std::vector<int8_t> plain(in.size() * 8), lanes(in.size() * 8);
    DecodeDpcmPlain(in.data(), static_cast<int>(in.size()), plain.data());
    DecodeDpcmLanes(in.data(), static_cast<int>(in.size()), lanes.data());
    EXPECT_EQ(plain, lanes);
    // Proves that the input did reach the lower limit, without which the agreement would say
    // nothing about clamping there.
    EXPECT_NE(std::find(plain.begin(), plain.end(), -128), plain.end());
}

TEST_F(DeltaModulation, TheVectorSwitchPicksADecoderWithTheSameResult) {
    std::vector<uint8_t> bytes(16 * 4);
    std::mt19937 rng(3);
    // The low four bits are always set, so the level tends upward and runs into the upper limit,
    // where the clamping matters.
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng() | 0x0F);
    Bytes(0xC000, bytes);
    std::vector<int8_t> results[2];
    for (bool vector : {false, true}) {
        tc.SoundOutput.vectorDecoder = vector;
        const auto calls = Frame({{0x4013, 4}, {0x4015, 0x10}});
        // The samples are copied out at once, as the second round frees the sample of the first.
        results[vector] = Rec.loaded[Played(calls, 4).at(0)];
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], Decoded(bytes));
}

// ---- frame housekeeping ----

TEST_F(SoundChannels, SoundFrameClearsEveryWrittenFlagAndCountsFrames) {
    // A write of 0 marks a register as written just as any other value does.
    for (uint32_t address = 0x4000; address <= 0x400F; ++address) ApuWrite(tc, 0x00, address);
    ApuWrite(tc, 0, 0x4015);
    const int32_t before = tc.SoundFrameState.frameCount;
    Frame();
    EXPECT_EQ(tc.SoundFrameState.frameCount, before + 1);
    for (bool w : tc.ApuRegisters.written) EXPECT_FALSE(w);
}

TEST_F(SoundChannels, Namco106VoicesAreLeftAloneOnOtherBoards) {
    const auto calls = Frame({{0x4015, 0x1F}});
    // Channels 0 to 4 are all enabled above, so calls for their voices may occur, but voices 5 to
    // 8 must not appear at all.
    for (int v = 5; v < 9; ++v)
        for (const Call& c : calls) EXPECT_NE(c.voice, v);
}

// ---- start, stop, reset ----

TEST(SoundOutputLifecycle, StartOpensNineVoicesAndBuildsTheWaves) {
    Rec = Recorder{};
    tc.AudioLibrary = RecordingLibrary;
    SoundStart(tc);
    const auto calls = Rec.calls;
    // One startup, one open, one reserve and nine voices, then at least two calls for each of the
    // six waves. The assertion also guards the indexing below.
    ASSERT_GE(calls.size(), 3u + 9u + 12u);
    EXPECT_EQ(calls[0].op, Op::Startup);
    EXPECT_EQ(calls[1].op, Op::Open);
    EXPECT_EQ(Rec.output.deviceSelector, 0xFFFFu);
    EXPECT_EQ(Rec.output.format, 0);
    EXPECT_EQ(Rec.output.sampleRate, 44100);
    EXPECT_EQ(calls[2].op, Op::Reserve);
    EXPECT_EQ(calls[2].value, 9);
    for (int v = 0; v < 9; ++v) {
        EXPECT_EQ(calls[3 + v].op, Op::NewVoice);
        // Handles have to land in voice order, since the channels find their voices by this index.
        EXPECT_EQ(tc.SoundOutput.voices[v], FirstHandle + v);
    }
    const SampleDescriptor* waves[] = {tc.SoundOutput.dutyWaves[0], tc.SoundOutput.dutyWaves[1], tc.SoundOutput.dutyWaves[2],
                                       tc.SoundOutput.dutyWaves[3], tc.SoundOutput.triangleWave, tc.SoundOutput.noiseWave};
    for (const SampleDescriptor* w : waves) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->format, SampleLooping);
        EXPECT_EQ(w->sampleRate, 44100);
        EXPECT_EQ(w->loopStart, 0u);
        // The loop spans the whole wave, so a note can sound for as long as it needs without being
        // played again.
        EXPECT_EQ(w->loopEnd, w->length);
    }
    EXPECT_EQ(Rec.loaded[tc.SoundOutput.dutyWaves[1]], PulseWaveBytes(1));
    EXPECT_EQ(Rec.loaded[tc.SoundOutput.triangleWave], TriangleWaveBytes());
    EXPECT_EQ(Rec.loaded[tc.SoundOutput.noiseWave], NoiseWaveBytes());
    EXPECT_EQ(tc.SoundOutput.dmcWave, nullptr);
    // Without the fixture this test has to clean up itself: stop through the recorder first, then
    // give the mixer back to the tests that follow.
    SoundStop(tc);
    tc.AudioLibrary = MixerLibrary;
}

TEST_F(SoundChannels, StopHaltsOnlyPlayingVoicesAndFreesEverything) {
    // Starts a sample so that the stop has a seventh one to free besides the six fixed waves.
    Frame({{0x4013, 1}, {0x4015, 0x10}});
    Rec.busy[1] = Rec.busy[7] = true;
    Rec.busy[4] = true;
    const SampleDescriptor* dmc = tc.SoundOutput.dmcWave;
    ASSERT_NE(dmc, nullptr);
    Rec.calls.clear();
    SoundStop(tc);
    const auto calls = Rec.calls;
    std::vector<int> halted;
    for (const Call& c : calls)
        if (c.op == Op::Halt) halted.push_back(c.voice);
    EXPECT_EQ(halted, (std::vector<int>{1, 4, 7}));
    // Voices are freed whether or not they were playing; only the halt depends on the busy flag.
    for (int v = 0; v < 9; ++v) EXPECT_EQ(Count(calls, Op::FreeVoice, v), 1) << v;
    EXPECT_EQ(Count(calls, Op::Release), 1);
    EXPECT_EQ(Count(calls, Op::Free), 7) << "four pulses, triangle, noise and the DMC sample";
    EXPECT_EQ(calls.back().op, Op::Close);
    EXPECT_TRUE(Rec.storage.empty());
    // TearDown stops the sound again, so there must be something to stop. The recorder's voice
    // count goes back to 0 first, as the second start opens nine voices anew.
    Rec.voicesMade = 0;
    SoundStart(tc);  // for TearDown
}

TEST_F(SoundChannels, SilenceVoicesHaltsTheConsolesFiveVoicesOnly) {
    Rec.calls.clear();
    SilenceVoices(tc);
    std::vector<int> halted;
    for (const Call& c : Rec.calls)
        if (c.op == Op::Halt) halted.push_back(c.voice);
    // None of these voices was playing: unlike SoundStop, SilenceVoices halts them without regard
    // to the busy flag.
    EXPECT_EQ(halted, (std::vector<int>{0, 1, 2, 3, 4}));
}

// ---- the waves ----

TEST(Waveforms, PulseWaves) {
    for (int duty = 0; duty < 4; ++duty) {
        // The sample where the wave falls: an eighth, a quarter, a half and three quarters of the
        // 64.
        const int t = std::array<int, 4>{8, 16, 32, 48}[duty];
        std::vector<int8_t> expected(64, -128);
        std::fill(expected.begin() + 1, expected.begin() + t, 127);
        // Both edges pass through 0 for one sample. Duty 0 thus has 7 high samples, 2 at zero and
        // 64 - 7 - 2 = 55 low ones.
        expected[0] = expected[t] = 0;
        EXPECT_EQ(PulseWaveBytes(duty), expected) << duty;
    }
    const std::vector<int8_t> eighth = PulseWaveBytes(0);
    EXPECT_EQ(std::count(eighth.begin(), eighth.end(), 127), 7);
    EXPECT_EQ(std::count(eighth.begin(), eighth.end(), -128), 55);
}

TEST(Waveforms, Triangle) {
    const std::vector<int8_t> w = TriangleWaveBytes();
    ASSERT_EQ(w.size(), 64u);
    // The rise follows -128 + 255 * i / 32 with the division cut: i = 1 gives -128 + 7 = -121, i =
    // 2 gives -128 + 15 = -113.
    EXPECT_EQ(std::vector<int8_t>(w.begin(), w.begin() + 3), (std::vector<int8_t>{-128, -121, -113}));
    // The peak is at sample 32. The fall takes the same cut steps down from 127, so it gives 120
    // and 112 where the rise gave 119 and 111.
    EXPECT_EQ(std::vector<int8_t>(w.begin() + 30, w.begin() + 35), (std::vector<int8_t>{111, 119, 127, 120, 112}));
    EXPECT_EQ(std::vector<int8_t>(w.end() - 2, w.end()), (std::vector<int8_t>{-112, -120}));
}

TEST(Waveforms, NoiseIsTheSameRunSequenceEveryTime) {
    const std::vector<int8_t> w = NoiseWaveBytes();
    ASSERT_EQ(w.size(), 20008u);
    EXPECT_EQ(NoiseWaveBytes(), w);
    // Runs as (length, value).
    std::vector<std::pair<int, int>> runs;
    // Splits the wave into stretches of equal value. j always moves past i, so the loop ends, and
    // two neighbouring runs of the same value would be counted as one.
    for (size_t i = 0; i < w.size();) {
        size_t j = i;
        while (j < w.size() && w[j] == w[i]) ++j;
        runs.push_back({static_cast<int>(j - i), w[i]});
        i = j;
    }
    // Pins the generator to its exact sequence: a change to its seed or to the order of its draws
    // shows up within these first 52 samples.
    const std::vector<std::pair<int, int>> first = {{9, 35}, {12, 97}, {14, 46}, {8, -73}, {9, -59}};
    EXPECT_EQ((std::vector<std::pair<int, int>>(runs.begin(), runs.begin() + 5)), first);
}

}  // namespace
