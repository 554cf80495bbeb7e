; VRC6 (mapper 24): latch at $F000, control at $F001.
;   CPU cycles before the IRQ = 28 + 2 x (return address - slide)
MAPPER = 24
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda $00             ; 3
        sta $F000           ; 4  latch
        lda $01             ; 3
        sta $F001           ; 4  control: the pending latch loads the counter
.endmacro

.include "vrc_irq.inc"
