// Runs a fixed instruction mix in scanline-sized slices, as the frame
// runners do, and reports emulated CPU cycles per second of host time.
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/bench.h"
#include "bench/bench_console.h"
#include "cpu/cpu.h"

extern const unsigned char CpuMixProgram[];
extern const size_t CpuMixProgramSize;

namespace {

constexpr size_t ProgramSize = 0x8000;
// The slack past the last page lets an instruction in the final bytes have its operands fetched
// without leaving the array.
alignas(64) uint8_t Program[ProgramSize + FetchSlack];

void LoadMix() {
    std::memset(tc.LowMemory, 0, sizeof tc.LowMemory);
    std::memcpy(Program, CpuMixProgram, CpuMixProgramSize < ProgramSize ? CpuMixProgramSize : ProgramSize);
    tc.PrgBankTable[0] = tc.LowMemory + 0x6000;
    for (int w = 0; w < 4; ++w) tc.PrgBankTable[1 + w] = Program + w * 0x2000;
    // The windows must be mapped first: a 6502 reset takes its start address from $FFFC, which
    // lies in the last one.
    PowerOnReset(tc);
    Reset(tc);
}

}  // namespace

int BenchCpu(int argc, char** argv) {
    double seconds = argc > 0 ? std::atof(argv[0]) : 3.0;
    if (seconds <= 0) seconds = 3.0;
    LoadMix();

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    int64_t cycles = 0;
    int32_t carry = 0;
    auto now = start;
    while (now < end) {
        // One frame's worth of lines between clock reads.
        for (int line = 0; line < 262; ++line) {
            const int32_t budget = 114 - carry;
            // RunCycles returns how far it ran past its budget, and the next line gets that much
            // less. With an overshoot of 3, 117 cycles count here and the next budget is 111, so
            // the average stays 114 a line.
            carry = RunCycles(tc, budget);
            cycles += budget + carry;
        }
        now = Clock::now();
    }
    const double elapsed = std::chrono::duration<double>(now - start).count();
    std::printf("emulated %lld cycles in %.3f s\n", static_cast<long long>(cycles), elapsed);
    std::printf("cpu_cycles_per_second=%lld\n", static_cast<long long>(cycles / elapsed));
    return 0;
}
