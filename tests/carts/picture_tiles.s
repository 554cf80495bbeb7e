; config: nrom_chr.cfg
; Solid tiles on two palettes: tile 1 fills the name table; tile row 2
; (lines 16-23) holds tiles 1 2 3 0 in columns 0-3; attribute byte 0 gives
; its bottom-left quadrant (rows 2-3, columns 0-1) palette 1 ($16 $27 $30),
; everything else has palette 0 ($01 $11 $21) over the backdrop $0F.
MASK = $1E
.include "picture.inc"
setup:
        lda #1
        jsr fill_names
        PPU_AT $2040
        lda #1
        sta PPUDATA
        lda #2
        sta PPUDATA
        lda #3
        sta PPUDATA
        lda #0
        sta PPUDATA
        PPU_AT $23C0
        lda #$10                ; bottom-left quadrant: palette 1
        sta PPUDATA
        PPU_AT $3F00
        ldx #0
:       lda palette,x
        sta PPUDATA
        inx
        cpx #8
        bne :-
        rts
palette:
        .byte $0F, $01, $11, $21, $0F, $16, $27, $30
