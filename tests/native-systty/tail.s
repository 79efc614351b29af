; tail.com: writes its command tail as DOS passed it, the length byte
; and the characters up to and with the carriage return, to standard
; output, so that a test sees exactly what a parent put there.
        .text   256
        mov     si, $81
        mov     cx, 1
find:   cmp     byte [si], 13
        je      found
        inc     si
        inc     cx
        cmp     cx, 128
        jb      find
found:  inc     cx
        mov     dx, $80
        mov     bx, 1
        mov     ah, $40
        int     $21
        mov     ax, $4C00
        int     $21
