; config: nrom_chr.cfg
; PPUMASK bit 0: the backdrop colour $16 shows as the grey of its row ($10-$1F:
; level 22).
MASK = $1F
.include "picture.inc"
setup:
        lda #0
        jsr fill_names
        PPU_AT $3F00
        lda #$16
        sta PPUDATA
        rts
