; A fixed, busy mix of everyday instructions for the CPU benchmark: table
; copies through (zp),Y, sums with abs,X, zero-page counters, shifts,
; compares and branches, stack traffic and subroutine calls. Runs forever.

.segment "CODE"

src    = $10        ; pointer to the source table
dst    = $12        ; pointer to the destination buffer
count  = $14
sum    = $15
seed   = $16

reset:
        sei
        ldx #$FF
        txs
        lda #<table
        sta src
        lda #>table
        sta src+1
        lda #$00
        sta dst
        lda #$03
        sta dst+1
        lda #$5A
        sta seed

main:
        ; copy 128 bytes through indirect pointers
        ldy #$7F
@copy:  lda (src),y
        sta (dst),y
        dey
        bpl @copy

        ; sum them with absolute indexed reads
        lda #0
        sta sum
        clc
        ldx #$7F
@sum:   adc $0300,x
        bcc @nc
        inc sum
        clc
@nc:    dex
        bne @sum

        ; a pseudo-random walk with shifts, logic and compares
        ldx #32
@rand:  jsr step
        cmp #$80
        bcs @hi
        and #$3F
        ora #$01
        sta $0400,x
        jmp @next
@hi:    eor #$A5
        lsr a
        sta $0400,x
@next:  dex
        bne @rand

        ; stack traffic and zero-page read-modify-write
        ldy #16
@stack: pha
        txa
        pha
        inc count
        asl count
        rol sum
        pla
        tax
        pla
        dey
        bne @stack

        jmp main

step:   lda seed
        asl a
        bcc @noeor
        eor #$1D
@noeor: sta seed
        rts

table:
        .repeat 128, i
        .byte (i * 37 + 11) & $FF
        .endrepeat

nmi:
irq:    rti

.segment "VECTORS"
        .word nmi, reset, irq
