; CMP, CPX, CPY and BIT flags. V survives the compares.
.include "test.inc"

.macro STATUS
        php
        pla
        sta RESULTS,y
        iny
.endmacro

reset:
        ldy #0
        ; CMP $40 with A = $40 and V set by BIT: Z C, V kept
        lda #$40
        sta $10
        bit $10
        cmp #$40
        STATUS
        clv
        lda #$40
        cmp #$41            ; N, no C
        STATUS
        ldx #$80
        cpx #$01            ; C, N clear ($7F)
        STATUS
        lda #$05
        sta $11
        ldx #$05
        cpx $11             ; Z C
        STATUS
        lda #$02
        sta $12
        ldx #$01
        cpx $12             ; N ($FF), no C
        STATUS
        ldx #$10
        stx $13
        cpx $13             ; Z C (CPX zero page)
        STATUS
        lda #$C0
        sta $14
        lda #$00
        clc
        bit $14             ; Z N V
        STATUS
        lda #$3F
        sta $15
        lda #$01
        clc
        bit $15             ; nothing
        STATUS
        lda #$FF
        sta $0280
        lda #$7F
        clc
        bit $0280           ; N V, Z clear (absolute), A unchanged
        sta $30
        STATUS
        lda $30
        sta RESULTS,y
        DONE
