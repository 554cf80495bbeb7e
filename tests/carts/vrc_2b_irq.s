; VRC4 wired as mapper 23: latch nibbles at $F000 and $F004, control at $F008.
;   CPU cycles before the IRQ = 40 + 2 x (return address - slide)
MAPPER = 23
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda $00             ; 3
        sta $F000           ; 4  latch bits 0-3
        lsr a               ; 2
        lsr a               ; 2
        lsr a               ; 2
        lsr a               ; 2
        sta $F004           ; 4  latch bits 4-7: the latch takes effect
        lda $01             ; 3
        sta $F008           ; 4  control
.endmacro

.include "vrc_irq.inc"
