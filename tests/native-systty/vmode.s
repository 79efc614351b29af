; vmode.com: sets the video mode given as one decimal digit on the
; command tail; a second word after it (any) then loads the 8 x 8 font,
; for 50 lines in mode 3. The exit code is 1 for a tail without a digit.
        .text   256
        mov     si, $81
        cld
skip:   lodsb
        cmp     al, ' '
        je      skip
        sub     al, '0'
        cmp     al, 9
        ja      bad
        xor     ah, ah
        int     $10
        lodsb
        cmp     al, ' '
        jne     done
        mov     ax, $1112
        xor     bl, bl
        int     $10
done:   mov     ax, $4C00
        int     $21
bad:    mov     ax, $4C01
        int     $21
