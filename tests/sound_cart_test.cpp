// Whole frames of assembled cartridges that play a square wave, through the
// real mixer: the pitch of the output and its loudness frame by frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "sound/audio_sink.h"
#include "sound/channel_state.h"
#include "sound/sound_output.h"
#include "tests/harness.h"
#include "tests/test_console.h"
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
        tc.AudioLibrary = MixerLibrary;
        SoundStart(tc);
        ASSERT_TRUE(AddAudioSink(tc, CollectFrame, &frames_));
    }
    void TearDown() override {
        RemoveAudioSink(tc, CollectFrame, &frames_);
        SoundStop(tc);
    }
    std::vector<std::vector<int16_t>> frames_;
};

TEST_P(SoundCart, PlaysTheSquaresPitchWithItsEnvelope) {
    const SquareCart& c = GetParam();
    test::LoadCart(c.cart);
    tc.LineCarry.generic = 0;
    constexpr int Frames = 24;
    for (int f = 0; f < Frames; ++f) {
        RunGenericFrame(tc);
        SoundFrame(tc);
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

// The mix of a cartridge's sound over whole frames, without the frame
// boundaries showing: a level change or a channel turned on or off between
// frames must not step the output more often than the wave itself does.
class CleanMix : public SoundCart {
protected:
    std::vector<int16_t> Run(const char* cart, int frames) {
        test::LoadCart(cart);
        tc.LineCarry.generic = 0;
        for (int f = 0; f < frames; ++f) {
            RunGenericFrame(tc);
            SoundFrame(tc);
        }
        std::vector<int16_t> all;
        for (const auto& frame : frames_) {
            starts_.push_back(all.size());
            all.insert(all.end(), frame.begin(), frame.end());
        }
        return all;
    }
    std::vector<size_t> starts_;
};

// Share of sample pairs whose step exceeds `threshold`: at the frame
// boundaries and inside the frames.
struct StepRates {
    double boundary;
    double inside;
};

StepRates Steps(const std::vector<int16_t>& s, const std::vector<size_t>& starts, int threshold) {
    std::vector<bool> isStart(s.size(), false);
    for (size_t at : starts) isStart[at] = true;
    double boundary = 0, inside = 0, boundaries = 0, insides = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        const bool big = std::abs(s[i] - s[i - 1]) > threshold;
        if (isStart[i]) {
            ++boundaries;
            boundary += big;
        } else {
            ++insides;
            inside += big;
        }
    }
    return {boundary / boundaries, inside / insides};
}

double Mean(const std::vector<int16_t>& s, size_t from) {
    double sum = 0;
    for (size_t i = from; i < s.size(); ++i) sum += s[i];
    return sum / static_cast<double>(s.size() - from);
}

TEST_F(CleanMix, LevelChangesAndStartsDoNotStepAtFrameBoundaries) {
    for (const char* cart : {"sound_volume_steps", "sound_start_stop"}) {
        SCOPED_TRACE(cart);
        frames_.clear();
        starts_.clear();
        const std::vector<int16_t> s = Run(cart, 120);
        // A jump of a quarter of the tone's swing counts as a step.
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
        ASSERT_GT(peak, 1000);
        const StepRates rates = Steps(s, starts_, peak / 4);
        EXPECT_LE(rates.boundary, 2 * rates.inside + 0.01) << "boundary " << rates.boundary << ", inside " << rates.inside;
    }
}

TEST_F(CleanMix, ASteadyToneHasNoOffsetAndItsLevel) {
    const std::vector<int16_t> s = Run("sound_square_steady", 120);
    // After the first second the high-pass has settled.
    EXPECT_LT(std::abs(Mean(s, 44100)), 0.01 * 32767);
    // One square at full volume sits about 15 dB below full scale (RMS), so
    // that two squares, the triangle and the noise of typical music peak
    // near -3 dB without clipping.
    const std::vector<int16_t> settled(s.begin() + 44100, s.end());
    EXPECT_NEAR(20 * std::log10(Rms(settled) / 32767), -15.3, 0.5);
    EXPECT_NEAR(Pitch(frames_, 60, 120), 111860.0 / 0x17C, 111860.0 / 0x17C * 0.01);
}
