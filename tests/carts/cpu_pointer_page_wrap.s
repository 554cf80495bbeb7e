; Zero-page pointers at $FF take their high byte from $0100 (not $0000), and
; JMP ($10FF) takes its high byte from $1100 (RAM $0100), not $1000.
.include "test.inc"
reset:
        lda #$34
        sta $FF
        lda #$02
        sta $0100          ; pointer $0234 when the high byte comes from $0100
        lda #$09
        sta $00            ; pointer $0934 if it wrapped to $0000
        lda #$A5
        sta $0234
        lda #$5A
        sta $0235
        lda #$EE
        sta $0934
        sta $0935

        ldx #0
        lda ($FF,x)
        sta RESULTS+0      ; $A5
        ldy #1
        lda ($FF),y
        sta RESULTS+1      ; $5A

        lda #<landed
        sta $FF
        lda #>landed
        sta $0100
        lda #>wrong
        sta $00
        jmp ($10FF)
wrong:
        lda #$EE
        sta RESULTS+2
        DONE
landed:
        lda #$01
        sta RESULTS+2
        DONE
