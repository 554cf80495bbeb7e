; 6000 INC $10 in a row from the reset address, 5 cycles and 2 bytes each:
; after a frame the CPU has run 5 x (pc - reset) / 2 cycles.
.include "test.inc"
reset:
.repeat 6000
        inc $10
.endrep
        DONE
