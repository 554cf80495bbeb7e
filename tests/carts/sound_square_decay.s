; Square 1: period $0FE (111860 / 254 = 440 Hz), 50 % duty, decaying
; envelope of rate 3 (5040 down by 315 a frame: silent after 16 frames).
.include "test.inc"

reset:
        lda #$01
        sta $4015           ; square 1 on
        lda #$00
        sta $4001           ; no sweep
        lda #$83            ; duty 2, length counter on, envelope rate 3
        sta $4000
        lda #$FE
        sta $4002           ; period low
        lda #$08            ; length index 1 (127 frames), period high 0
        sta $4003
        DONE
