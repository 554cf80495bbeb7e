; Controller 2's microphone: every NMI counts the frame and records $4016's
; bit 2 (the microphone) for frames 1-255 at MIC + n.
HAS_NMI = 1
.include "test.inc"

FRAMES = $0300
MIC    = $0400

reset:
        sei
        ldx #$FF
        txs
        lda #$80            ; NMI on
        sta $2000
        cli
        DONE

nmi:
        inc FRAMES
        beq @done           ; only the first 255 frames are recorded
        ldy FRAMES
        lda $4016
        and #$04
        sta MIC,y
@done:  rti
