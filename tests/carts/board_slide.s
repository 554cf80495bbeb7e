; A slide of NOPs (2 cycles, 1 byte each) long enough for two frames of any
; runner, so an interrupt's return address tells to the cycle when it came.
; Both handlers log the interrupt and what $2002 read in it, and take the
; same 61 cycles, entry excluded:
;   CPU cycles before the k-th interrupt = 2 x (return address - reset) + 61 k
;   RESULTS+0: 4 x interrupts logged (the log wraps after 16)
;   RESULTS+1+4k: 0 IRQ / 1 NMI; +2/+3: return address; +4: $2002 in the handler
HAS_NMI = 1
HAS_IRQ = 1
.include "test.inc"
LOG = RESULTS+1

reset:
.repeat 32000
        nop
.endrep
        DONE

nmi:    lda #1              ; 2
        bne log             ; 3
irq:    lda #0              ; 2
        beq log             ; 3
log:    ldy RESULTS         ; 4
        sta LOG,y           ; 5
        tsx                 ; 2
        lda $0102,x         ; 4  pushed pc, low byte (above the pushed P)
        sta LOG+1,y         ; 5
        lda $0103,x         ; 4
        sta LOG+2,y         ; 5
        lda $2002           ; 4
        sta LOG+3,y         ; 5
        tya                 ; 2
        clc                 ; 2
        adc #4              ; 2
        and #$3F            ; 2
        sta RESULTS         ; 4
        rti                 ; 6
.assert >nmi = >*, error, "handler branches cross a page"
