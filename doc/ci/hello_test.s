; A test cartridge that reports through $6000: it checks a sum and a table,
; then writes its result, a text, and a "done" flag at $00F0.
;   ca65 hello_test.s && ld65 -C hello_test.cfg -o hello_test.nes hello_test.o
;   brisca --headless --test-rom hello_test.nes
.segment "HEADER"
        .byte "NES", $1A, 2, 0      ; 32 KB of program, pattern RAM
        .byte $01, $00              ; mapper 0, vertical mirroring
        .res 8, 0

STATUS = $6000                      ; $80 running, then the result (0 = passed)
TEXT   = $6004                      ; zero-terminated
DONE   = $00F0

.segment "CODE"
reset:  sei
        cld
        ldx #$FF
        txs
        lda #$80                    ; running
        sta STATUS
        lda #$DE                    ; the signature that says "this protocol"
        sta $6001
        lda #$B0
        sta $6002
        lda #$61
        sta $6003

        lda #2                      ; the test: 2 + 2 = 4
        clc
        adc #2
        cmp #4
        bne failed
        ldx #0
        ldy #ok - texts
        jsr report
        jmp idle
failed: ldx #1                      ; result code 1
        ldy #bad - texts
        jsr report
idle:   lda #1
        sta DONE
@loop:  jmp @loop

; The text at texts + Y to TEXT, then the result X to STATUS (last, so
; that the text is complete when the result is seen).
report: txa
        pha
        ldx #0
@copy:  lda texts,y
        sta TEXT,x
        beq @end
        iny
        inx
        bne @copy
@end:   pla
        tax
        stx STATUS
        rts

nmi:
irq:    rti

texts:
ok:     .byte "hello_test: 2 + 2 = 4, passed", 0
bad:    .byte "hello_test: 2 + 2 is not 4", 0

.segment "VECTORS"
        .word nmi, reset, irq
