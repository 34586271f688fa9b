; VeltoNES start-up demo: a scrolling, colour-cycling backdrop, the name in
; large letters, a bouncing ball and a short tune on the pulse and triangle.
; Assemble: ca65 demo.s -o demo.o && ld65 -C demo.cfg demo.o -o demo.nes

.segment "HEADER"
    .byte "NES", $1A
    .byte 1              ; 16 KB PRG
    .byte 1              ; 8 KB CHR
    .byte $01            ; vertical mirroring, mapper 0
    .byte $00
    .res 8, 0

PPUCTRL   = $2000
PPUMASK   = $2001
PPUSTATUS = $2002
OAMADDR   = $2003
PPUSCROLL = $2005
PPUADDR   = $2006
PPUDATA   = $2007
OAMDMA    = $4014
APUSTATUS = $4015
FRAMECTR  = $4017

.segment "ZEROPAGE"
frame:      .res 1
scroll_x:   .res 1
ball_x:     .res 1
ball_y:     .res 1
ball_dx:    .res 1
ball_dy:    .res 1
note_index: .res 1
note_timer: .res 1
ptr:        .res 2
nmi_done:   .res 1
cycle:      .res 1

.segment "BSS"
.align 256
oam: .res 256

.segment "CODE"

reset:
    sei
    cld
    ldx #$40
    stx FRAMECTR
    ldx #$FF
    txs
    inx
    stx PPUCTRL
    stx PPUMASK
    stx $4010
    bit PPUSTATUS
@vblank1:
    bit PPUSTATUS
    bpl @vblank1
    lda #0
    tax
@clear:
    sta $00,x
    sta $0100,x
    sta $0200,x
    sta $0400,x
    sta $0500,x
    sta $0600,x
    sta $0700,x
    inx
    bne @clear
    lda #$F0            ; hide every sprite
@hide:
    sta oam,x
    inx
    bne @hide
@vblank2:
    bit PPUSTATUS
    bpl @vblank2

    jsr load_palette
    jsr draw_backdrop
    jsr draw_title

    lda #100
    sta ball_x
    lda #150
    sta ball_y
    lda #1
    sta ball_dx
    sta ball_dy
    lda #1
    sta note_timer

    lda #%00001111      ; pulse 1, pulse 2, triangle, noise on
    sta APUSTATUS

    lda #%10000000      ; NMI on
    sta PPUCTRL
    lda #%00011110      ; background and sprites, left column too
    sta PPUMASK

main_loop:
    lda nmi_done
    beq main_loop
    lda #0
    sta nmi_done
    jsr move_ball
    jsr play_music
    jmp main_loop

; ---- drawing set-up ----

load_palette:
    lda #$3F
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldx #0
@loop:
    lda palette,x
    sta PPUDATA
    inx
    cpx #32
    bne @loop
    rts

; Both nametables: diagonal stripes of tiles 1-4.
draw_backdrop:
    lda #$20
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldy #0              ; row
@row:
    ldx #0              ; column (64 across both tables is done by two passes)
@col:
    txa
    clc
    adc ptr             ; row offset
    and #3
    clc
    adc #1
    sta PPUDATA
    inx
    cpx #32
    bne @col
    inc ptr
    iny
    cpy #30
    bne @row
    ; attributes of the first table: alternate palettes
    ldx #64
    lda #%11100100
@attr:
    sta PPUDATA
    dex
    bne @attr
    ; second table, the same stripes
    lda #0
    sta ptr
    lda #$24
    sta PPUADDR
    lda #$00
    sta PPUADDR
    ldy #0
@row2:
    ldx #0
@col2:
    txa
    clc
    adc ptr
    and #3
    clc
    adc #1
    sta PPUDATA
    inx
    cpx #32
    bne @col2
    inc ptr
    iny
    cpy #30
    bne @row2
    ldx #64
    lda #%00011011
@attr2:
    sta PPUDATA
    dex
    bne @attr2
    rts

; A dark band across rows 12-15 of both tables, with the name in white
; letters on row 13 (attribute row 3 uses palette 3).
draw_title:
    lda #$21
    jsr draw_band
    lda #$25
    jsr draw_band
    rts

; A = high byte of the nametable ($21 or $25).
draw_band:
    pha
    sta PPUADDR
    lda #$80            ; row 12
    sta PPUADDR
    lda #0
    ldx #128            ; rows 12-15 blank
@blank:
    sta PPUDATA
    dex
    bne @blank
    pla
    pha
    sta PPUADDR
    lda #$AC            ; row 13, column 12
    sta PPUADDR
    ldx #0
@text:
    lda title,x
    beq @attributes
    sta PPUDATA
    inx
    bne @text
@attributes:
    pla
    clc
    adc #2              ; $23 or $27
    sta PPUADDR
    lda #$D8            ; attribute row 3
    sta PPUADDR
    lda #$FF
    ldx #8
@attr:
    sta PPUDATA
    dex
    bne @attr
    rts

; ---- per frame ----

move_ball:
    lda ball_x
    clc
    adc ball_dx
    sta ball_x
    cmp #8
    bcc @flip_x
    cmp #240
    bcc @x_ok
@flip_x:
    lda #0
    sec
    sbc ball_dx
    sta ball_dx
@x_ok:
    lda ball_y
    clc
    adc ball_dy
    sta ball_y
    cmp #16
    bcc @flip_y
    cmp #208
    bcc @y_ok
@flip_y:
    lda #0
    sec
    sbc ball_dy
    sta ball_dy
