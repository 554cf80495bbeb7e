; A battery cartridge for runs of the whole program: each run adds one to
; RUNS ($6000, kept in the battery file between runs) and leaves $5A at
; $7FFF, the last byte of the battery RAM.
BATTERY = 1
.include "test.inc"

RUNS = $6000

reset:
        inc RUNS
        lda #$5A
        sta $7FFF
        lda RUNS
        sta RESULTS+0
        DONE
