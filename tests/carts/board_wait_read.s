; Waits as many 114-cycle lines as the test puts at $00 (low byte) and $01
; (high byte) without touching the picture unit, then reads $2002 twice: the
; first read starts 15 cycles into that many lines (25 when the low byte is
; not 0, about 20 more per 256 lines).
;   RESULTS+0: the first read; RESULTS+1: the second
.include "test.inc"
rounds = $02

reset:
        lda $01             ; 3
        sta rounds          ; 3
        beq @low            ; 3
@round: ldy #0              ; 256 lines
        jsr lines
        dec rounds
        bne @round
@low:   ldy $00             ; 3
        beq @read           ; 3, or 2 and then 114 Y + 11
        jsr lines
@read:  lda $2002
        sta RESULTS+0
        lda $2002
        sta RESULTS+1
        DONE

; Y lines of 114 cycles (Y = 0: 256), one less for the last BNE.
lines:
@line:  ldx #21             ; 2
@spin:  dex
        bne @spin           ; 104
        bit $00             ; 3
        dey                 ; 2
        bne @line           ; 3
        rts
.assert >lines = >*, error, "line loop crosses a page"
