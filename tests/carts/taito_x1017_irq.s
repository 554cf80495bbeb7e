; Taito X1-017: $00/$01 are a cycle count ($7EFE low, $7EFF high) that the
; board turns into scanlines, 114 cycles each.
; Turns rendering on (the counter moves only while it is), loads the counter
; from $00/$01, enables it and slides on NOPs (2 cycles each):
;   CPU cycles before the IRQ = 40 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 82
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda #$18            ; 2
        sta $2001           ; 4  background and sprites on
        lda $00             ; 3
        sta $7EFE           ; 4  cycles, low byte
        lda $01             ; 3
        sta $7EFF           ; 4  high byte; counter = cycles / 114
        lda #2              ; 2
        sta $7EFD           ; 4  enabled (bit 1)
.endmacro

.include "irq_slide.inc"
