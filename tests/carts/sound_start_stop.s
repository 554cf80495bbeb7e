; Square 2 at period $0FE with constant volume 15, turned on and off through
; $4015 every third frame: a tone that starts and stops in mid-wave.
HAS_NMI = 1
.include "test.inc"

reset:
        lda #$00
        sta $4005           ; no sweep
        lda #$7F            ; duty 1, length halt, constant volume 15
        sta $4004
        lda #$FE
        sta $4006           ; period low
        lda #$00            ; length index 0, period high 0
        sta $4007
        lda #$80
        sta $2000           ; NMI at every vertical blank
        DONE

nmi:
        inc $10
        lda $10
        cmp #3
        bne done
        lda #0
        sta $10
        lda $11
        eor #$02            ; square 2 on <-> off
        sta $11
        sta $4015
        beq done
        lda #$01            ; a fresh length count after the channel was off
        sta $4007
done:
        rti
