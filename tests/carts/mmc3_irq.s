; MMC3 (mapper 4) running on: rendering on, the scanline counter armed in
; every vertical blank to fire 100 lines into the picture. The NMI switches
; the $A000 program bank and a pattern bank and steps a square tone; the IRQ
; acknowledges, re-enables and moves the scroll mid-picture. The counts:
;   RESULTS+0: IRQs taken; $11: NMIs taken; $12: a byte read from $A000
MAPPER = 4
HAS_IRQ = 1
HAS_NMI = 1
.include "test.inc"

reset:  sei
        ldx #$FF
        txs
        lda #0
        sta $2000
        sta $2001
:       bit $2002
        bpl :-
:       bit $2002
        bpl :-
        lda #$3F
        sta $2006
        lda #$00
        sta $2006
        ldx #0
:       txa
        ora #$10
        sta $2007
        inx
        cpx #32
        bne :-
        ; Some pattern bytes, so that tiles show.
        lda #$00
        sta $2006
        sta $2006
        ldx #0
:       stx $2007
        inx
        bne :-
        lda #$01
        sta $4015
        lda #$BF
        sta $4000
        lda #100
        sta $C000
        sta $C001
        sta $E001
        lda #$18
        sta $2001
        lda #$80
        sta $2000
        cli
loop:   inc $10
        jmp loop

nmi:    pha
        txa
        pha
        lda #100
        sta $C000
        sta $C001
        sta $E001
        inc $11
        lda #7
        sta $8000
        lda $11
        and #3
        sta $8001
        tax
        lda $A100,x
        sta $12
        lda #2
        sta $8000
        lda $11
        lsr a
        and #7
        sta $8001
        lda $11
        sta $4002
        lda #$08
        sta $4003
        lda #0
        sta $2005
        sta $2005
        pla
        tax
        pla
        rti

irq:    pha
        sta $E000
        sta $E001
        inc RESULTS
        lda RESULTS
        sta $2005
        sta $2005
        pla
        rti
