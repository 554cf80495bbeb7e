; Namco 106: the runner disarms the counter as each frame begins, so the NMI
; handler, which comes at the frame's start, loads it from $00/$01 through
; $5000 (low) and $5800 (high, bit 7 enabling) and slides on NOPs (2 cycles
; each). The test turns the NMI on before the first frame.
;   CPU cycles before the IRQ, NMI entry excluded = 28 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 19
HAS_NMI = 1
ARM_IN_NMI = 1
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda $00             ; 3
        sta $5000           ; 4  counter low byte
        lda $01             ; 3
        sta $5800           ; 4  high byte; bit 7 arms it
.endmacro

.include "irq_slide.inc"
