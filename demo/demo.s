; Brisca's demo cartridge: a scrolling checkerboard with the program's name,
; a ball that the d-pad moves (A and B change its colour and play a blip),
; and a little tune on the two pulse channels and the triangle.

PPUCTRL   = $2000
PPUMASK   = $2001
PPUSTATUS = $2002
OAMADDR   = $2003
PPUSCROLL = $2005
PPUADDR   = $2006
PPUDATA   = $2007
OAMDMA    = $4014
JOYPAD1   = $4016
APUSTATUS = $4015

BUTTON_A      = $80
BUTTON_B      = $40
BUTTON_SELECT = $20
BUTTON_START  = $10
BUTTON_UP     = $08
BUTTON_DOWN   = $04
BUTTON_LEFT   = $02
BUTTON_RIGHT  = $01

oam = $0200             ; sprite page copied by DMA every frame

.segment "HEADER"
        .byte "NES", $1A, 2, 1, $01, $00
        .res 8, 0

.segment "ZEROPAGE"
frameReady: .res 1
buttons:    .res 1
previous:   .res 1
ballX:      .res 1
ballY:      .res 1
ballColour: .res 1
scrollX:    .res 1
noteTimer:  .res 1
noteIndex:  .res 1
blipTimer:  .res 1
pointer:    .res 2

.segment "CODE"

reset:
        sei
        cld
        ldx #$FF
        txs
        lda #0
        sta PPUCTRL
        sta PPUMASK
        bit PPUSTATUS
@vblank1:
        bit PPUSTATUS
        bpl @vblank1
        ldx #0
        lda #0
@clear: sta $00,x
        sta $0300,x
        sta $0400,x
        sta $0500,x
        sta $0600,x
        sta $0700,x
        inx
        bne @clear
        lda #$FF            ; park every sprite below the picture
@hide:  sta oam,x
        inx
        bne @hide
@vblank2:
        bit PPUSTATUS
        bpl @vblank2

        jsr load_palette
        jsr draw_background

        lda #120
        sta ballX
        lda #112
        sta ballY
        lda #$0F            ; all four tone channels on
        sta APUSTATUS
        lda #$40            ; no frame interrupt
        sta $4017

        lda #%10000000      ; NMI on, background and sprites from $0000
        sta PPUCTRL
        lda #%00011110      ; show background and sprites, left column too
        sta PPUMASK

main:
        lda frameReady
        beq main
        lda #0
        sta frameReady
        jsr read_pad
        jsr move_ball
        jsr play_music
        jmp main

; ---- start-up drawing -------------------------------------------------------

load_palette:
        lda #$3F
        sta PPUADDR
        lda #$00
        sta PPUADDR
        ldx #0
@loop:  lda palette,x
        sta PPUDATA
        inx
        cpx #32
        bne @loop
        rts

draw_background:
        ; Both name tables: a checkerboard of tiles 1 and 2 on palette 1.
        lda #$20
        jsr fill_table
        lda #$24
        jsr fill_table
        ; The name, in the middle of the left table.
        lda #$21
        sta PPUADDR
        lda #$CD
        sta PPUADDR
        ldx #0
@name:  lda title,x
        beq @done
        sta PPUDATA
        inx
        bne @name
@done:  rts

fill_table:             ; A = high byte of the table's address
        sta PPUADDR
        lda #$00
        sta PPUADDR
        ldy #0              ; tile row
@row:   ldx #0              ; tile column
@col:   txa
        eor tileRowParity,y
        and #1
        clc
        adc #1
        sta PPUDATA
        inx
        cpx #32
        bne @col
        iny
        cpy #30
        bne @row
        lda #$55            ; attribute bytes: palette 1 everywhere
        ldx #64
@attr:  sta PPUDATA
        dex
        bne @attr
        rts

; ---- per frame ----------------------------------------------------------------

read_pad:
        lda buttons
        sta previous
        lda #1
        sta JOYPAD1
        lda #0
        sta JOYPAD1
        ldx #8
@loop:  lda JOYPAD1
        lsr a
        rol buttons
        dex
        bne @loop
        rts

move_ball:
        lda buttons
        and #BUTTON_LEFT
        beq :+
        dec ballX
        dec ballX
:       lda buttons
        and #BUTTON_RIGHT
        beq :+
        inc ballX
        inc ballX
:       lda buttons
        and #BUTTON_UP
        beq :+
        dec ballY
        dec ballY
:       lda buttons
        and #BUTTON_DOWN
        beq :+
        inc ballY
        inc ballY
