; Taito TC0190: the counter runs down from 256 - $00, written to $C000.
; Turns rendering on (the counter moves only while it is), loads the counter
; from $00/$01, enables it and slides on NOPs (2 cycles each):
;   CPU cycles before the IRQ = 33 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 33
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda #$18            ; 2
        sta $2001           ; 4  background and sprites on
        lda $00             ; 3
        sta $C000           ; 4  counter = 256 - value
        lda #1              ; 2
        sta $C001           ; 4  enabled
.endmacro

.include "irq_slide.inc"
