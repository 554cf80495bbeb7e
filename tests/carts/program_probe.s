; A probe for runs of the whole program. Every reset adds one to RESETS
; (RAM survives a console reset); every NMI counts the frame and records
; controller 1's eight buttons (A first, in bit 7) and the $4017 byte for
; frames 1-255. Writes $A5 to $6000 as a marker for RAM dumps.
HAS_NMI = 1
.include "test.inc"

FRAMES  = $0300         ; 16-bit frame count
RESETS  = $0302
BUTTONS = $0400         ; BUTTONS + n: buttons seen in frame n
EXPANSION = $0500       ; EXPANSION + n: $4017 in frame n

reset:
        sei
        ldx #$FF
        txs
        inc RESETS
        lda #$A5
        sta $6000
        lda #$80            ; NMI on
        sta $2000
        cli
        DONE

nmi:
        inc FRAMES
        bne :+
        inc FRAMES+1
:       lda #1
        sta $4016
        lda #0
        sta $4016
        ldx #8
@bit:   lda $4016
        lsr a
        rol $10
        dex
        bne @bit
        ldy FRAMES+1
        bne @done           ; only the first 255 frames are recorded
        ldy FRAMES
        lda $10
        sta BUTTONS,y
        lda $4017
        sta EXPANSION,y
@done:  rti
