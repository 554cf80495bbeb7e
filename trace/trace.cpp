/*
 * Gathers trace text in one global buffer of fixed size: formatted text is first cut to 255
 * characters, then appended like plain text, without a terminator, as far as room remains.
 */
#include "trace/trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

TraceLogRecord TraceLog;

void TraceAppend(const char* text) {
    const size_t room = TraceCapacity - TraceLog.traceLength;
    size_t length = std::strlen(text);
    if (length > room) length = room;
    std::memcpy(TraceLog.buffer + TraceLog.traceLength, text, length);
    TraceLog.traceLength += static_cast<uint32_t>(length);
}

void TraceAppendFormat(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    TraceAppend(line);
}

