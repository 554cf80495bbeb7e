; Taito TC0190: the counter runs down from 256 - $00, written to $C000.
; Turns rendering on (the counter moves only while it is), loads the counter
; from $00/$01, enables it and slides on NOPs (2 cycles each):
;   CPU cycles before the IRQ = 33 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 33
HAS_IRQ = 1
.include "test.inc"

reset:  lda #<slide         ; 2
        sta RESULTS+3       ; 4
        lda #>slide         ; 2
        sta RESULTS+4       ; 4
        lda #$18            ; 2
        sta $2001           ; 4  background and sprites on
        lda $00             ; 3
        sta $C000           ; 4  counter = 256 - value
        lda #1              ; 2
        sta $C001           ; 4  enabled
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
