; Square 2: period $17C (111860 / 380 = 294 Hz), 25 % duty, constant
; volume 15 and length halt: a tone that neither fades nor times out.
.include "test.inc"

reset:
        lda #$02
        sta $4015           ; square 2 on
        lda #$00
        sta $4005           ; no sweep
        lda #$7F            ; duty 1, length halt, constant volume 15
        sta $4004
        lda #$7C
        sta $4006           ; period low
        lda #$01            ; length index 0, period high 1
        sta $4007
        DONE
