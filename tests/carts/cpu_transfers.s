; Transfers and increments set N and Z from the 8-bit result; each case
; stores the status byte. TXS is the one transfer that sets no flag.
.include "test.inc"

.macro STATUS
        php
        pla
        sta RESULTS,x
        inx
.endmacro

reset:
        ldx #0
        lda #$80
        tay                 ; N
        STATUS
        lda #$00
        tay                 ; Z
        STATUS
        ldy #$FF
        iny                 ; Z
        STATUS
        ldy #$00
        dey                 ; N
        STATUS
        ldy #$7F
        lda #$00
        tya                 ; neither
        STATUS
        ldy #$40
        iny                 ; neither
        STATUS
        txa
        tay                 ; keep the index in Y from here
        ldx #$C0
        txs
        tsx                 ; N
        php
        pla
        sta RESULTS,y
        ldx #$FF
        txs
        DONE
