; Square 2 at period $17C with constant volume, switched between 15 and 4
; in every frame's NMI: a level that changes at every frame boundary.
HAS_NMI = 1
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
        lda #$80
        sta $2000           ; NMI at every vertical blank
        DONE

nmi:
        lda $10
        eor #$0B            ; volume 15 <-> 4
        sta $10
        ora #$70            ; duty 1, length halt, constant volume
        sta $4004
        rti
