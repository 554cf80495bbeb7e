; config: nrom_chr.cfg
; Tile 4 everywhere (columns 0-3 colour 1, 4-7 colour 2) scrolled left by
; 4: pixel 0 shows column 4 of the first tile, so pixels 0-3 are colour 2
; and 4-7 colour 1.
MASK = $1E
SCROLL_X = 4
.include "picture.inc"
setup:
        lda #4
        jsr fill_names
        PPU_AT $3F00
        lda #$0F
        sta PPUDATA
        lda #$16
        sta PPUDATA
        lda #$2A
        sta PPUDATA
        rts
