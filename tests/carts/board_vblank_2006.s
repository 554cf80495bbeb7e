; A $2006 pair written as the frame begins, in vertical blank, which puts the
; picture's split at its first line; a runner that clears the split at line 0
; rather than at line 240 forgets it before the picture starts.
.include "test.inc"
reset:
        lda #$21
        sta $2006
        lda #$00
        sta $2006
        DONE
