; SPDX-License-Identifier: GPL-3.0-or-later
; The player a TAP image carries: it plays the song's bits that follow it on the speaker and
; returns to BASIC. The loader loads it at 32768 and runs it with RANDOMIZE USR 32768.
;
; Each bit is two pulses of equal length: the speaker off for one, on for the other. A pulse
; lasts from one OUT to the next; every way through the loop is counted in T-states (the numbers
; after the instructions), so both pulses of a bit take 135 + 13 n1 + 16 n2 T-states, n1 and n2
; being the bit's wait counts, whichever way the fetch of the next bit goes. The writer puts the
; counts of the song's timing into zeroWait and oneWait, and the number of whole bytes into
; whole; the values below are those of the 48K machine's tape timing, 855 and 1710 T-states.
;
; While it plays it reads and writes nothing below 32768, not even the stack (BASIC's lies
; below 32768): the video circuit holds the processor at every access there while it draws the
; screen, which would stretch the pulses. Only the OUT itself waits, up to 6 T-states.
;
; The song follows the player: first a byte holding the bits that do not fill a byte, then a 1
; bit, then zeros; then the whole bytes, earliest bit in the top place.

BORDCR  equ 23624               ; the border colour, in bits 3..5

        org 32768

start:  di                      ; an interrupt would stretch a pulse
        ld a,(BORDCR)
        rrca
        rrca
        rrca
        and 7
        ld (speakerOff),a       ; the border stays as it is
        or 16                   ; bit 4 drives the speaker
        ld (speakerOn),a
        ld de,(whole)
        ld hl,bits
        ld c,(hl)               ; the first byte brings its own stop bit
        inc hl
        jp fetch

loop:   ld a,(speakerOff)       ; 13
        out (254),a             ; 11  a bit starts, or the last one ends
        bit 7,d                 ; 8   set once the byte past the last was taken
        jp nz,done              ; 10
        ld b,4                  ; 7   as long as the fetch in the other pulse
pad:    djnz pad                ; 47
        ld a,(hl)               ; 7
        nop                     ; 4
        ld b,(ix+0)             ; 19  the wait, 28 + 13 n1 + 16 n2
wait1:  djnz wait1              ; 13 a turn, 8 the last
        ld b,(ix+1)             ; 19
wait2:  dec b                   ; 4
        jr nz,wait2             ; 12 a turn, 7 the last
        ld a,(speakerOn)        ; 13
        out (254),a             ; 11  the bit's second pulse
        ld b,(ix+0)             ; 19  the same wait
wait3:  djnz wait3
        ld b,(ix+1)
wait4:  dec b
        jr nz,wait4

; The next bit into carry: shifted out of C, which holds a stop bit below the bits left. When
; the stop bit comes out, the next byte is taken instead.
fetch:  sla c                   ; 8   C is 0 when the stop bit came out
        jp z,refill             ; 10
        ld a,(hl)               ; 7   as long as the refill, and changing nothing
        ld a,(hl)               ; 7
        ld a,(hl)               ; 7
        jp select               ; 10
refill: ld c,(hl)               ; 7
        inc hl                  ; 6
        dec de                  ; 6   goes below 0 with the byte past the last
        scf                     ; 4
        rl c                    ; 8   carry = the byte's first bit, a stop bit below its last
select: jp c,oneBit             ; 10
        ld ix,zeroWait          ; 14
        jp loop                 ; 10
oneBit: ld ix,oneWait           ; 14
        jp loop                 ; 10

done:   ei
        ret

speakerOff: defb 0              ; what is written to port 254
speakerOn:  defb 16
zeroWait:   defb 48,6           ; n1, n2 of a 0 bit's pulses
oneWait:    defb 115,5          ; of a 1 bit's
whole:      defw 0              ; the song's whole bytes after its first
bits:
