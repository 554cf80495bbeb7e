; Irem H-3001: the counter runs down from 255 - $00, written to $9005.
; Turns rendering on (the counter moves only while it is), loads the counter
; from $00/$01, enables it and slides on NOPs (2 cycles each):
;   CPU cycles before the IRQ = 33 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 65
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda #$18            ; 2
        sta $2001           ; 4  background and sprites on
        lda $00             ; 3
        sta $9005           ; 4  counter = 255 - value
        lda #$80            ; 2
        sta $9003           ; 4  enabled
.endmacro

.include "irq_slide.inc"
