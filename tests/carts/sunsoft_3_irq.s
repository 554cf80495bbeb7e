; Sunsoft-3: loads the counter from $00/$01 through $C000 (high byte first),
; enables it with bit 4 at $D000 and slides on NOPs (2 cycles each):
;   CPU cycles before the IRQ = 34 + 2 x (return address - slide)
;   RESULTS+0: IRQs taken; +1/+2: the first one's return address;
;   +3/+4: the address of slide
MAPPER = 67
HAS_IRQ = 1
.include "test.inc"

reset:  lda #<slide         ; 2
        sta RESULTS+3       ; 4
        lda #>slide         ; 2
        sta RESULTS+4       ; 4
        lda $01             ; 3
        sta $C000           ; 4  high byte
        lda $00             ; 3
        sta $C000           ; 4  low byte
        lda #$10            ; 2
        sta $D000           ; 4  counting enabled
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