@y_ok:
    lda ball_y
    sta oam+0
    lda #$0B            ; ball tile
    sta oam+1
    lda #%00000000
    sta oam+2
    lda ball_x
    sta oam+3
    rts

play_music:
    dec note_timer
    bne @done
    lda #12
    sta note_timer
    ldx note_index
    lda melody,x
    beq @rest
    tay
    lda #%10011100      ; duty 2, constant volume 12
    sta $4000
    lda #%00000000
    sta $4001
    lda period_lo,y
    sta $4002
    lda period_hi,y
    ora #%00001000      ; length index 1: a short note
    sta $4003
@rest:
    lda bass,x
    beq @next
    tay
    lda #%10011000
    sta $4008
    lda period_lo,y
    lsr a               ; one octave up keeps the bass audible
    sta $400A
    lda period_hi,y
    ora #%00001000
    sta $400B
@next:
    inx
    cpx #32
    bne @store
    ldx #0
@store:
    stx note_index
@done:
    rts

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
    ; colour cycling of palette 1 every 8 frames
    lda frame
    and #7
    bne @no_cycle
    inc cycle
    lda #$3F
    sta PPUADDR
    lda #$05
    sta PPUADDR
    lda cycle
    and #$0F
    tax
    lda cycle_colours,x
    sta PPUDATA
@no_cycle:
    inc scroll_x
    lda scroll_x
    sta PPUSCROLL
    lda #0
    sta PPUSCROLL
    lda #%10000000
    sta PPUCTRL
    inc frame
    lda #1
    sta nmi_done
    pla
    tay
    pla
    tax
    pla
irq:
    rti

.segment "RODATA"

palette:
    .byte $0F, $01, $02, $0C,  $0F, $06, $16, $26,  $0F, $09, $19, $29,  $0F, $30, $30, $30
    .byte $0F, $28, $38, $30,  $0F, $16, $27, $30,  $0F, $12, $22, $30,  $0F, $1A, $2A, $30

cycle_colours:
    .byte $11, $12, $13, $14, $15, $16, $17, $18, $19, $1A, $1B, $1C, $21, $22, $23, $24

; Tile numbers of the letters (see CHARS).
title:
    .byte $05, $06, $07, $08, $09, $0A, $06, $0C, 0   ; V E L T O N E S

; Note numbers: 1 C4, 2 D4, 3 E4, 4 F4, 5 G4, 6 A4, 7 B4, 8 C5, 0 rest.
melody:
    .byte 1, 3, 5, 8, 5, 3, 1, 0,  4, 6, 8, 6, 4, 0, 5, 0
    .byte 5, 7, 2, 5, 7, 2, 5, 0,  8, 5, 3, 1, 3, 5, 8, 0
bass:
    .byte 1, 0, 0, 0, 1, 0, 0, 0,  4, 0, 0, 0, 4, 0, 0, 0
    .byte 5, 0, 0, 0, 5, 0, 0, 0,  1, 0, 0, 0, 1, 0, 0, 0

; Timer periods (CPU clock / (16 f) - 1) for the notes above, index 0 unused.
period_lo:
    .byte 0, <426, <380, <338, <319, <284, <253, <225, <213
period_hi:
    .byte 0, >426, >380, >338, >319, >284, >253, >225, >213

.segment "VECTORS"
    .word nmi, reset, irq

.segment "CHARS"
; 0: blank
    .res 16, 0
; 1-4: stripe tiles, each a diagonal band in its own colours
    .byte $C0,$E0,$70,$38,$1C,$0E,$07,$03, $00,$00,$00,$00,$00,$00,$00,$00
    .byte $03,$07,$0E,$1C,$38,$70,$E0,$C0, $03,$07,$0E,$1C,$38,$70,$E0,$C0
    .byte $00,$00,$00,$00,$00,$00,$00,$00, $C0,$E0,$70,$38,$1C,$0E,$07,$03
    .byte $18,$3C,$7E,$FF,$FF,$7E,$3C,$18, $00,$18,$3C,$7E,$7E,$3C,$18,$00
; 5: V
    .byte $C3,$C3,$C3,$C3,$66,$66,$3C,$18, $C3,$C3,$C3,$C3,$66,$66,$3C,$18
; 6: E
    .byte $FF,$C0,$C0,$FC,$C0,$C0,$C0,$FF, $FF,$C0,$C0,$FC,$C0,$C0,$C0,$FF
; 7: L
    .byte $C0,$C0,$C0,$C0,$C0,$C0,$C0,$FF, $C0,$C0,$C0,$C0,$C0,$C0,$C0,$FF
; 8: T
    .byte $FF,$18,$18,$18,$18,$18,$18,$18, $FF,$18,$18,$18,$18,$18,$18,$18
; 9: O
    .byte $3C,$66,$C3,$C3,$C3,$C3,$66,$3C, $3C,$66,$C3,$C3,$C3,$C3,$66,$3C
; A: N
    .byte $C3,$E3,$F3,$DB,$CF,$C7,$C3,$C3, $C3,$E3,$F3,$DB,$CF,$C7,$C3,$C3
; B: ball (sprite)
    .byte $3C,$7E,$FF,$FF,$FF,$FF,$7E,$3C, $00,$18,$3C,$7C,$7C,$38,$00,$00
; C: S
    .byte $7E,$C3,$C0,$7E,$03,$03,$C3,$7E, $7E,$C3,$C0,$7E,$03,$03,$C3,$7E
