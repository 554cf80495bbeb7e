// Whole frames of assembled cartridges that play a square wave, through the
// real mixer: the pitch of the output and its loudness frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sound/audio_sink.h"
#include "sound/channel_state.h"
#include "sound/sound_output.h"
#include "tests/harness.h"
#include "video/frame.h"

namespace {

void CollectFrame(void* context, const int16_t* samples, int count) {
    static_cast<std::vector<std::vector<int16_t>>*>(context)->emplace_back(samples, samples + count);
}

double Rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

// Cycles per second over the frames [first, last): whole cycles between the
// first and the last rising zero crossing, each placed between its samples.
double Pitch(const std::vector<std::vector<int16_t>>& frames, size_t first, size_t last) {
    std::vector<int16_t> s;
    for (size_t f = first; f < last; ++f) s.insert(s.end(), frames[f].begin(), frames[f].end());
    std::vector<double> crossings;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i - 1] < 0 && s[i] >= 0)
            crossings.push_back(static_cast<double>(i - 1) + static_cast<double>(-s[i - 1]) / (s[i] - s[i - 1]));
    if (crossings.size() < 2) return 0;
    return static_cast<double>(crossings.size() - 1) * 44100.0 / (crossings.back() - crossings.front());
}

struct SquareCart {
    const char* cart;
    int period;
    bool decays;
    friend void PrintTo(const SquareCart& c, std::ostream* os) { *os << c.cart; }
};

class SoundCart : public testing::TestWithParam<SquareCart> {
protected:
    void SetUp() override {
        AudioLibrary = MixerLibrary;
        SoundStart();
        ASSERT_TRUE(AddAudioSink(CollectFrame, &frames_));
    }
    void TearDown() override {
        RemoveAudioSink(CollectFrame, &frames_);
        SoundStop();
    }
    std::vector<std::vector<int16_t>> frames_;
};

TEST_P(SoundCart, PlaysTheSquaresPitchWithItsEnvelope) {
    const SquareCart& c = GetParam();
    test::LoadCart(c.cart);
    LineCarry.generic = 0;
    constexpr int Frames = 24;
    for (int f = 0; f < Frames; ++f) {
        RunGenericFrame();
        SoundFrame();
    }
    ASSERT_EQ(frames_.size(), static_cast<size_t>(Frames));
    const double expected = 111860.0 / c.period;
    EXPECT_NEAR(Pitch(frames_, 0, 10), expected, expected * 0.01);
    if (c.decays) {
        // Loud at first, quieter every frame, silent once the envelope is out.
        EXPECT_GT(Rms(frames_[0]), 1000.0);
        for (int f = 1; f < 15; ++f) EXPECT_LT(Rms(frames_[f]), Rms(frames_[f - 1])) << "frame " << f;
        for (int f = 17; f < Frames; ++f) EXPECT_EQ(Rms(frames_[f]), 0.0) << "frame " << f;
    } else {
        EXPECT_NEAR(Pitch(frames_, 10, Frames), expected, expected * 0.01);
        for (int f = 1; f < Frames; ++f) EXPECT_NEAR(Rms(frames_[f]), Rms(frames_[0]), Rms(frames_[0]) * 0.02);
    }
}

const SquareCart Carts[] = {
    {"sound_square_decay", 0x0FE, true},
    {"sound_square_steady", 0x17C, false},
};

INSTANTIATE_TEST_SUITE_P(Carts, SoundCart, testing::ValuesIn(Carts),
                         [](const testing::TestParamInfo<SquareCart>& info) { return std::string(info.param.cart); });

}  // namespace
