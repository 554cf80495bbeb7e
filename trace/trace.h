// The in-memory debug trace: one frame's instructions, unit registers and
// board writes, collected as text from the moment $4031 is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct Console;

constexpr size_t TraceCapacity = 1048576;

struct TraceLogRecord {
    std::unique_ptr<char[]> buffer;  // TraceCapacity bytes, made when the first text comes
    uint32_t traceLength;  // bytes of text in buffer
    bool traceActive;      // tracing is on until the end of the frame
    // Every instruction takes the loop's slow path (WatchInstruction): on
    // while tracing or while a break is armed, and only then.
    bool everyInstruction;
};


// Appends text; what does not fit in the buffer is dropped.
void TraceAppend(Console& c, const char* text);
// printf-style convenience over TraceAppend.
void TraceAppendFormat(Console& c, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Empties the buffer and switches tracing off (an armed break stays).
void InitTrace(Console& c);
// Switches tracing on or off, and with it the loop's slow path.
void SetTraceActive(Console& c, bool on);
// One line for the instruction at pc; called by the loop while tracing.
void TraceInstruction(Console& c);

// The CPU and picture-unit registers, dumped at the start of every drawn
// line while tracing.
void DumpCpuRegisters(Console& c);
void DumpPpuRegisters(Console& c);
// A CPU byte for the trace, read without side effects: registers read as 0.
uint8_t PeekCpu(Console& c, uint32_t address);
// End-of-frame lines: sprite 0 and the backdrop, then the sound registers.
void AppendSpriteZeroLine(Console& c);
void DumpApuRegisters(Console& c);
// Writes the collected text to "trace.txt" in the current directory.
bool WriteTraceFile(Console& c);

