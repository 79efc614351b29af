; spawn.com: runs the EXE carried behind its own code, so that the tests
; see what DOS's command processor cannot show: the child's standard error.
; The child runs in a directory of its own, with this program's standard
; input and output; its standard error goes to a file, which is copied to
; standard output behind a marker line once the child has ended. The exit
; code is the child's.
;
; The test fills in the last 146 bytes of the image before appending the
; EXE: `fill`, the byte that all free memory holds when the child is loaded
; (0 gives every run the memory of a fresh start; another byte shows that a
; program finds its uninitialised data cleared all the same);
; `noinput` (1: standard input is an empty file rather than the
; console; DOSBox's NUL device never ends); `dir`, the name of the child's directory (made when missing, and
; left behind with what the child wrote); `tail`, the child's command tail exactly as DOS keeps it (a length
; byte, the characters, CR), which the command processor would trim;
; `squeeze` (1: leave the child a block of 32 KB with allocated memory
; behind it, too little for a 64 KB data segment); and `size`, the EXE's
; length.
        .text   256
        mov     bx, $1000       ; keep 64 KB, free the rest for the child
        mov     ah, $4A
        int     $21
        jnc     ok1
        jmp     failed
ok1:

        mov     dx, offset dir
        mov     ah, $39         ; it may be there already
        int     $21
        mov     dx, offset dir
        mov     ah, $3B
        int     $21
        jnc     indir
        jmp     failed
indir:
        mov     dx, offset child
        xor     cx, cx
        mov     ah, $3C
        int     $21
        jnc     ok2
        jmp     failed
ok2:
        mov     bx, ax
        mov     dx, offset payload
        mov     cx, size
        mov     ah, $40
        int     $21
        jnc     ok3
        jmp     failed
ok3:
        mov     ah, $3E
        int     $21

        mov     dx, offset errname
        xor     cx, cx
        mov     ah, $3C
        int     $21
        jnc     ok4
        jmp     failed
ok4:
        mov     errfd, ax
        mov     bx, ax
        mov     cx, 2           ; handle 2 now writes to the file
        mov     ah, $46
        int     $21
        jnc     ok5
        jmp     failed
ok5:

        mov     bx, $FFFF       ; asks for too much: BX = the largest block
        mov     ah, $48
        int     $21
        mov     ah, $48
        int     $21
        jnc     ok11
        jmp     failed
ok11:   mov     es, ax
        mov     dx, ax
        mov     al, fill
        mov     ah, al
        cld
paragraph:
        xor     di, di
        mov     cx, 8
        rep
        stosw
        mov     cx, es
        inc     cx
        mov     es, cx
        dec     bx
        jnz     paragraph
        mov     es, dx
        mov     ah, $49
        int     $21

        cmp     byte noinput, 0
        je      input
        mov     dx, offset empty
        xor     cx, cx
        mov     ah, $3C
        int     $21
        jnc     ok10
        jmp     failed
ok10:   mov     bx, ax
        xor     cx, cx          ; handle 0 now reads the empty file
        mov     ah, $46
        int     $21
        jnc     input
        jmp     failed

input:
        cmp     byte squeeze, 0
        je      run
        mov     bx, $800        ; the hole the child is loaded into
        mov     ah, $48
        int     $21
        jnc     ok6
        jmp     failed
ok6:
        mov     hole, ax
        mov     bx, $FFFF       ; asks for too much: BX = the largest block
        mov     ah, $48
        int     $21
        mov     ah, $48
        int     $21
        jnc     ok7
        jmp     failed
ok7:
        mov     ax, hole
        mov     es, ax
        mov     ah, $49
        int     $21
        jnc     ok8
        jmp     failed
ok8:

run:    mov     ax, cs
        mov     es, ax
        mov     tailseg, ax
        mov     fcb1seg, ax
        mov     fcb2seg, ax
        mov     bx, offset params
        mov     dx, offset child
        mov     savedsp, sp
        mov     ax, $4B00
        int     $21
        mov     bx, cs          ; DOS keeps no register across EXEC
        mov     ss, bx
        cseg
        mov     sp, savedsp
        mov     ds, bx
        mov     es, bx
        jnc     ok9
        jmp     failed
ok9:
        mov     ah, $4D
        int     $21
        mov     code, al

        mov     dx, offset marker
        mov     cx, 9
        mov     bx, 1
        mov     ah, $40
        int     $21
        mov     bx, errfd
        xor     cx, cx
        xor     dx, dx
        mov     ax, $4200
        int     $21
copy:   mov     bx, errfd
        mov     dx, offset buf
        mov     cx, 512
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
        jmps    copy
done:   mov     bx, errfd
        mov     ah, $3E
        int     $21
        mov     bx, 2
        mov     ah, $3E
        int     $21
        mov     dx, offset errname
        mov     ah, $41
        int     $21
        mov     dx, offset child
        mov     ah, $41
        int     $21
        call    leave
        mov     al, code
        mov     ah, $4C
        int     $21

failed: mov     dx, offset failure
        mov     cx, 14
        mov     bx, 1
        mov     ah, $40
        int     $21
        call    leave
        mov     ax, $4CFE
        int     $21

; The current directory belongs to the drive, not to the program: back to
; the root, where the batch file finds the next program.
leave:  mov     dx, offset root
        mov     ah, $3B
        int     $21
        ret

root:   db      "\\", 0
empty:  db      "NOINPUT", 0
child:  db      "CHILD.EXE", 0
errname: db     "CHILDERR.TXT", 0
marker: db      0, "STDERR", 0, 10
failure: db     "spawn failed\r\n"
params: dw      0               ; the environment: a copy of this one's
        dw      offset tail     ; the command tail
tailseg: dw     0
        dw      $5C
fcb1seg: dw     0
        dw      $6C
fcb2seg: dw     0
savedsp: dw     0
errfd:  dw      0
hole:   dw      0
code:   db      0
buf:    db      0 * 512
fill:   db      0
noinput: db     0
dir:    db      0 * 13
tail:   db      0 * 128
squeeze: db     0
size:   dw      0
payload:
