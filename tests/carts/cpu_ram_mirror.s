; $55 written to $0800 reads back at $0000, $1000 and $1800.
.include "test.inc"
reset:
        lda #$55
        sta $0800
        lda $0000
        sta RESULTS+0
        lda $1000
        sta RESULTS+1
        lda $1800
        sta RESULTS+2
        DONE
