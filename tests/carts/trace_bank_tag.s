; Switches the trace on with a $4031 read, then writes to the board's
; register area from program ROM and from RAM, so that the trace shows the
; dispatcher's bank tags of both blocks (mapper 0: the writes change nothing).
.include "test.inc"

reset:
        ldx #$FF
        txs
        lda $4031
        lda #$01
        sta $8000           ; from the first program page
        ldx #stub_end - stub
:       lda stub-1,x
        sta $0200-1,x
        dex
        bne :-
        jsr $0200           ; the same write from RAM
        DONE

stub:
        lda #$00
        sta $8000
        rts
stub_end:
