; NMI switched on after the vertical-blank flag rose: no NMI in that frame,
; one in the next.
;   RESULTS+0: NMIs taken; RESULTS+1: 1 once the NMI is enabled
HAS_NMI = 1
.include "test.inc"
reset:
:       bit $2002
        bpl :-              ; wait for vertical blank
        lda #$80
        sta $2000
        inc RESULTS+1
        DONE

nmi:
        inc RESULTS+0
        rti
