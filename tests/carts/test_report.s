; Reports through the $6000 test protocol, its outcome chosen by the buttons
; held at power-on: none passes, A fails with code 3, B asks for a reset and
; passes after it, Select never finishes, Start never shows the signature.
; Battery-backed, so that a second run finds the last run's report in RAM.
BATTERY = 1
.include "test.inc"

STATUS = $6000
TEXT   = $6004
MARK   = $6100          ; $5A: the reset this cartridge asked for has come
PAD    = $10            ; A in bit 7 ... Right in bit 0

reset:
        sei
        cld
        ldx #$FF
        txs
        jsr read_pad
        lda MARK
        cmp #$5A
        beq after_reset
        lda PAD
        and #$10            ; Start: no signature ever
        bne idle
        lda #$80
        sta STATUS
        lda #$DE
        sta $6001
        lda #$B0
        sta $6002
        lda #$61
        sta $6003
        ldx #10
        jsr wait_frames
        lda PAD
        and #$20            ; Select: runs for ever
        bne idle
        lda PAD
        and #$40            ; B: a reset first
        bne ask_reset
        lda PAD
        and #$80            ; A: fails
        bne fail
        ldx #passed - texts
        jsr put_text
        lda #0
        sta STATUS
idle:   DONE

fail:   ldx #failed - texts
        jsr put_text
        lda #3
        sta STATUS
        DONE

ask_reset:
        lda #$5A
        sta MARK
        lda #$81
        sta STATUS
        DONE

after_reset:
        lda #0
        sta MARK
        lda #$80
        sta STATUS
        ldx #5
        jsr wait_frames
        ldx #again - texts
        jsr put_text
        lda #0
        sta STATUS
        DONE

; Controller 1's buttons into PAD.
read_pad:
        lda #1
        sta $4016
        lda #0
        sta $4016
        ldx #8
@bit:   lda $4016
        lsr a
        rol PAD
        dex
        bne @bit
        rts

; X vertical blanks.
wait_frames:
@wait:  bit $2002
        bpl @wait
        dex
        bne @wait
        rts

; The text at texts + X, with its zero, to TEXT.
put_text:
        ldy #0
@copy:  lda texts,x
        sta TEXT,y
        beq @done
        inx
        iny
        bne @copy
@done:  rts

texts:
passed: .byte "all passed", 10, 0
failed: .byte "failed: code 3", 0
again:  .byte "passed after reset", 0
