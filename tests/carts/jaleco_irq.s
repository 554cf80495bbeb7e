; Jaleco SS88006: writes the counter from $00/$01 nibble by nibble to
; $E000-$E003, enables it at $F000 and slides on NOPs (2 cycles each):
;   CPU cycles before the IRQ = 58 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 18
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda $00             ; 3
        sta $E000           ; 4  bits 0-3 (the board takes bits 0-3 of the value)
        lsr a               ; 2
        lsr a               ; 2
        lsr a               ; 2
        lsr a               ; 2
        sta $E001           ; 4  bits 4-7
        lda $01             ; 3
        sta $E002           ; 4  bits 8-11
        lsr a               ; 2
        lsr a               ; 2
        lsr a               ; 2
        lsr a               ; 2
        sta $E003           ; 4  bits 12-15
        lda #1              ; 2
        sta $F000           ; 4  counting enabled
.endmacro

.include "irq_slide.inc"
