/*
 * Collects the trace text in a fixed buffer of the console: formatted text goes through
 * TraceAppendFormat to TraceAppend, which cuts it at the end, while SetTraceActive decides whether
 * instructions take the slow path.
 */
#include "trace/trace.h"
#include "console/machine.h"
#include "console/units.h"
#include "save/state_io.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

void TraceAppend(Console& c, const char* text) {
    if (!c.TraceLog.buffer) c.TraceLog.buffer = std::make_unique<char[]>(TraceCapacity);
    const size_t room = TraceCapacity - c.TraceLog.traceLength;
    size_t length = std::strlen(text);
    if (length > room) length = room;
    std::memcpy(c.TraceLog.buffer.get() + c.TraceLog.traceLength, text, length);
    c.TraceLog.traceLength += static_cast<uint32_t>(length);
}

void SetTraceActive(Console& c, bool on) {
    c.TraceLog.traceActive = on;
    c.TraceLog.everyInstruction = on || c.DebugWatch.breakArmed;
}

void TraceAppendFormat(Console& c, const char* format, ...) {
    // A text longer than 255 characters is cut here before it reaches the buffer.
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    TraceAppend(c, line);
}


const UnitRecord TraceUnit = {
    .name = "trace",
    .clear = InitTrace,
    .powerOn = InitTrace,
};
