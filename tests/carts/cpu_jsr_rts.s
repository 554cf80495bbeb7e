; JSR pushes the address of its own last byte; RTS adds one to what it
; pulls. Results: the pushed low and high bytes, two arrival marks, and the
; call site's address.
.include "test.inc"
reset:
        ldx #$FF
        txs
        lda #<call_site
        sta RESULTS+4
        lda #>call_site
        sta RESULTS+5
call_site:
        jsr sub
        lda #$01
        sta RESULTS+2       ; came back
        lda #>(target-1)
        pha
        lda #<(target-1)
        pha
        rts
        DONE
target:
        lda #$01
        sta RESULTS+3
        DONE
sub:
        tsx
        lda $0101,x
        sta RESULTS+0       ; low byte of call_site + 2
        lda $0102,x
        sta RESULTS+1       ; high byte
        rts
