/*
 * Keeps a packed table of callback and context pairs and calls them in installation order with
 * each block.
 */
#include "sound/audio_sink.h"

namespace {

struct InstalledSink {
    AudioSinkFunction sink;
    void* context;
};

InstalledSink Sinks[MaxAudioSinks];
int SinkCount;

}  // namespace

bool AddAudioSink(AudioSinkFunction sink, void* context) {
    if (sink == nullptr || SinkCount == MaxAudioSinks) return false;
    // One function may be installed twice with different contexts.
    for (int i = 0; i < SinkCount; ++i)
        if (Sinks[i].sink == sink && Sinks[i].context == context) return false;
    Sinks[SinkCount++] = {sink, context};
    return true;
}

void RemoveAudioSink(AudioSinkFunction sink, void* context) {
    for (int i = 0; i < SinkCount; ++i) {
        if (Sinks[i].sink == sink && Sinks[i].context == context) {
            // Shifting down keeps the order and leaves no gap, since delivery calls every entry
            // below SinkCount without a null check.
            for (int j = i + 1; j < SinkCount; ++j) Sinks[j - 1] = Sinks[j];
            --SinkCount;
            return;
        }
    }
}

void DeliverAudio(const int16_t* samples, int count) {
    for (int i = 0; i < SinkCount; ++i) Sinks[i].sink(Sinks[i].context, samples, count);
}
