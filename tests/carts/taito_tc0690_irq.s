; Taito TC0690: the latch from $00, written to $C000; $C001 reloads the
; counter at the next line, $C002 enables it. Turns rendering on (the
; counter moves only while it is) and slides on NOPs (2 cycles each):
;   CPU cycles before the IRQ = 35 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 48
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda #$18            ; 2
        sta $2001           ; 4  background and sprites on
        lda $00             ; 3
        sta $C000           ; 4  latch
        sta $C001           ; 4  reload
        sta $C002           ; 4  enabled
.endmacro

.include "irq_slide.inc"
