; Bandai FCG: loads the cycle counter from $00/$01 through $600B/$600C,
; enables it at $600A and slides on NOPs (2 cycles each), so the return
; address of the first IRQ tells to the cycle when it came:
;   CPU cycles before the IRQ = 34 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 16
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda $00             ; 3
        sta $600B           ; 4  counter bits 0-7
        lda $01             ; 3
        sta $600C           ; 4  counter bits 8-15
        lda #1              ; 2
        sta $600A           ; 4  counting enabled
.endmacro

.include "irq_slide.inc"
