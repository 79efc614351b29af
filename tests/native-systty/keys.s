; keys.com: puts keys into the BIOS keyboard buffer, so that the program
; run after it finds them waiting. The command tail holds one key per
; word, four hexadecimal digits each: the scan code, then the ASCII code
; (011B is Escape, 4800 cursor up, 1071 the letter q). Keys beyond the
; buffer's room are dropped; the exit code is the number stored.
        .text   256
        mov     ax, $40
        mov     es, ax
        mov     si, $81         ; the command tail
        xor     bp, bp          ; the keys stored
        cld
next:   lodsb
        cmp     al, ' '
        je      next
        cmp     al, 9
        je      next
        cmp     al, 13
        je      done
        xor     dx, dx          ; the key
        mov     cx, 4
digit:  call    hex
        jc      done
        shl     dx, 1
        shl     dx, 1
        shl     dx, 1
        shl     dx, 1
        or      dl, al
        lodsb
        loop    digit
        dec     si
        cli
        mov     di, $1C         ; the tail, where the next key goes
        eseg
        mov     bx, [di]
        mov     ax, bx
        inc     ax
        inc     ax
        mov     di, $82         ; the end of the buffer
        eseg
        cmp     ax, [di]
        jb      inside
        mov     di, $80         ; wrap to its start
        eseg
        mov     ax, [di]
inside: mov     di, $1A         ; the head: a full buffer stops here
        eseg
        cmp     ax, [di]
        je      full
        eseg
        mov     [bx], dx
        mov     di, $1C
        eseg
        mov     [di], ax
        sti
        inc     bp
        jmps    next
full:   sti
done:   mov     ax, bp
        mov     ah, $4C
        int     $21

; hex: AL = the value of the hexadecimal digit AL; carry when it is none
hex:    cmp     al, '0'
        jb      nohex
        cmp     al, '9'
        jbe     decimal
        and     al, $DF         ; lower case a-f as upper case
        cmp     al, 'A'
        jb      nohex
        cmp     al, 'F'
        ja      nohex
        sub     al, 55          ; 'A' is 10
        clc
        ret
decimal:
        sub     al, '0'
        clc
        ret
nohex:  stc
        ret
