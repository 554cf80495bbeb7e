; FFE F8: loads the 16-bit value at $00/$01 through $4502/$4503 (the second
; write also enables counting) and slides on NOPs (2 cycles each):
;   CPU cycles before the IRQ = 28 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 17
HAS_IRQ = 1
.include "test.inc"

reset:  lda #<slide         ; 2
        sta RESULTS+3       ; 4
        lda #>slide         ; 2
        sta RESULTS+4       ; 4
        lda $00             ; 3
        sta $4502           ; 4  counter bits 0-7
        lda $01             ; 3
        sta $4503           ; 4  bits 8-15; loads $FFFF minus the value, enabled
        cli                 ; 2
slide:
.repeat 20000
        nop
.endrep
        DONE

; Logs the first IRQ's return address; counts them all.
irq:    pha
        lda RESULTS
        bne :+
        tsx
        lda $0103,x         ; pushed pc, low byte (above A and P)
        sta RESULTS+1
        lda $0104,x
        sta RESULTS+2
:       inc RESULTS
        pla
        rti
