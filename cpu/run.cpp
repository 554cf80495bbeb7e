// The instruction loop: fetch at pc, dispatch on the opcode, repeat until
// the budget is met. Interrupts are never polled here. The registers live in
// locals for the whole run and go back to CpuState when it ends (and around
// every call out of the CPU, see cpu/instructions.h).
#include "console/machine.h"
#include "cpu/cpu.h"
#include "cpu/instructions.h"
#include "trace/debug_watch.h"
#include "trace/trace.h"

using namespace cpu_core;

int32_t RunCycles(Console& c, int32_t budget) {
    c.CpuState.budget = budget;
    Registers r = StartRun(c, budget);
    // Each handler ends in its own copy of the fetch and the jump to the next
    // handler, so the host's branch prediction sees which instruction tends
    // to follow which.
#define BRISCA_LABEL_ADDRESS(op, handler) &&op_##op,
    static void* const Handlers[256] = {BRISCA_OPCODE_MAP(BRISCA_LABEL_ADDRESS)};
#undef BRISCA_LABEL_ADDRESS
    const uint8_t* code;
#define BRISCA_NEXT()                                                \
    do {                                                             \
        if (r.left <= 0) goto done;                                  \
        code = CodeAt<true>(r);                                      \
        r.operand = static_cast<uint16_t>(code[1] | (code[2] << 8)); \
        goto* Handlers[code[0]];                                     \
    } while (0)

    // The first instruction runs whatever the budget.
    code = CodeAt<true>(r);
    r.operand = static_cast<uint16_t>(code[1] | (code[2] << 8));
    goto* Handlers[code[0]];

#define BRISCA_HANDLER(op, handler) \
    op_##op : handler(r);           \
    BRISCA_NEXT();
    BRISCA_OPCODE_MAP(BRISCA_HANDLER)
#undef BRISCA_HANDLER
#undef BRISCA_NEXT

done:
    Save(r);
    return -r.left;
}

int32_t RunOneInstruction(Console& c) {
    // Never traced, but a break sees it: the frame runners' one instruction
    // before an NMI, at most once a frame.
    if (c.DebugWatch.breakArmed) WatchBreak(c);
    // A budget of 0 never lets an idle loop be skipped.
    Registers r = StartRun(c, 0);
    Execute(r);
    Save(r);
    return -r.left;
}
