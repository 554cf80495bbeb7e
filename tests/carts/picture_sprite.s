; config: nrom_chr.cfg
; One 8x8 sprite of solid colour 3 (sprite palette 0: $30) at X 100 with Y
; byte 50 over an empty background: its top row is line 51. The left
; column is clipped (PPUMASK bit 1 and 2 clear) so a second sprite at X 0
; does not show.
MASK = $18
.include "picture.inc"
setup:
        lda #0
        jsr fill_names
        PPU_AT $3F00
        lda #$0F
        sta PPUDATA
        PPU_AT $3F13
        lda #$30
        sta PPUDATA
        lda #50                 ; sprite 0: Y, tile 3, attributes 0, X 100
        sta $0200
        lda #3
        sta $0201
        lda #0
        sta $0202
        lda #100
        sta $0203
        lda #80                 ; sprite 1 at X 0, hidden by the clip
        sta $0204
        lda #3
        sta $0205
        lda #0
        sta $0206
        sta $0207
        rts
