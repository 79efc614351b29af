; screen.com: writes the text screen to standard output, so that a test
; can read what the program before it left there: five bytes (cursor
; column and row of page 0, video mode, columns, lines), then every cell
; of the page, row by row, as a character byte and an attribute byte.
        .text   256
        mov     ah, 3           ; the cursor of page 0
        xor     bh, bh
        int     $10
        mov     head, dl
        mov     head+1, dh
        mov     ah, $0F         ; AL mode, AH columns
        int     $10
        and     al, $7F
        mov     head+2, al
        mov     head+3, ah
        mov     bx, $40
        mov     es, bx
        mov     di, $84         ; the BIOS's rows less one
        eseg
        mov     bl, [di]
        inc     bl
        mov     head+4, bl
        mov     dx, offset head
        mov     cx, 5
        call    write
        mov     al, head+3      ; the page: columns x lines words
        mul     byte head+4
        shl     ax, 1
        mov     cx, ax
        mov     ax, $B800
        cmp     byte head+2, 7
        jne     colour
        mov     ax, $B000
colour: mov     ds, ax
        xor     dx, dx
        call    write
        mov     ax, $4C00
        int     $21

; write: CX bytes from DS:DX to standard output
write:  mov     bx, 1
        mov     ah, $40
        int     $21
        ret

head:   db      0, 0, 0, 0, 0
