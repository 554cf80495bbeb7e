; config: nrom.cfg
; Pattern RAM: the start-up writes tile 1 (solid colour 1) and fills the
; name table with it, then polls controller 1; once A is held it waits for
; vertical blank and writes tile 1's high plane, turning it colour 3, and
; idles. Nothing else is ever written after start-up.
.include "test.inc"

PPUCTRL   = $2000
PPUMASK   = $2001
PPUSTATUS = $2002
PPUSCROLL = $2005
PPUADDR   = $2006
PPUDATA   = $2007
JOY1      = $4016

.macro PPU_AT address
        bit PPUSTATUS
        lda #>(address)
        sta PPUADDR
        lda #<(address)
        sta PPUADDR
.endmacro

reset:
        sei
        ldx #$FF
        txs
        lda #0
        sta PPUCTRL
        sta PPUMASK
        jsr wait_vblank
        jsr wait_vblank
        PPU_AT $0010            ; tile 1: low plane set, high plane clear
        lda #$FF
        jsr put8
        lda #0
        jsr put8
        PPU_AT $2000            ; 960 names of tile 1, 64 attributes of 0
        lda #1
        ldx #0
        ldy #3
:       sta PPUDATA
        inx
        bne :-
        dey
        bne :-
        ldx #192
:       sta PPUDATA
        dex
        bne :-
        lda #0
        ldx #64
:       sta PPUDATA
        dex
        bne :-
        PPU_AT $3F00
        lda #$0F
        sta PPUDATA
        lda #$16
        sta PPUDATA
        lda #$27
        sta PPUDATA
        lda #$30
        sta PPUDATA
        jsr wait_vblank
        jsr show
wait_a:
        lda #1
        sta JOY1
        lda #0
        sta JOY1
        lda JOY1                ; A first
        and #1
        beq wait_a
        jsr wait_vblank
        PPU_AT $0018            ; tile 1's high plane
        lda #$FF
        jsr put8
        jsr show
        DONE

; Scroll 0, table $2000, background on.
show:
        bit PPUSTATUS
        lda #0
        sta PPUSCROLL
        sta PPUSCROLL
        sta PPUCTRL
        lda #$0A
        sta PPUMASK
        rts

put8:
        ldx #8
:       sta PPUDATA
        dex
        bne :-
        rts

wait_vblank:
        bit PPUSTATUS
:       bit PPUSTATUS
        bpl :-
        rts
