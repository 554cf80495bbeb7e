// The in-memory debug trace: one frame's instructions, unit registers and
// board writes, collected as text from the moment $4031 is read.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t TraceCapacity = 1048576;

struct TraceLogRecord {
    char buffer[TraceCapacity];
    uint32_t traceLength;  // bytes of text in buffer
    bool traceActive;      // tracing is on until the end of the frame
};

extern TraceLogRecord TraceLog;

// Appends text; what does not fit in the buffer is dropped.
void TraceAppend(const char* text);
// printf-style convenience over TraceAppend.
void TraceAppendFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// One line for the instruction at pc; called by the loop while tracing.
void TraceInstruction();
