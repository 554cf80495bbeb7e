; FME-7: loads the counter from $00/$01 through parameters 14 and 15,
; enables it with parameter 13 and slides on NOPs (2 cycles each):
;   CPU cycles before the IRQ = 52 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 69
HAS_IRQ = 1
.include "test.inc"

reset:  lda #<slide         ; 2
        sta RESULTS+3       ; 4
        lda #>slide         ; 2
        sta RESULTS+4       ; 4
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
