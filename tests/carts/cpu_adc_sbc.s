; ADC and SBC results with their flags; D is ignored. Each case stores A
; and then the status byte.
.include "test.inc"

.macro CASE op, setup, first, second
        setup
        lda #first
        op #second
        sta RESULTS+0,x
        php
        pla
        sta RESULTS+1,x
        inx
        inx
.endmacro

reset:
        ldx #0
        CASE adc, clc, $7F, $01     ; $80 N V
        CASE adc, clc, $FF, $01     ; $00 Z C
        CASE adc, sec, $01, $01     ; $03
        CASE adc, clc, $50, $50     ; $A0 N V
        CASE sbc, sec, $00, $01     ; $FF N
        CASE sbc, sec, $80, $01     ; $7F V C
        CASE sbc, sec, $50, $B0     ; $A0 N V
        CASE sbc, clc, $05, $02     ; $02 C (borrow in)
        sed
        CASE adc, clc, $09, $01     ; $0A D: no decimal adjust
        CASE sbc, sec, $10, $01     ; $0F D
        cld
        DONE
