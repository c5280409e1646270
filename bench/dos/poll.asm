; A DOS program that waits for a key the way a simple game's menu does: it
; asks the BIOS for the keyboard status (int 16h, ah=01h) in a tight loop
; until a key is waiting, reads it and ends. Built with -DFM (poll_fm.com) it
; first starts three sustained FM notes on an AdLib card (ports 388h/389h,
; channels 0-2: A4, C#5, E5) and keeps polling while they sound; the notes
; are keyed off before it ends. bench/dosbox_cpu.sh measures an emulator
; running it, to set beside the game's own figure at its menu.
;   nasm -f bin -o poll.com poll.asm
;   nasm -f bin -DFM -o poll_fm.com poll.asm
        cpu     8086
        org     100h

start:
%ifdef FM
        mov     si, voice_on
        call    write_table
%endif
poll:   mov     ah, 01h
        int     16h
        jz      poll
        xor     ah, ah          ; take the key out of the buffer
        int     16h
%ifdef FM
        mov     si, voice_off
        call    write_table
%endif
        mov     ax, 4c00h
        int     21h

%ifdef FM
; Writes register/value pairs from [si] until a register of 0FFh.
write_table:
        lodsw
        cmp     al, 0ffh
        je      .done
        call    fm_write
        jmp     write_table
.done:  ret

; Writes ah to FM register al, with the waits a real card needs after the
; address (6 status reads) and after the data (35 status reads).
fm_write:
        mov     dx, 388h
        out     dx, al
        mov     cx, 6
.wait1: in      al, dx
        loop    .wait1
        inc     dx
        mov     al, ah
        out     dx, al
        dec     dx
        mov     cx, 35
.wait2: in      al, dx
        loop    .wait2
        ret

; Operators of channels 0-2: modulators 00h-02h, carriers 03h-05h.
; 20h: sustained envelope, multiple 1; 40h: modulator level 16, carrier
; loudest; 60h: fastest attack, no decay; 80h: sustain at full, release 7;
; C0h: FM, no feedback; A0h/B0h: frequency number low/high, block 4, key on.
voice_on:
        db      01h, 20h
        db      20h, 21h, 21h, 21h, 22h, 21h, 23h, 21h, 24h, 21h, 25h, 21h
        db      40h, 10h, 41h, 10h, 42h, 10h, 43h, 00h, 44h, 00h, 45h, 00h
        db      60h, 0f0h, 61h, 0f0h, 62h, 0f0h, 63h, 0f0h, 64h, 0f0h, 65h, 0f0h
        db      80h, 07h, 81h, 07h, 82h, 07h, 83h, 07h, 84h, 07h, 85h, 07h
        db      0c0h, 00h, 0c1h, 00h, 0c2h, 00h
        db      0a0h, 44h, 0b0h, 32h    ; 580 (440 Hz)
        db      0a1h, 0dah, 0b1h, 32h   ; 730 (554 Hz)
        db      0a2h, 65h, 0b2h, 33h    ; 869 (659 Hz)
        db      0ffh, 0
voice_off:
        db      0b0h, 12h, 0b1h, 12h, 0b2h, 13h
        db      0ffh, 0
%endif
