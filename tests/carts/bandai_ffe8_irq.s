; FFE F8: loads the 16-bit value at $00/$01 through $4502/$4503 (the second
; write also enables counting) and slides on NOPs (2 cycles each):
;   CPU cycles before the IRQ = 28 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 17
HAS_IRQ = 1
.include "test.inc"

.macro LOAD_COUNTER
        lda $00             ; 3
        sta $4502           ; 4  counter bits 0-7
        lda $01             ; 3
        sta $4503           ; 4  bits 8-15; loads $FFFF minus the value, enabled
.endmacro

.include "irq_slide.inc"
