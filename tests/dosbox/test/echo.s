; echo.com: writes its command tail to standard output and exits with the
; tail's length as its code.
        .text   256
        mov     cl, $80
        mov     ch, 0
        mov     si, cx
        mov     cl, [si]        ; the tail's length, at PSP:80h
        push    cx
        mov     dx, $81
        mov     bx, 1
        mov     ah, $40
        int     $21
        pop     ax
        mov     ah, $4C
        int     $21
