; BRK at $C000 pushes $C0, $02 and the status with B set, leaves B set in P,
; config: nrom_brk.cfg
; and a PHP in the handler pushes B set as well.
HAS_IRQ = 1
.include "test.inc"


reset:
        ldx #$FF
        txs
        lda #$00
        pha
        plp                 ; P = 0
        jmp brk_site

irq:
        php                 ; B still set in P
        tsx
        lda $0101,x         ; this PHP's byte
        sta RESULTS+3
        lda $0102,x         ; the status BRK pushed
        sta RESULTS+2
        lda $0103,x         ; return address low
        sta RESULTS+1
        lda $0104,x         ; return address high
        sta RESULTS+0
        DONE

.segment "BRKSITE"
brk_site:
        brk
        .byte $00
