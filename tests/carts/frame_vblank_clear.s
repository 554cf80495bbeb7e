; When the vertical-blank flag drops. Frame k's NMI handler waits 20 + k
; lines without touching $2002, then reads it twice: the first read lands
; about 58 cycles into picture line 4 + k, the second right after it.
;   RESULTS+k: first read of frame k; RESULTS+8+k: second read
HAS_NMI = 1
.include "test.inc"
frame = $10
reset:
        lda #0
        sta frame
        lda #$80
        sta $2000           ; NMI at the start of vertical blank
        DONE

nmi:
        lda frame
        clc
        adc #20
        tay
        jsr delay
        lda $2002
        ldx frame
        sta RESULTS,x
        lda $2002
        sta RESULTS+8,x
        inc frame
        rti

; Y lines of 114 cycles, then 26 more (less one for the last BNE).
delay:
@line:  ldx #21
@spin:  dex
        bne @spin           ; 104
        bit $00
        dey
        bne @line           ; 114 per line
        ldx #5
@pad:   dex
        bne @pad            ; 24
        rts
.assert >delay = >*, error, "delay loop crosses a page"
