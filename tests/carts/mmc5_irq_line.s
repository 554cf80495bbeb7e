; MMC5 line compare loaded by the game: every NMI writes the byte at $00 to
; $5203 (target line, which also enables) and, when $01 is non-zero, $01 to
; $5204 (enable bit 7). The CPU then runs a slide of NOPs (2 cycles each),
; so an IRQ's return address tells when it came:
;   CPU cycles from reset to the IRQ = 2 x (return - slide) + 8 + NMI handler
;   NMI handler: 26 cycles, 29 when it writes $5204
;   RESULTS+0: IRQs taken; +1/+2: return address of the first
MAPPER = 5
HAS_NMI = 1
HAS_IRQ = 1
.include "test.inc"

reset:  lda #$80            ; 2  NMI at vertical blank
        sta $2000           ; 4
        cli                 ; 2
slide:
.repeat 30000
        nop
.endrep
        DONE

nmi:    pha                 ; 3
        lda $00             ; 3
        sta $5203           ; 4
        lda $01             ; 3
        beq :+              ; 2/3
        sta $5204           ; 4
:       pla                 ; 4
        rti                 ; 6

irq:    pha
        txa
        pha
        tsx
        lda RESULTS
        bne :+
        lda $0104,x         ; pushed pc, low byte (above A, X and P)
        sta RESULTS+1
        lda $0105,x
        sta RESULTS+2
:       inc RESULTS
        pla
        tax
        pla
        rti

