; clock.com: runs the program named by its command tail (with an empty
; tail of its own) and writes how long it ran, in counts of the timer
; chip's 1.193182 MHz clock, as a decimal number and CR LF on standard
; output, behind whatever the program wrote there. Channel 0 is set to
; mode 2 with the BIOS's period, so that its counter falls evenly from
; 65536 to 1 once per BIOS tick (mode 3, the BIOS's own, counts twice as
; fast and cannot be read back); the elapsed count is then the ticks at
; 0040:006C times 65536 plus what the counter fell. Under DOSBox with
; fixed cycles the emulated time is the number of executed instructions.
        .text   256
        mov     bx, $1000       ; keep 64 KB, free the rest for the child
        mov     ah, $4A
        int     $21
        jnc     parse
        jmp     failed
parse:
        mov     si, $81         ; the command tail: the child's file name
        mov     di, offset child
skip:   mov     al, [si]
        inc     si
        cmp     al, ' '
        je      skip
name:   cmp     al, 13
        je      named
        cmp     al, ' '
        je      named
        mov     [di], al
        inc     di
        mov     al, [si]
        inc     si
        jmps    name
named:  mov     byte [di], 0

        mov     dx, $43         ; channel 0: low and high byte, mode 2
        mov     al, $34
        outb
        mov     dx, $40
        xor     al, al
        outb
        outb

        call    now
        mov     start, ax
        mov     start+2, dx

        mov     ax, cs
        mov     es, ax
        mov     tailseg, ax
        mov     fcb1seg, ax
        mov     fcb2seg, ax
        mov     bx, offset params
        mov     dx, offset child
        cseg
        mov     savedsp, sp
        mov     ax, $4B00
        int     $21
        mov     bx, cs          ; DOS keeps no register across EXEC
        mov     ss, bx
        cseg
        mov     sp, savedsp
        mov     ds, bx
        mov     es, bx
        jc      failed

        call    now
        sub     ax, start
        sbb     dx, start+2
        call    print
        mov     ah, $4D         ; end with the child's exit code
        int     $21
        mov     ah, $4C
        int     $21

failed: mov     dx, offset nogo
        mov     cx, 22
        mov     bx, 2
        mov     ah, $40
        int     $21
        mov     ax, $4CFF
        int     $21

; DX:AX = ticks * 65536 + (65536 - counter), read until the tick count
; stays the same around the counter.
now:    push    es
        mov     ax, $40
        mov     es, ax
        mov     si, $6C
again:  eseg
        mov     bx, [si]
        mov     dx, $43         ; latch channel 0
        xor     al, al
        outb
        mov     dx, $40
        inb
        mov     cl, al
        inb
        mov     ch, al
        eseg
        cmp     bx, [si]
        jne     again
        xor     ax, ax
        sub     ax, cx
        mov     dx, bx
        jnz     done
        inc     dx              ; a counter of 0 stands for 65536
done:   pop     es
        ret

; Writes DX:AX in decimal and CR LF.
print:  mov     di, offset digits+10
        mov     cx, 10
digit:  mov     bx, ax
        mov     ax, dx
        xor     dx, dx
        div     cx
        xchg    ax, bx
        div     cx
        dec     di
        add     dl, '0'
        mov     [di], dl
        mov     dx, bx
        or      bx, ax
        jnz     digit
        mov     dx, di
        mov     cx, offset digits+12
        sub     cx, di
        mov     bx, 1
        mov     ah, $40
        int     $21
        ret

nogo:   db      "clock: cannot run it\r\n"
digits: db      "0000000000\r\n"
start:  dw      0, 0
savedsp: dw     0
params: dw      0
        dw      offset tail
tailseg: dw     0
        dw      offset fcb
fcb1seg: dw     0
        dw      offset fcb
fcb2seg: dw     0
tail:   db      0, 13
fcb:    db      0 * 37
child:  db      0 * 80
