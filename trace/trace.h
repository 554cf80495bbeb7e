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

// Empties the buffer, switches tracing off and fills the disassembly tables.
void InitTrace();
// One line for the instruction at pc; called by the loop while tracing.
void TraceInstruction();

// The CPU and picture-unit registers, dumped at the start of every drawn
// line while tracing.
void DumpCpuRegisters();
void DumpPpuRegisters();
// A CPU byte for the trace, read without side effects: registers read as 0.
uint8_t PeekCpu(uint32_t address);
// End-of-frame lines: sprite 0 and the backdrop, then the sound registers.
void AppendSpriteZeroLine();
void DumpApuRegisters();
// Writes the collected text to "trace.txt" in the current directory.
bool WriteTraceFile();

// Disassembly tables: mnemonic and operand format by opcode.
extern char MnemonicTable[256][16];
extern uint8_t AddressingModeTable[256];
