/*
 * Keeps the console's table of audio sinks packed in the order they were added, and passes each
 * mixed block to the host first, then to the sinks in that order.
 */
#include "sound/audio_sink.h"
#include "console/machine.h"


bool AddAudioSink(Console& c, AudioSinkFunction sink, void* context) {
    if (sink == nullptr || c.AudioSinks.count == MaxAudioSinks) return false;
    // Function and context together identify a sink, so one function may be installed twice with
    // different contexts.
    for (int i = 0; i < c.AudioSinks.count; ++i)
        if (c.AudioSinks.sinks[i].sink == sink && c.AudioSinks.sinks[i].context == context) return false;
    c.AudioSinks.sinks[c.AudioSinks.count++] = {sink, context};
    return true;
}

void RemoveAudioSink(Console& c, AudioSinkFunction sink, void* context) {
    for (int i = 0; i < c.AudioSinks.count; ++i) {
        if (c.AudioSinks.sinks[i].sink == sink && c.AudioSinks.sinks[i].context == context) {
            // Closing the gap keeps the delivery order and leaves the used entries at 0 to count -
            // 1.
            for (int j = i + 1; j < c.AudioSinks.count; ++j) c.AudioSinks.sinks[j - 1] = c.AudioSinks.sinks[j];
            --c.AudioSinks.count;
            return;
        }
    }
}

void DeliverAudio(Console& c, const int16_t* samples, int count) {
    // While fast-forwarding the host gets nothing: its queue runs dry into
    // silence and starts afresh afterwards, rather than playing too fast.
    if (c.Host && c.Host->playAudio && !c.HostSoundMuted) c.Host->playAudio(samples, count);
    for (int i = 0; i < c.AudioSinks.count; ++i) c.AudioSinks.sinks[i].sink(c.AudioSinks.sinks[i].context, samples, count);
}
