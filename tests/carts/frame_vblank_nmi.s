; The one instruction between the vertical-blank flag and the NMI. The main
; code is a run of LDX $2002, so the handler finds in X what the last read
; before the NMI saw: $80 only when exactly one instruction ran after the
; flag rose (any earlier read saw it clear, any later one saw it cleared by
; that read). The pushed return address tells how many reads ran.
;   RESULTS+0: X in the handler; +1/+2: return address; +3/+4: `slide`
HAS_NMI = 1
.include "test.inc"
reset:
        lda #$80
        sta $2000           ; NMI at the start of vertical blank
slide:                      ; slot i starts 6 + 4i cycles after reset
.repeat 400
        ldx $2002
.endrep
        DONE

nmi:
        stx RESULTS+0
        tsx
        lda $0102,x         ; pushed pc, low byte (above the pushed P)
        sta RESULTS+1
        lda $0103,x
        sta RESULTS+2
        lda #<slide
        sta RESULTS+3
        lda #>slide
        sta RESULTS+4
        DONE
