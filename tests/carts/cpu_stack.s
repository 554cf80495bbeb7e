; The stack wraps within page 1: a push at S = $00 stores at $0100 and
; leaves S = $FF; a pull at S = $FF reads $0100. TXS sets no flags.
.include "test.inc"
reset:
        ldx #$00
        lda #$80            ; N set, Z clear
        txs                 ; S = $00; flags unchanged
        php                 ; stored at $0100, S wraps to $FF
        pla                 ; S back to $00, reads $0100
        sta RESULTS+0       ; $80: TXS left N and Z alone
        ldx #$00
        txs
        lda #$42
        pha                 ; stored at $0100
        tsx
        stx RESULTS+1       ; $FF
        lda $0100
        sta RESULTS+2       ; $42
        lda #$00
        pla                 ; S $FF -> $00, reads $0100
        sta RESULTS+3       ; $42
        tsx
        stx RESULTS+4       ; $00
        DONE
