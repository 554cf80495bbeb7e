; MMC5 line compare loaded by the game: the runner disarms the compare as
; each frame begins, so the NMI handler, which comes at the frame's start,
; writes the byte at $00 to $5203 (target line, which also enables) and, when
; $01 is non-zero, $01 to $5204 (enable bit 7), then slides on NOPs (2 cycles
; each). The test turns the NMI on before the first frame.
;   CPU cycles before the IRQ, NMI entry excluded = 27 + 2 x (return address - slide),
;   30 + ... when $01 is non-zero
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 5
HAS_NMI = 1
ARM_IN_NMI = 1
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda $00             ; 3
        sta $5203           ; 4  target line
        lda $01             ; 3
        beq :+              ; 3 taken, 2 not
        sta $5204           ; 4  enable bit 7
:
.endmacro

.include "irq_slide.inc"
