; Calls the routine at $8000 of bank 0, then the one at the same address of
; bank 1, each with known A, X and Y (Y tells the calls apart), tracing from
; the $4031 read on. Assembled with its debug file, whose labels name both.
; config: uxrom.cfg
; debug info
PRG_BANKS = 4
MAPPER = 2
.include "test.inc"

.segment "BANK0"
bank0_entry:
        lda #$A0
        rts

.segment "BANK1"
bank1_entry:
        lda #$B1
        rts

.segment "CODE"
reset:
        ldx #$FF
        txs
        lda $4031
        lda #0
        sta bank_numbers    ; the bank number written where the ROM holds it
        lda #$11
        ldx #$22
        ldy #$01
        jsr bank0_entry
        sta RESULTS
        lda #1
        sta bank_numbers+1
        lda #$11
        ldx #$22
        ldy #$02
        jsr bank1_entry
        sta RESULTS+1
        DONE

bank_numbers:
        .byte 0, 1, 2, 3