:       ; A or B newly pressed: next colour and a blip
        lda previous
        eor #$FF
        and buttons
        and #(BUTTON_A | BUTTON_B)
        beq @place
        inc ballColour
        lda #%10011111      ; 50% duty, constant volume 15
        sta $4004
        lda #$08            ; no sweep
        sta $4005
        lda ballColour
        and #3
        tax
        lda blipPitch,x
        sta $4006
        lda #%00010000      ; length index 2: ten frames, period high 0
        sta $4007
@place:
        ; four sprites make a 16 x 16 ball
        lda ballColour
        and #3
        sta pointer
        ldx #0
        ldy #0
@sprite:
        lda ballY
        clc
        adc ballOffsetY,y
        sta oam,x
        lda ballTile,y
        sta oam+1,x
        lda ballAttr,y
        ora pointer
        sta oam+2,x
        lda ballX
        clc
        adc ballOffsetX,y
        sta oam+3,x
        inx
        inx
        inx
        inx
        iny
        cpy #4
        bne @sprite
        rts

play_music:
        dec noteTimer
        bpl @done
        lda #12
        sta noteTimer
        ldx noteIndex
        inx
        cpx #16
        bne :+
        ldx #0
:       stx noteIndex
        lda melody,x
        beq @rest
        lda #%01110100      ; 25% duty, envelope rate 4
        sta $4000
        lda #$08
        sta $4001
        lda melody,x
        sta $4002
        lda #%01010000      ; length index 10: 30 frames
        sta $4003
@rest:  txa
        and #3
        bne @done
        lda #%10011111      ; triangle: linear counter on
        sta $4008
        txa
        lsr a
        lsr a
        tay
        lda bass,y
        sta $400A
        lda #%00001001      ; length index 1, period high 1
        sta $400B
@done:  rts

nmi:
        pha
        txa
        pha
        tya
        pha
        lda #0
        sta OAMADDR
        lda #>oam
        sta OAMDMA
        inc scrollX
        bit PPUSTATUS
        lda scrollX
        sta PPUSCROLL
        lda #0
        sta PPUSCROLL
        lda #%10000000
        sta PPUCTRL
        lda #1
        sta frameReady
        pla
        tay
        pla
        tax
        pla
irq:    rti

.segment "RODATA"

palette:
        .byte $0F, $11, $21, $30,  $0F, $01, $11, $30,  $0F, $16, $27, $30,  $0F, $1A, $2A, $30
        .byte $0F, $16, $27, $30,  $0F, $12, $22, $30,  $0F, $1A, $2A, $30,  $0F, $14, $24, $30
tileRowParity:
        .repeat 30, i
        .byte i & 1
        .endrepeat
title:  .byte 4, 5, 6, 7, 8, 9, 0          ; B R I S C A
ballOffsetX: .byte 0, 8, 0, 8
ballOffsetY: .byte 0, 0, 8, 8
ballTile:    .byte 3, 3, 3, 3
ballAttr:    .byte $00, $40, $80, $C0      ; one quarter, mirrored into the others
blipPitch:   .byte $40, $50, $60, $70
melody:      .byte $FD, 0, $C9, 0, $A9, $BE, $FD, 0, $E2, 0, $BE, $A9, $96, 0, $A9, $BE
bass:        .byte $AB, $FC, $52, $FC

.segment "VECTORS"
        .word nmi, reset, irq

.segment "CHARS"
        ; tile 0: empty
        .res 16, 0
        ; tile 1: solid colour 1
        .res 8, $FF
        .res 8, $00
        ; tile 2: solid colour 2
        .res 8, $00
        .res 8, $FF
        ; tile 3: top-left quarter of the ball (colours 1 and 3)
        .byte $07, $1F, $3F, $7F, $7F, $FF, $FF, $FF
        .byte $00, $06, $0C, $18, $10, $00, $00, $00
        ; tiles 4-9: B R I S C A in colour 3
.macro LETTER r0, r1, r2, r3, r4, r5, r6, r7
        .byte r0, r1, r2, r3, r4, r5, r6, r7
        .byte r0, r1, r2, r3, r4, r5, r6, r7
.endmacro
        LETTER $FC, $C6, $C6, $FC, $C6, $C6, $FC, $00   ; B
        LETTER $FC, $C6, $C6, $FC, $D8, $CC, $C6, $00   ; R
        LETTER $7E, $18, $18, $18, $18, $18, $7E, $00   ; I
        LETTER $7C, $C6, $C0, $7C, $06, $C6, $7C, $00   ; S
        LETTER $7C, $C6, $C0, $C0, $C0, $C6, $7C, $00   ; C
        LETTER $38, $6C, $C6, $C6, $FE, $C6, $C6, $00   ; A
