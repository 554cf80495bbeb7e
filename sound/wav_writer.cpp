/*
 * Writes mixed samples to a WAV file and connects that writer to the console's audio sinks.
 * Starting a recording opens the file with an empty header, then registers RecordingSink with the
 * console's one WavWriterRecord as its context. Each block handed to the sink goes through
 * WavAppend, which writes the samples and then the header again. The record carries the byte count
 * and the failed flag from block to block, and a failure lasts until the next open. Stopping
 * removes the sink before closing the file.
 */
#include "sound/wav_writer.h"

#include "console/machine.h"
#include "sound/audio_sink.h"


namespace {

// The RIFF head takes 12 bytes, the fmt chunk 24 and the head of the data chunk 8.
constexpr uint32_t HeaderBytes = 44;
// The RIFF size field counts the file less its first eight bytes.
constexpr uint32_t MaxDataBytes = 0xFFFFFFFFu - (HeaderBytes - 8);
constexpr int ChunkSamples = 1024;

// Stores the low byte first, as WAV requires, whatever the host's byte order.
inline void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

// Rebuilds the header from dataBytes: 1000 sample bytes give a RIFF size of 1036. The seek back to
// the end is needed so that the next append follows the data.
bool WriteHeader(WavWriterRecord& wav) {
    uint8_t h[HeaderBytes] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Put32(h + 4, HeaderBytes - 8 + wav.dataBytes);
    Put32(h + 16, 16);                 // fmt chunk size
    Put16(h + 20, 1);                  // PCM
    Put16(h + 22, 1);                  // mono
    Put32(h + 24, AudioSampleRate);    // samples per second
    Put32(h + 28, AudioSampleRate * 2);  // bytes per second
    Put16(h + 32, 2);                  // bytes per sample frame
    Put16(h + 34, 16);                 // bits per sample
    h[36] = 'd';
    h[37] = 'a';
    h[38] = 't';
    h[39] = 'a';
    Put32(h + 40, wav.dataBytes);
    return std::fseek(wav.file, 0, SEEK_SET) == 0 && std::fwrite(h, 1, HeaderBytes, wav.file) == HeaderBytes &&
           std::fseek(wav.file, 0, SEEK_END) == 0 && std::fflush(wav.file) == 0;
}

void RecordingSink(void* context, const int16_t* samples, int count) {
    WavAppend(*static_cast<WavWriterRecord*>(context), samples, count);
}

}  // namespace

bool WavOpen(WavWriterRecord& wav, const char* path) {
    // Clears the record without closing a file it may hold, so the caller must close that first.
    wav = WavWriterRecord{};
    if (path == nullptr) return false;
    wav.file = std::fopen(path, "wb");
    if (wav.file == nullptr) return false;
    if (!WriteHeader(wav)) {
        WavClose(wav);
        return false;
    }
    return true;
}

void WavAppend(WavWriterRecord& wav, const int16_t* samples, int count) {
    if (wav.file == nullptr || wav.failed || count <= 0) return;
    // Added in 64 bits because a 32-bit sum could wrap past the limit. A block that does not fit
    // is refused whole.
    if (static_cast<uint64_t>(wav.dataBytes) + 2ull * static_cast<uint64_t>(count) > MaxDataBytes) {
        wav.failed = true;
        return;
    }
    uint8_t bytes[ChunkSamples * 2];
    for (int done = 0; done < count;) {
        const int n = count - done < ChunkSamples ? count - done : ChunkSamples;
        for (int i = 0; i < n; ++i) Put16(bytes + 2 * i, static_cast<uint16_t>(samples[done + i]));
        const size_t written = std::fwrite(bytes, 1, 2 * static_cast<size_t>(n), wav.file);
        // Only whole samples are counted, so the header never covers a torn one.
        wav.dataBytes += static_cast<uint32_t>(written & ~size_t{1});
        if (written != 2 * static_cast<size_t>(n)) {
            wav.failed = true;
            break;
        }
        done += n;
    }
    // Also runs after a short write, so the header takes in the samples that did reach the file.
    if (!WriteHeader(wav)) wav.failed = true;
}

void WavClose(WavWriterRecord& wav) {
    if (wav.file != nullptr) std::fclose(wav.file);
    wav.file = nullptr;
}

bool StartAudioRecording(Console& c, const char* path) {
    // Must come before WavOpen, which would otherwise overwrite the handle of a recording still
    // running.
    StopAudioRecording(c);
    if (!WavOpen(c.AudioRecording, path)) return false;
    if (!AddAudioSink(c, RecordingSink, &c.AudioRecording)) {
        WavClose(c.AudioRecording);
        return false;
    }
    return true;
}

void StopAudioRecording(Console& c) {
    RemoveAudioSink(c, RecordingSink, &c.AudioRecording);
    WavClose(c.AudioRecording);
}
