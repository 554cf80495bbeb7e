; config: cheat_probe.cfg
; For cheat codes: every frame copies a program ROM byte ($9000, $11) to
; $0200, the RAM byte $0300 to $0201, and runs code at $C000 whose
; immediate operand ($C001, $22) goes to $0202; $0300 counts frames.
HAS_NMI = 1
.include "test.inc"

reset:
        sei
        ldx #$FF
        txs
        lda #$80            ; NMI on
        sta $2000
        cli
        DONE

nmi:
        lda $9000
        sta $0200
        lda $0300
        sta $0201
        jsr immediate
        sta $0202
        inc $0300
        rti

.segment "ROMBYTE"
        .byte $11

.segment "CODEC000"
immediate:
        lda #$22
        rts
