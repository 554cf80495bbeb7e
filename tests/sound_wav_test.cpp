// The WAV recorder: a valid header after every block, the samples as
// written, and failures reported rather than crashing.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "sound/audio_library.h"
#include "sound/audio_sink.h"
#include "sound/wav_writer.h"
#include "tests/harness.h"
#include "tests/test_console.h"

namespace {

// Writes WAV files through the writer and the console's recording calls, then reads them back from
// disk byte by byte. ReadWav checks the header fields against the file's real size and returns the
// samples, which the tests compare with what they appended or with what a second sink heard. The
// two little-endian readers assemble values by shifting, so the result does not depend on the
// host's byte order. The remaining tests cover paths and devices that cannot be written.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// Checks the header against the file it heads and returns the samples.
std::vector<int16_t> ReadWav(const std::filesystem::path& path) {
    const std::vector<uint8_t> b = test::ReadFile(path);
    EXPECT_GE(b.size(), 44u);
    // The expectation above does not stop the function, so a short file has to leave here before
    // the fixed offsets are read.
    if (b.size() < 44) return {};
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(b, 16), 16u);
    EXPECT_EQ(Le16(b, 20), 1u);  // PCM
    EXPECT_EQ(Le16(b, 22), 1u);  // mono
    EXPECT_EQ(Le32(b, 24), 44100u);
    // Bytes per second: 44100 samples of 2 bytes each.
    EXPECT_EQ(Le32(b, 28), 88200u);
    EXPECT_EQ(Le16(b, 32), 2u);
    EXPECT_EQ(Le16(b, 34), 16u);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    const uint32_t data = Le32(b, 40);
    // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
    // data.
    EXPECT_EQ(Le32(b, 4), 36 + data);
    EXPECT_EQ(b.size(), 44u + data) << "the header covers exactly what was written";
    std::vector<int16_t> samples;
    for (size_t i = 44; i + 1 < b.size(); i += 2) samples.push_back(static_cast<int16_t>(Le16(b, i)));
    return samples;
}

TEST(WavWriter, HeaderIsCurrentAfterEveryBlock) {
    test::TempDir dir;
    const auto path = dir / "out.wav";
    WavWriterRecord wav;
    ASSERT_TRUE(WavOpen(wav, path.string().c_str()));
    // Opening alone must already leave a complete header with a data size of 0.
    EXPECT_TRUE(ReadWav(path).empty());
    std::vector<int16_t> all;
    const std::vector<int16_t> blocks[] = {{0, 1, -1, 32767, -32768, 0x1234, -2}, std::vector<int16_t>(3000, -7), {5}};
    for (const auto& block : blocks) {
        WavAppend(wav, block.data(), static_cast<int>(block.size()));
        all.insert(all.end(), block.begin(), block.end());
        // Read while still open, as after a kill.
        EXPECT_EQ(ReadWav(path), all);
    }
    WavClose(wav);
    // Closing twice must change nothing in the file.
    WavClose(wav);
    EXPECT_EQ(ReadWav(path), all);
    const std::vector<uint8_t> bytes = test::ReadFile(path);
    // Sample 6 is -2, or 0xFFFE, and starts at byte 44 + 12 = 56: low byte FE first, then FF.
    EXPECT_EQ(bytes[44 + 2 * 6], 0xFE) << "little-endian";
    EXPECT_EQ(bytes[44 + 2 * 6 + 1], 0xFF);
}

TEST(WavWriter, UnwritablePathsReportFailure) {
    test::TempDir dir;
    // One path lacks its parent directory, the other is itself a directory.
    for (const auto& path : {dir / "missing" / "out.wav", dir.path()}) {
        WavWriterRecord wav;
        EXPECT_FALSE(WavOpen(wav, path.string().c_str())) << path;
        EXPECT_EQ(wav.file, nullptr);
        const int16_t s[2] = {1, 2};
        WavAppend(wav, s, 2);  // harmless
        WavClose(wav);
    }
    EXPECT_FALSE(StartAudioRecording(tc, (dir / "missing" / "x.wav").string().c_str()));
    StopAudioRecording(tc);
}

TEST(WavWriter, AFullDeviceIsAFailureNotACrash) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    WavWriterRecord wav;
    // The device opens normally but refuses data for lack of space, so WavOpen can only notice by
    // checking that its header was really written.
    EXPECT_FALSE(WavOpen(wav, "/dev/full"));
    EXPECT_EQ(wav.file, nullptr);
}

void Collect(void* context, const int16_t* samples, int count) {
    auto* out = static_cast<std::vector<int16_t>*>(context);
    out->insert(out->end(), samples, samples + count);
}

TEST(WavWriter, RecordingTakesEverythingTheMixerProduces) {
    test::TempDir dir;
    const auto path = dir / "rec.wav";
    LibraryStartup(tc);
    const OutputDescriptor output = {0xFFFF, 0, 44100};
    OpenOutput(tc, &output);
    ReserveVoices(tc, 1);
    VoiceHandle voice;
    NewVoice(tc, &voice);
    SampleDescriptor wave{nullptr, 0, 64, 0, 64, 44100, SampleLooping};
    // The descriptor starts with a null data pointer, so NewSample must succeed before the loop
    // below writes 64 bytes through it.
    ASSERT_EQ(NewSample(tc, &wave), 0);
    for (int i = 0; i < 64; ++i) wave.data[i] = static_cast<int8_t>(i * 4 - 128);
    LoadSampleBytes(tc, &wave, 0, 64);
    PlaySample(tc, voice, &wave);
    SetVoiceRate(tc, voice, 64 * 500);
    SetVoiceLevel(tc, voice, 50);

    std::vector<int16_t> heard;
    // The second sink is added before recording starts and both are in place before the first mix,
    // so they cover the same blocks.
    ASSERT_TRUE(AddAudioSink(tc, Collect, &heard));
    ASSERT_TRUE(StartAudioRecording(tc, path.string().c_str()));
    for (int f = 0; f < 30; ++f) MixPending(tc);
    StopAudioRecording(tc);
    StopAudioRecording(tc);
    // Marks where recording ended; the extra mix below may lengthen heard but must not reach the
    // file.
    const size_t whileRecording = heard.size();
    MixPending(tc);  // no longer recorded
    // The sink holds a pointer to the local vector, so it is removed before the vector goes away.
    RemoveAudioSink(tc, Collect, &heard);
    const std::vector<int16_t> recorded = ReadWav(path);
    // 30 * 733.79 is 22013.7, so 22013 or 22014 samples pass.
    EXPECT_NEAR(static_cast<double>(recorded.size()), 30 * 733.79, 1.0);
    EXPECT_EQ(recorded, std::vector<int16_t>(heard.begin(), heard.begin() + static_cast<long>(whileRecording)));

    FreeSample(tc, &wave);
    ReleaseVoices(tc);
    CloseOutput(tc);
}

}  // namespace
