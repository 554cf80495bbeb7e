// The Namco 106's four extra channels (voices 5-8), driven from the chip RAM
// once per sound frame, against a recording stand-in of the audio library.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "cartridge/cartridge.h"
#include "mappers/board.h"
#include "mappers/mapper_state.h"
#include "sound/apu.h"
#include "sound/channel_state.h"
#include "sound/sound_output.h"
#include "tests/audio_double.h"
#include "tests/cpu_fixture.h"
#include "tests/test_console.h"

namespace {

using namespace audio_double;

// Drives the sound code one frame at a time and checks which library calls it makes for the four
// extra voices. The fixture selects the Namco board on the shared console and puts a recording
// library in place of the mixer; the tests write channel registers straight into the chip RAM, run
// SoundFrame and read the calls back from Rec. Since tc and Rec are global, SetUp resets what the
// tests use and TearDown puts the mixer library and mapper 0 back.
class NamcoChannels : public testing::Test {
protected:
    void SetUp() override {
        Rec = Recorder{};
        tc.ApuRegisters = ApuRegistersRecord{};
        std::memset(&tc.MapperState, 0, sizeof tc.MapperState);
        tc.MapperNumber = MapperId::Namco106;
        SelectBoard(tc, tc.MapperNumber);
        machine_.Vectors(0x9000, 0x8000, 0xA000);
        tc.AudioLibrary = RecordingLibrary;
        SoundStart(tc);
    }
    void TearDown() override {
        SoundStop(tc);
        tc.AudioLibrary = MixerLibrary;
        std::memset(&tc.MapperState, 0, sizeof tc.MapperState);
        tc.MapperNumber = 0;
        SelectBoard(tc, tc.MapperNumber);
    }
    // The calls one sound frame makes on voice `voice`.
    static std::vector<Call> FrameCallsOn(int voice) {
        // Calls left by SoundStart or an earlier frame are dropped here, so the result holds one
        // frame only, in call order.
        Rec.calls.clear();
        SoundFrame(tc);
        std::vector<Call> mine;
        for (const Call& c : Rec.calls)
            if (c.voice == voice) mine.push_back(c);
        return mine;
    }
    // Channel i's registers: eight bytes from $60 + 8i of the chip RAM.
    static void Channel(int i, uint8_t low, uint8_t mid, uint8_t high, uint8_t volume) {
        // Channel 3 starts at $78, so its volume lands in $7F, the last byte of that block.
        // Offsets 1, 3, 5 and 6 are not written and keep the zeros from SetUp.
        uint8_t* base = tc.MapperState.namco.ram + 0x60 + 8 * i;
        base[0] = low;
        base[2] = mid;
        base[4] = high;
        base[7] = volume;
    }
    test::BareMachine machine_;
};

// Frequency = RAM +0 + 256 x +2 + 65536 x (+4 AND 3); the rate is f x 2238 / 1237
// and the level (+7 AND 15) x 3. The other bits of +4 and +7 do not count.
struct ChannelCase {
    const char* name;
    int channel;
    uint8_t low, mid, high, volume;
    int32_t rate, level;
    friend void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }
};

class NamcoChannelValues : public NamcoChannels, public testing::WithParamInterface<ChannelCase> {};

TEST_P(NamcoChannelValues, SetTheVoiceFromTheChipRam) {
    const ChannelCase& c = GetParam();
    Channel(c.channel, c.low, c.mid, c.high, c.volume);
    const int voice = 5 + c.channel;
    // The descriptor is compared by address, so it has to be taken from the running console, after
    // SetUp has called SoundStart.
    const SampleDescriptor* pulse = tc.SoundOutput.dutyWaves[2];
    const std::vector<Call> first = {
        {Op::Idle, voice, 1, nullptr},
        {Op::Play, voice, 0, pulse},
        {Op::Level, voice, c.level, nullptr},
        {Op::Rate, voice, c.rate, nullptr},
    };
    // The order matters: the voice is asked whether it is idle, started because the answer is 1,
    // and only then given its level and rate.
    EXPECT_EQ(FrameCallsOn(voice), first);
    // Sounding already: set again every frame, not restarted.
    const std::vector<Call> next = {
        {Op::Idle, voice, 0, nullptr},
        {Op::Level, voice, c.level, nullptr},
        {Op::Rate, voice, c.rate, nullptr},
    };
    EXPECT_EQ(FrameCallsOn(voice), next);
}

