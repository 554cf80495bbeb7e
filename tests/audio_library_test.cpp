// The mixer on its own, without a device: frame lengths, looping and
// one-shot playback, levels, headroom, rates and the sinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "sound/audio_library.h"
#include "sound/audio_sink.h"
#include "sound/channel_state.h"
#include "tests/test_console.h"

namespace {

void Collect(void* context, const int16_t* samples, int count) {
    auto* out = static_cast<std::vector<int16_t>*>(context);
    out->insert(out->end(), samples, samples + count);
}

class AudioMixer : public testing::Test {
protected:
    void SetUp() override {
        LibraryStartup(tc);
        const OutputDescriptor output = {0xFFFF, 0, 44100};
        ASSERT_EQ(OpenOutput(tc, &output), 0);
        ReserveVoices(tc, 9);
        for (VoiceHandle& v : voices_) ASSERT_EQ(NewVoice(tc, &v), 0);
        ASSERT_TRUE(AddAudioSink(tc, Collect, &out_));
    }
    void TearDown() override {
        RemoveAudioSink(tc, Collect, &out_);
        for (SampleDescriptor* d : samples_) {
            FreeSample(tc, d);
            delete d;
        }
        ReleaseVoices(tc);
        CloseOutput(tc);
    }
    SampleDescriptor* Sample(const std::vector<int8_t>& bytes, uint16_t format) {
        auto* d = new SampleDescriptor{nullptr, 0, static_cast<uint32_t>(bytes.size()), 0,
                                       static_cast<uint32_t>(bytes.size()), 44100, format};
        EXPECT_EQ(NewSample(tc, d), 0);
        std::copy(bytes.begin(), bytes.end(), d->data);
        EXPECT_EQ(LoadSampleBytes(tc, d, 0, d->length), 0);
        samples_.push_back(d);
        return d;
    }
    void Play(int voice, SampleDescriptor* d, int32_t rate, int32_t level) {
        ASSERT_EQ(PlaySample(tc, voices_[voice], d), 0);
        SetVoiceRate(tc, voices_[voice], rate);
        SetVoiceLevel(tc, voices_[voice], level);
    }
    bool Idle(int voice) {
        int32_t idle = 0;
        IsVoiceIdle(tc, voices_[voice], &idle);
        return idle != 0;
    }
    // Runs frames and returns what they produced.
    std::vector<int16_t> Frames(int frames) {
        out_.clear();
        for (int i = 0; i < frames; ++i) MixPending(tc);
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
        MixPending(tc);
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
    HaltVoice(tc, voices_[1]);
    EXPECT_TRUE(Idle(1));
    Frames(3);  // the halted voice fades out, the high-pass settles
    EXPECT_LT(PeakOf(Frames(2)), 33) << "nothing plays once both are done";
}

TEST_F(AudioMixer, OneShotSoundsOnlyForItsLength) {
    std::vector<int8_t> bytes(200);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = i & 1 ? -100 : 100;
    Play(0, Sample(bytes, SampleOneShot), 44100, 64);
    const std::vector<int16_t> s = Frames(1);
    EXPECT_GT(std::abs(s[100]), 3000);
    // Only what the high-pass still holds follows the end.
    EXPECT_LT(std::abs(s[202]), 50);
    EXPECT_LT(std::abs(s[700]), 5);
}

TEST_F(AudioMixer, LevelZeroIsSilentAndLevelsScaleLinearly) {
    SampleDescriptor* wave = Sample(HalfPulse(), SampleLooping);
    Play(0, wave, 64 * 440, 0);
    EXPECT_EQ(PeakOf(Frames(3)), 0);
    SetVoiceLevel(tc, voices_[0], 32);
    const int half = PeakOf(Frames(3));
    SetVoiceLevel(tc, voices_[0], 64);
    const int full = PeakOf(Frames(3));
    EXPECT_GT(half, 0);
    EXPECT_NEAR(full, 2 * half, half / 100);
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
    SetVoiceRate(tc, voices_[0], 64 * 1760);
    EXPECT_NEAR(Frequency(Frames(60)), 1760.0, 4.0);
}

TEST_F(AudioMixer, StepsAboveOneSourceSampleAreAveragedNotAliased) {
    // Two bytes a cycle stepped two at a time: a point sampler would see a
    // constant +127 (or -128); the averaged output stays near the wave's mean.
    Play(0, Sample({127, -128}, SampleLooping), 2 * 44100, 64);
    EXPECT_LT(PeakOf(Frames(2)), 400);
    HaltVoice(tc, voices_[0]);
    Frames(3);
    // A pulse at 55.9 kHz, far above what 44100 Hz can hold: a point
    // sampler folds it back at the pulse's full peak; the average keeps only
    // a small remainder.
    SampleDescriptor* pulse = Sample(HalfPulse(), SampleLooping);
    Play(1, pulse, 64 * 440, 64);
    const int fullPeak = PeakOf(Frames(3));
    SetVoiceRate(tc, voices_[1], 64 * 55930);
    Frames(1);
    EXPECT_LT(PeakOf(Frames(2)), fullPeak / 4);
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
    ASSERT_TRUE(AddAudioSink(tc, Collect, &second));
    EXPECT_FALSE(AddAudioSink(tc, Collect, &second)) << "installed twice";
    Play(0, Sample(HalfPulse(), SampleLooping), 64 * 300, 40);
    Frames(3);
    EXPECT_EQ(second, out_);
    RemoveAudioSink(tc, Collect, &second);
    const size_t held = second.size();
    EXPECT_FALSE(Frames(1).empty());
    EXPECT_EQ(second.size(), held);
    CloseOutput(tc);
    EXPECT_TRUE(Frames(2).empty());
}

TEST_F(AudioMixer, FreeingAPlayingSampleHaltsItsVoice) {
    auto* d = new SampleDescriptor{nullptr, 0, 64, 0, 64, 44100, SampleLooping};
    ASSERT_EQ(NewSample(tc, d), 0);
    Play(0, d, 44100, 64);
    EXPECT_EQ(FreeSample(tc, d), 0);
    delete d;
    EXPECT_TRUE(Idle(0));
    EXPECT_EQ(PeakOf(Frames(2)), 0);
}

TEST_F(AudioMixer, ANewSampleStartsClearedAndNeverTakesBytesStillFading) {
    // A freed sample's buffers may serve the next one: it starts all zero.
    auto* used = new SampleDescriptor{nullptr, 0, 200, 0, 200, 44100, SampleOneShot};
    ASSERT_EQ(NewSample(tc, used), 0);
    std::fill(used->data, used->data + 200, int8_t{100});
    LoadSampleBytes(tc, used, 0, 200);
    EXPECT_EQ(FreeSample(tc, used), 0);
    delete used;
    auto* fresh = new SampleDescriptor{nullptr, 0, 100, 0, 100, 44100, SampleOneShot};
    samples_.push_back(fresh);
    ASSERT_EQ(NewSample(tc, fresh), 0);
    for (uint32_t i = 0; i <= fresh->length; ++i) ASSERT_EQ(fresh->data[i], 0) << i;

    // A sample freed while it plays fades out from its own bytes: no new
    // sample may be given them until the fade is over.
    auto* fading = new SampleDescriptor{nullptr, 0, 64, 0, 64, 44100, SampleLooping};
    ASSERT_EQ(NewSample(tc, fading), 0);
    std::fill(fading->data, fading->data + 64, int8_t{100});
    LoadSampleBytes(tc, fading, 0, 64);
    Play(0, fading, 44100, 64);
    Frames(2);
    const int8_t* fadingBytes = fading->data;
    EXPECT_EQ(FreeSample(tc, fading), 0);
    delete fading;
    SampleDescriptor* next = Sample(std::vector<int8_t>(64, -100), SampleLooping);
    EXPECT_NE(next->data, fadingBytes);
}

// The largest step between neighbouring samples.
int LargestStep(const std::vector<int16_t>& s) {
    int step = 0;
    for (size_t i = 1; i < s.size(); ++i) step = std::max(step, std::abs(s[i] - s[i - 1]));
    return step;
}

TEST_F(AudioMixer, HaltingSwitchingOrFreeingAPlayingSampleFadesInsteadOfCutting) {
    // A steady level that jumps by its whole size if cut: +100 to -100.
    SampleDescriptor* high = Sample(std::vector<int8_t>(64, 100), SampleLooping);
    const auto switchOver = [&](const char* what, auto change) {
        SCOPED_TRACE(what);
        Play(0, high, 44100, 64);
        Frames(60);
        change();
        const std::vector<int16_t> s = Frames(1);
        ASSERT_FALSE(s.empty());
        // Cut, the output would jump by twice 100 x 256 x 64 x the gain,
        // about 11700; faded over the ramp it moves by little per sample.
        EXPECT_LT(LargestStep(s), 400);
    };
    switchOver("halt", [&] { HaltVoice(tc, voices_[0]); });
    SampleDescriptor* low = Sample(std::vector<int8_t>(64, -100), SampleLooping);
    switchOver("switch", [&] { PlaySample(tc, voices_[0], low); });
    auto* doomed = new SampleDescriptor{nullptr, 0, 64, 0, 64, 44100, SampleLooping};
    ASSERT_EQ(NewSample(tc, doomed), 0);
    std::fill(doomed->data, doomed->data + 64, int8_t{100});
    LoadSampleBytes(tc, doomed, 0, 64);
    switchOver("switch and free", [&] {
        Play(0, doomed, 44100, 64);
        Frames(60);
        PlaySample(tc, voices_[0], low);
        EXPECT_EQ(FreeSample(tc, doomed), 0);
        delete doomed;
    });
}

TEST_F(AudioMixer, AOneSidedWaveLosesItsOffset) {
    Play(0, Sample(std::vector<int8_t>(64, 100), SampleLooping), 44100, 64);
    Frames(60);
    const std::vector<int16_t> s = Frames(30);
    double sum = 0;
    for (int16_t v : s) sum += v;
    EXPECT_LT(std::abs(sum / static_cast<double>(s.size())), 0.01 * 32767);
}

TEST_F(AudioMixer, BadRequestsFailWithoutEffect) {
    SampleDescriptor empty{nullptr, 0, 0, 0, 0, 44100, SampleLooping};
    EXPECT_NE(NewSample(tc, &empty), 0);
    EXPECT_EQ(empty.data, nullptr);
    SampleDescriptor unknownFormat{nullptr, 0, 16, 0, 16, 44100, 3};
    EXPECT_NE(NewSample(tc, &unknownFormat), 0);
    SampleDescriptor* d = Sample(std::vector<int8_t>(16, 1), SampleLooping);
    EXPECT_NE(LoadSampleBytes(tc, d, 8, 9), 0) << "past the sample's end";
    VoiceHandle spare;
    EXPECT_NE(NewVoice(tc, &spare), 0) << "all nine are taken";
    EXPECT_EQ(spare, InvalidVoice);
    EXPECT_NE(PlaySample(tc, InvalidVoice, d), 0);
    EXPECT_NE(PlaySample(tc, voices_[0], &empty), 0);
    EXPECT_NE(SetVoiceRate(tc, MaxLibraryVoices, 100), 0);
    int32_t idle = 0;
    EXPECT_NE(IsVoiceIdle(tc, InvalidVoice, &idle), 0);
    EXPECT_EQ(idle, 1);
}

// A delta-modulation sample decoded as it plays sounds exactly like its
// whole decoding loaded at once: one-shot and looping, slow and fast steps,
// restarts whose old sound fades out while the new one starts, and its bytes
// made whole on request after it has played only partly.
TEST_F(AudioMixer, ADeltaSampleDecodedAsItPlaysSoundsLikeItsWholeDecoding) {
    std::vector<uint8_t> packed(4080);
    uint32_t seed = 7;
    for (uint8_t& b : packed) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    const auto whole = [](const uint8_t* bytes, int n) {
        std::vector<int8_t> out(static_cast<size_t>(8 * n));
        DecodeDpcmPlain(bytes, n, out.data());
        return out;
    };
    struct Start {
        int offset, count;
        uint16_t format;
        int32_t rate;
        int frames;
    };
    const Start starts[] = {
        {0, 4080, SampleOneShot, 33144, 2}, {16, 4064, SampleOneShot, 4182, 1}, {5, 3, SampleOneShot, 33144, 2},
        {100, 17, SampleLooping, 9420, 3},  {7, 2000, SampleOneShot, 2000000, 1}, {0, 4080, SampleLooping, 33144, 2},
    };
    const auto run = [&](bool deferred, std::vector<std::vector<int8_t>>& finished) {
        LibraryStartup(tc);
        const OutputDescriptor output = {0xFFFF, 0, 44100};
        OpenOutput(tc, &output);
        ReserveVoices(tc, 1);
        VoiceHandle voice;
        NewVoice(tc, &voice);
        std::vector<int16_t> sound;
        SampleDescriptor* last = nullptr;
        for (const Start& s : starts) {
            const uint32_t length = static_cast<uint32_t>(8 * s.count);
            auto* d = new SampleDescriptor{nullptr, 0, length, 0, length, 22050, s.format};
            EXPECT_EQ(NewSample(tc, d), 0);
            if (deferred) {
                EXPECT_EQ(LoadDeltaBytes(tc, d, packed.data() + s.offset, static_cast<uint32_t>(s.count)), 0);
            } else {
                const std::vector<int8_t> bytes = whole(packed.data() + s.offset, s.count);
                std::copy(bytes.begin(), bytes.end(), d->data);
                EXPECT_EQ(LoadSampleBytes(tc, d, 0, length), 0);
            }
            PlaySample(tc, voice, d);
            SetVoiceRate(tc, voice, s.rate);
            SetVoiceLevel(tc, voice, 64);
            if (last != nullptr) {
                FreeSample(tc, last);
                delete last;
            }
            last = d;
            const std::vector<int16_t> block = Frames(s.frames);
            sound.insert(sound.end(), block.begin(), block.end());
            EXPECT_EQ(FinishSampleBytes(tc, d), 0);
            finished.emplace_back(d->data, d->data + length);
        }
        FreeSample(tc, last);
        delete last;
        ReleaseVoices(tc);
        return sound;
    };
    std::vector<std::vector<int8_t>> loadedWhole, decodedLater;
    const std::vector<int16_t> expected = run(false, loadedWhole);
    EXPECT_EQ(run(true, decodedLater), expected);
    EXPECT_EQ(decodedLater, loadedWhole);
    for (size_t i = 0; i < std::size(starts); ++i)
        EXPECT_EQ(decodedLater[i], whole(packed.data() + starts[i].offset, starts[i].count)) << "start " << i;
}

}  // namespace
