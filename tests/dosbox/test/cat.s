; cat.com: copies standard input to standard output, then exits with 7.
        .text   256
again:  mov     dx, offset buf
        mov     cx, 64
        mov     bx, 0
        mov     ah, $3F
        int     $21
        jc      done
        or      ax, ax
        jz      done
        mov     cx, ax
        mov     dx, offset buf
        mov     bx, 1
        mov     ah, $40
        int     $21
        jmps    again
done:   mov     ax, $4C07
        int     $21
buf:    db      0 * 64
