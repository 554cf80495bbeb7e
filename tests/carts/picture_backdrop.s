; config: nrom_chr.cfg
; Rendering on over an empty name table: every picture pixel shows the
; backdrop colour $21; the borders stay black.
MASK = $1E
.include "picture.inc"
setup:
        lda #0
        jsr fill_names
        PPU_AT $3F00
        lda #$21
        sta PPUDATA
        rts
