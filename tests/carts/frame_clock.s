; A clock for timing within a frame: Y:X counts polls of $2002, 13 cycles
; each on both paths, so poll n starts 7 + 13n cycles after reset. The poll
; that sees the sprite-0 hit (bit 6) stores its count and stops; an IRQ
; stores the count it interrupted and counts itself.
;   RESULTS+0/1: count at the hit; +2/3: count at the IRQ; +4: IRQs taken
HAS_IRQ = 1
.include "test.inc"
reset:
        ldx #0              ; 2
        ldy #0              ; 2
        jmp poll            ; 3
wrap:   iny                 ; 2
poll:   bit $2002           ; 4
        bvs hit             ; 2
        inx                 ; 2
        beq wrap            ; 3 (+2 for INY) or 2
        jmp poll            ; 3
.assert >wrap = >*, error, "clock loop crosses a page"

hit:
        stx RESULTS+0
        sty RESULTS+1
        DONE

irq:
        stx RESULTS+2
        sty RESULTS+3
        inc RESULTS+4
        rti
