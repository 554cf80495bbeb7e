; Shifts, rotates and INC/DEC on A and memory; results then status.
.include "test.inc"

.macro KEEP
        sta RESULTS,y
        php
        pla
        sta RESULTS+1,y
        iny
        iny
.endmacro


reset:
        ldy #0
        clc
        lda #$81
        asl a               ; $02 C
        KEEP
        lda #$01
        lsr a               ; $00 Z C
        KEEP
        sec
        lda #$80
        rol a               ; $01 C
        KEEP
        sec
        lda #$01
        ror a               ; $80 N C
        KEEP
        clc
        lda #$40
        rol a               ; $80 N
        KEEP

        ; memory forms: status stored straight after the operation
        lda #$FF
        sta $20
        inc $20             ; $00 Z
        php
        pla
        sta RESULTS+1,y
        lda $20
        sta RESULTS,y
        iny
        iny

        lda #$00
        sta $0421
        ldx #1
        dec $0420,x         ; $FF N
        php
        pla
        sta RESULTS+1,y
        lda $0421
        sta RESULTS,y
        iny
        iny

        lda #$C1
        sta $22
        clc
        ror $22             ; $60 C
        php
        pla
        sta RESULTS+1,y
        lda $22
        sta RESULTS,y
        iny
        iny

        lda #$81
        sta $0430
        sec
        asl $0430           ; $02 C
        php
        pla
        sta RESULTS+1,y
        lda $0430
        sta RESULTS,y
        DONE
