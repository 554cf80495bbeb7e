; config: nrom_chr.cfg
; A stand-in disk-system BIOS for the tests (32 KB of program and 8 KB of
; patterns behind an iNES header, as the adapter's BIOS file is laid out;
; its header also says mapper 20, so it runs as an iNES image on the
; adapter too). It turns the disk timer on and lets each timer interrupt
; fetch the current disk byte through $4031: the handler stores it at
; SIDE_BYTES + n, a second read in the same line at SECOND_READ + n, and the
; byte into the adapter's RAM at $6000 + n, for the first 256 interrupts.
; Every NMI records how many interrupts have been taken so far.
HAS_NMI = 1
HAS_IRQ = 1
PRG_BANKS = 2
CHR_BANKS = 1
MAPPER = 20
.include "test.inc"

COUNT       = $0300     ; 16-bit count of timer interrupts taken
FRAMES      = $0302     ; NMIs taken
SIDE_BYTES  = $0400     ; first read of $4031 in interrupt n
SECOND_READ = $0500     ; second read of $4031 in the same interrupt
AT_NMI      = $0600     ; AT_NMI + f: COUNT (low byte) at the NMI of frame f
ADAPTER_RAM = $6000

reset:
        sei
        ldx #$FF
        txs
        lda #$80            ; the disk timer on
        sta $4023
        lda #$80            ; NMI on
        sta $2000
        cli
        DONE

irq:
        pha
        txa
        pha
        ldx COUNT+1
        bne @counted        ; only the first 256 are recorded
        ldx COUNT
        lda $4031
        sta SIDE_BYTES,x
        sta ADAPTER_RAM,x
        lda $4031
        sta SECOND_READ,x
@counted:
        inc COUNT
        bne :+
        inc COUNT+1
:       pla
        tax
        pla
        rti

nmi:
        pha
        txa
        pha
        inc FRAMES
        ldx FRAMES
        lda COUNT
        sta AT_NMI,x
        pla
        tax
        pla
        rti

.segment "CHARS"
        .byte $C3, $3C, $A5, $5A
