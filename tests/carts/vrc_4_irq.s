; VRC4 (mapper 21): latch nibbles at $F000 and $F040, control at $F080.
;   CPU cycles before the IRQ = 40 + 2 x (return address - slide)
MAPPER = 21
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda $00             ; 3
        sta $F000           ; 4  latch bits 0-3
        lsr a               ; 2
        lsr a               ; 2
        lsr a               ; 2
        lsr a               ; 2
        sta $F040           ; 4  latch bits 4-7: the latch takes effect
        lda $01             ; 3
        sta $F080           ; 4  control
.endmacro

.include "vrc_irq.inc"
