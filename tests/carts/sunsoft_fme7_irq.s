; FME-7: loads the counter from $00/$01 through parameters 14 and 15,
; enables it with parameter 13 and slides on NOPs (2 cycles each):
;   CPU cycles before the IRQ = 52 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 69
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda #14             ; 2
        sta $8000           ; 4  command: counter bits 0-7
        lda $00             ; 3
        sta $A000           ; 4
        lda #15             ; 2
        sta $8000           ; 4  command: counter bits 8-15
        lda $01             ; 3
        sta $A000           ; 4
        lda #13             ; 2
        sta $8000           ; 4  command: IRQ control
        lda #1              ; 2
        sta $A000           ; 4  counting enabled
.endmacro

.include "irq_slide.inc"