// The products are worked out in integers, multiplying before dividing, so the fraction is
// dropped: 255 * 2238 / 1237 gives 461. The largest, 0x3FFFF * 2238, still fits a 32-bit int. In
// the Channel2 case $FD AND 3 is 1, giving 0x10000 + 0x8000 = 0x18000, and $F5 AND 15 is 5, giving
// level 15.
const ChannelCase ChannelCases[] = {
    {"Channel0_AllParts", 0, 0x34, 0x12, 0x02, 0x0A, 0x21234 * 2238 / 1237, 30},
    {"Channel1_LowByteOnly", 1, 0xFF, 0x00, 0x00, 0x01, 255 * 2238 / 1237, 3},
    {"Channel2_UpperBitsOfHighAndVolumeIgnored", 2, 0x00, 0x80, 0xFD, 0xF5, 0x18000 * 2238 / 1237, 15},
    {"Channel3_LargestFrequencyFullVolume", 3, 0xFF, 0xFF, 0x03, 0x0F, 0x3FFFF * 2238 / 1237, 45},
    {"Channel3_Silent", 3, 0x00, 0x00, 0x00, 0x00, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Namco, NamcoChannelValues, testing::ValuesIn(ChannelCases),
                         [](const testing::TestParamInfo<ChannelCase>& info) { return std::string(info.param.name); });

TEST_F(NamcoChannels, EachChannelReadsItsOwnEightBytes) {
    // Each channel gets different values, so reading a neighbour's bytes would show: the rates are
    // 18, 36, 54 and 72, the levels 3, 6, 9 and 12.
    for (int i = 0; i < 4; ++i) Channel(i, static_cast<uint8_t>(10 * (i + 1)), 0, 0, static_cast<uint8_t>(i + 1));
    Rec.calls.clear();
    SoundFrame(tc);
    for (int i = 0; i < 4; ++i) {
        std::vector<int32_t> rates, levels;
        for (const Call& c : Rec.calls) {
            if (c.voice != 5 + i) continue;
            if (c.op == Op::Rate) rates.push_back(c.value);
            if (c.op == Op::Level) levels.push_back(c.value);
        }
        EXPECT_EQ(rates, std::vector<int32_t>{10 * (i + 1) * 2238 / 1237}) << "channel " << i;
        EXPECT_EQ(levels, std::vector<int32_t>{3 * (i + 1)}) << "channel " << i;
    }
}

TEST_F(NamcoChannels, AVoiceThatWentIdleIsRestarted) {
    Channel(1, 0x40, 0, 0, 5);
    FrameCallsOn(6);
    Rec.busy[6] = false;  // the library reports the voice idle
    const std::vector<Call> calls = FrameCallsOn(6);
    // An assertion rather than an expectation, because calls[1] is read next and must exist.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[1].op, Op::Play);
    EXPECT_EQ(calls[1].sample, tc.SoundOutput.dutyWaves[2]);
}

TEST_F(NamcoChannels, OnlyMapper19DrivesVoices5To8) {
    for (int i = 0; i < 4; ++i) Channel(i, 0x40, 0x01, 0, 0x0F);
    // The channel registers stay filled in while the board changes, so silence on voices 5 to 8
    // must come from the mapper and not from empty RAM.
    tc.MapperNumber = 0;
    SelectBoard(tc, tc.MapperNumber);
    Rec.calls.clear();
    SoundFrame(tc);
    for (const Call& c : Rec.calls) EXPECT_LT(c.voice, 5) << "voice " << c.voice;
}

}  // namespace
