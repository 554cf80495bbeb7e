// The mixer on its own, without a device: frame lengths, looping and
// one-shot playback, levels, headroom, rates and the sinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "sound/audio_library.h"
#include "sound/audio_sink.h"

namespace {

void Collect(void* context, const int16_t* samples, int count) {
    auto* out = static_cast<std::vector<int16_t>*>(context);
    out->insert(out->end(), samples, samples + count);
}

class AudioMixer : public testing::Test {
protected:
    void SetUp() override {
        LibraryStartup();
        const OutputDescriptor output = {0xFFFF, 0, 44100};
        ASSERT_EQ(OpenOutput(&output), 0);
        ReserveVoices(9);
        for (VoiceHandle& v : voices_) ASSERT_EQ(NewVoice(&v), 0);
        ASSERT_TRUE(AddAudioSink(Collect, &out_));
    }
    void TearDown() override {
        RemoveAudioSink(Collect, &out_);
        for (SampleDescriptor* d : samples_) {
            FreeSample(d);
            delete d;
        }
        ReleaseVoices();
        CloseOutput();
    }
    SampleDescriptor* Sample(const std::vector<int8_t>& bytes, uint16_t format) {
        auto* d = new SampleDescriptor{nullptr, 0, static_cast<uint32_t>(bytes.size()), 0,
                                       static_cast<uint32_t>(bytes.size()), 44100, format};
        EXPECT_EQ(NewSample(d), 0);
        std::copy(bytes.begin(), bytes.end(), d->data);
        EXPECT_EQ(LoadSampleBytes(d, 0, d->length), 0);
        samples_.push_back(d);
        return d;
    }
    void Play(int voice, SampleDescriptor* d, int32_t rate, int32_t level) {
        ASSERT_EQ(PlaySample(voices_[voice], d), 0);
        SetVoiceRate(voices_[voice], rate);
        SetVoiceLevel(voices_[voice], level);
    }
    bool Idle(int voice) {
        int32_t idle = 0;
        IsVoiceIdle(voices_[voice], &idle);
        return idle != 0;
    }
    // Runs frames and returns what they produced.
    std::vector<int16_t> Frames(int frames) {
        out_.clear();
        for (int i = 0; i < frames; ++i) MixPending();
        return out_;
    }
    VoiceHandle voices_[9];
    std::vector<int16_t> out_;
    std::vector<SampleDescriptor*> samples_;
};

std::vector<int8_t> HalfPulse() {
    std::vector<int8_t> w(64, -128);
    std::fill(w.begin(), w.begin() + 32, 127);
    return w;
}

// Rising zero crossings per second.
double Frequency(const std::vector<int16_t>& s) {
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
    return crossings * 44100.0 / static_cast<double>(s.size());
}

int PeakOf(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

TEST_F(AudioMixer, EachFrameIsOneFrameOfTheConsolesRateWithoutDrift) {
    int64_t total = 0;
    for (int frame = 1; frame <= 6010; ++frame) {
        out_.clear();
        MixPending();
        ASSERT_TRUE(out_.size() == 733 || out_.size() == 734) << "frame " << frame << ": " << out_.size();
        total += static_cast<int64_t>(out_.size());
        // 44100 / 60.0988 samples a frame, kept exactly.
        const double due = frame * 44100.0 / 60.0988;
        ASSERT_LT(std::abs(static_cast<double>(total) - due), 1.0) << "frame " << frame;
    }
    // 6010 frames last 100.002 s of the console's time.
    EXPECT_EQ(total, 4410088);
}

TEST_F(AudioMixer, OneShotSampleEndsAndTurnsIdleLoopingSampleKeepsPlaying) {
    EXPECT_TRUE(Idle(0)) << "a voice never started is idle";
    Play(0, Sample(std::vector<int8_t>(1000, 100), SampleOneShot), 44100, 64);
    Play(1, Sample(std::vector<int8_t>(100, 100), SampleLooping), 44100, 64);
    EXPECT_FALSE(Idle(0));
    Frames(1);  // 733 of its 1000 bytes
    EXPECT_FALSE(Idle(0));
    Frames(1);
    EXPECT_TRUE(Idle(0));
    Frames(100);
    EXPECT_FALSE(Idle(1));
    HaltVoice(voices_[1]);
    EXPECT_TRUE(Idle(1));
    EXPECT_EQ(PeakOf(Frames(2)), 0) << "nothing plays once both are done";
}

TEST_F(AudioMixer, OneShotSoundsOnlyForItsLength) {
    Play(0, Sample(std::vector<int8_t>(200, 100), SampleOneShot), 44100, 64);
    const std::vector<int16_t> s = Frames(1);
    EXPECT_NE(s[100], 0);
    EXPECT_EQ(s[202], 0);
    EXPECT_EQ(s[700], 0);
}

TEST_F(AudioMixer, LevelZeroIsSilentAndLevelsScaleLinearly) {
    SampleDescriptor* wave = Sample(HalfPulse(), SampleLooping);
    Play(0, wave, 64 * 440, 0);
    EXPECT_EQ(PeakOf(Frames(3)), 0);
    SetVoiceLevel(voices_[0], 32);
    const int half = PeakOf(Frames(3));
    SetVoiceLevel(voices_[0], 64);
    const int full = PeakOf(Frames(3));
    EXPECT_GT(half, 0);
    EXPECT_NEAR(full, 2 * half, 2);
}

TEST_F(AudioMixer, NineFullVoicesAtFullSwingNeverClip) {
    for (int8_t value : {int8_t{127}, int8_t{-128}}) {
        for (int v = 0; v < 9; ++v) Play(v, Sample(std::vector<int8_t>(64, value), SampleLooping), 44100 + v * 977, 64);
        const std::vector<int16_t> s = Frames(4);
        const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        EXPECT_GT(*lo, -32768);
        EXPECT_LT(*hi, 32767);
        // Still close to full scale: the headroom is not wasted.
        EXPECT_GT(PeakOf(s), 30000) << int(value);
    }
}

TEST_F(AudioMixer, RateSetsPitchAndARateChangeTakesEffect) {
    Play(0, Sample(HalfPulse(), SampleLooping), 64 * 440, 64);
    EXPECT_NEAR(Frequency(Frames(60)), 440.0, 2.0);
    SetVoiceRate(voices_[0], 64 * 1760);
    EXPECT_NEAR(Frequency(Frames(60)), 1760.0, 4.0);
}

TEST_F(AudioMixer, StepsAboveOneSourceSampleAreAveragedNotAliased) {
    // Two bytes a cycle stepped two at a time: a point sampler would see a
    // constant +127 (or -128); the averaged output stays near the wave's mean.
    Play(0, Sample({127, -128}, SampleLooping), 2 * 44100, 64);
    EXPECT_LT(PeakOf(Frames(2)), 200);
    // A pulse at 55.9 kHz, far above what 44100 Hz can hold: a point
    // sampler folds it back at its full peak of 3556; the average keeps only
    // a small remainder.
    Play(1, Sample(HalfPulse(), SampleLooping), 64 * 55930, 64);
    HaltVoice(voices_[0]);
    EXPECT_LT(PeakOf(Frames(2)), 3556 / 4);
}

TEST_F(AudioMixer, SlowStepsInterpolateBetweenSourceSamples) {
    Play(0, Sample({0, 100}, SampleLooping), 4410, 64);  // ten outputs per byte
    const std::vector<int16_t> s = Frames(1);
    // A ramp between the bytes, not a staircase: many distinct values.
    std::vector<int16_t> rising(s.begin(), s.begin() + 10);
    std::sort(rising.begin(), rising.end());
    EXPECT_GE(std::unique(rising.begin(), rising.end()) - rising.begin(), 8);
}

TEST_F(AudioMixer, EverySinkGetsEveryBlockUntilRemovedOrTheOutputCloses) {
    std::vector<int16_t> second;
    ASSERT_TRUE(AddAudioSink(Collect, &second));
    EXPECT_FALSE(AddAudioSink(Collect, &second)) << "installed twice";
    Play(0, Sample(HalfPulse(), SampleLooping), 64 * 300, 40);
    Frames(3);
    EXPECT_EQ(second, out_);
    RemoveAudioSink(Collect, &second);
    const size_t held = second.size();
    EXPECT_FALSE(Frames(1).empty());
    EXPECT_EQ(second.size(), held);
    CloseOutput();
    EXPECT_TRUE(Frames(2).empty());
}

TEST_F(AudioMixer, FreeingAPlayingSampleHaltsItsVoice) {
    auto* d = new SampleDescriptor{nullptr, 0, 64, 0, 64, 44100, SampleLooping};
    ASSERT_EQ(NewSample(d), 0);
    Play(0, d, 44100, 64);
    EXPECT_EQ(FreeSample(d), 0);
    delete d;
    EXPECT_TRUE(Idle(0));
    EXPECT_EQ(PeakOf(Frames(2)), 0);
}

TEST_F(AudioMixer, BadRequestsFailWithoutEffect) {
    SampleDescriptor empty{nullptr, 0, 0, 0, 0, 44100, SampleLooping};
    EXPECT_NE(NewSample(&empty), 0);
    EXPECT_EQ(empty.data, nullptr);
    SampleDescriptor unknownFormat{nullptr, 0, 16, 0, 16, 44100, 3};
    EXPECT_NE(NewSample(&unknownFormat), 0);
    SampleDescriptor* d = Sample(std::vector<int8_t>(16, 1), SampleLooping);
    EXPECT_NE(LoadSampleBytes(d, 8, 9), 0) << "past the sample's end";
    VoiceHandle spare;
    EXPECT_NE(NewVoice(&spare), 0) << "all nine are taken";
    EXPECT_EQ(spare, InvalidVoice);
    EXPECT_NE(PlaySample(InvalidVoice, d), 0);
    EXPECT_NE(PlaySample(voices_[0], &empty), 0);
    EXPECT_NE(SetVoiceRate(MaxLibraryVoices, 100), 0);
    int32_t idle = 0;
    EXPECT_NE(IsVoiceIdle(InvalidVoice, &idle), 0);
    EXPECT_EQ(idle, 1);
}

}  // namespace
