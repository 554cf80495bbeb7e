; Tengen RAMBO-1: the latch from $00, the counter's clock from $02 (0: the
; picture's lines, 1: CPU cycles / 4), written to $C001, which reloads the
; counter at its next clock. Turns rendering on, enables the IRQ and slides
; on NOPs (2 cycles each); the handler disables the IRQ at $E000:
;   CPU cycles before the IRQ = 38 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 64
HAS_IRQ = 1
IRQ_OFF = $E000
.include "test.inc"

.macro LOAD_COUNTER
        lda #$18            ; 2
        sta $2001           ; 4  background and sprites on
        lda $00             ; 3
        sta $C000           ; 4  latch
        lda $02             ; 3
        sta $C001           ; 4  clock, reload
        sta $E001           ; 4  enabled
.endmacro

.include "irq_slide.inc"
