; VRC7 (mapper 85): latch at $E010, control at $F000.
;   CPU cycles before the IRQ = 28 + 2 x (return address - slide)
MAPPER = 85
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda $00             ; 3
        sta $E010           ; 4  latch
        lda $01             ; 3
        sta $F000           ; 4  control: the counter restarts from the latch
.endmacro

.include "vrc_irq.inc"
