; Sunsoft-3: loads the counter from $00/$01 through $C000 (high byte first),
; enables it with bit 4 at $D000 and slides on NOPs (2 cycles each):
;   CPU cycles before the IRQ = 34 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 67
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda $01             ; 3
        sta $C000           ; 4  high byte
        lda $00             ; 3
        sta $C000           ; 4  low byte
        lda #$10            ; 2
        sta $D000           ; 4  counting enabled
.endmacro

.include "irq_slide.inc"
