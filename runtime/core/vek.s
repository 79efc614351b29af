; vek.x: the native runtime core. It lies at text offset 0x10 of every
; native program, directly behind the start-up stub, and has a fixed
; layout, since generated code calls its gate at text 0x13 by address:
;   0x000 entry (call init)     0x003 gate (call dispatch)
;   0x006 jump table, 16 words  0x026 dispatcher
;   0x034 the start-up message  0x04F PSP segment, 0x051 environment segment
;   0x053 the routines in id order (padded to 690 bytes)
;   0x305 init, falling through to the first byte behind the library
;   0x342 end of the code; the signature and the name list follow.
;
; Routines are entered from the dispatcher with the caller's return
; address on top of the stack, then the hidden core object word, then the
; arguments, the last nearest; SI holds the library's base (0x10). With k
; arguments, argument i lies at [bp + 4 + 2*(k - i + 1)] once the frame is
; set up. They keep BP, BX, DS and ES (ES = DS = SS, the data segment) and
; return their result in AX; -1 is the error value.

entry:  call    init            ; the stub falls into this
gate:   call    dispatch        ; AX = 2 * routine id
table:  dw      offset bpw, offset memcopy, offset memcomp, offset memfill
        dw      offset memscan, offset getarg, offset getenv, offset open
        dw      offset seek, offset close, offset read, offset write
        dw      offset newline, offset remove, offset rename, offset cvalist

dispatch:
        pop     si              ; the jump table's address
        mov     di, si
        add     di, ax
        cseg
        mov     ax, [di]        ; the routine's entry
        sub     si, 6           ; the library's base
        jmp     ax

message: db     "memory allocation problem\r\n"
psp:    dw      0
envseg: dw      0

; vek_bpw (): the bytes of a word
bpw:    mov     ax, 2
        ret

; vek_memcopy (dest, src, n): 0. Overlapping blocks come out as if copied
; through a temporary: upwards when dest lies below src, else downwards.
memcopy:
        push    bp
        mov     bp, sp
        mov     di, [bp+10]
        mov     si, [bp+8]
        mov     cx, [bp+6]
        cmp     di, si
        je      zero
        jb      mcup
        add     si, cx
        dec     si
        add     di, cx
        dec     di
        std
        rep
        movsb
        cld
        jmps    zero
mcup:   cld
        rep
        movsb
zero:   xor     ax, ax
        pop     bp
        ret

; vek_memcomp (a, b, n): 0 when the n bytes are equal (or a = b, or n = 0),
; else the first difference a[k] - b[k] in 8 bits, sign-extended.
memcomp:
        push    bp
        mov     bp, sp
        xor     ax, ax
        mov     si, [bp+10]
        mov     di, [bp+8]
        mov     cx, [bp+6]
        cmp     si, di
        je      mcmend
        jcxz    mcmend
        cld
        repz
        cmpsb
        je      mcmend
        mov     al, [si-1]
        sub     al, [di-1]
        cbw
mcmend: pop     bp
        ret

; vek_memfill (dest, byte, n): 0
memfill:
        push    bp
        mov     bp, sp
        mov     di, [bp+10]
        mov     ax, [bp+8]
        mov     cx, [bp+6]
        cld
        rep
        stosb
        jmps    zero

; vek_memscan (buf, byte, n): the index of the first byte equal to the low
; byte of the second argument, or -1.
memscan:
        push    bp
        mov     bp, sp
        mov     di, [bp+10]
        mov     ax, [bp+8]
        mov     cx, [bp+6]
        mov     dx, di
        jcxz    msnone
        cld
        repnz
        scasb
        jne     msnone
        mov     ax, di
        sub     ax, dx
        dec     ax
        pop     bp
        ret
msnone: mov     ax, -1
        pop     bp
        ret

; vek_getarg (n, buf, size): word n of the command tail (counted from 1) as
; a string of at most size - 1 characters; its length, or -1 with buf
; untouched when the tail has fewer words. Quotes mean nothing.
getarg: push    bp
        mov     bp, sp
        push    ds
        mov     dx, [bp+10]
        cseg
        mov     ax, [si+@psp]
        mov     ds, ax
        mov     si, $81
        cld
gaskip: lodsb                   ; blanks and tabs before a word
        cmp     al, ' '
        je      gaskip
        cmp     al, 9
        je      gaskip
        cmp     al, 13
        je      none
        dec     dx
        jz      gafound
gaword: lodsb                   ; a word before the wanted one
        cmp     al, ' '
        je      gaskip
        cmp     al, 9
        je      gaskip
        cmp     al, 13
        jne     gaword
none:   mov     ax, -1
        jmps    back
gafound:
        dec     si
        call    room
        jl      empty
        jz      stored
gacopy: lodsb
        cmp     al, ' '
        je      stored
        cmp     al, 9
        je      stored
        cmp     al, 13
        je      stored
        stosb
        loop    gacopy
        jmps    stored

; vek_getenv (name, buf, size): the value of the environment variable of
; exactly that name, as for getarg; its length, or -1 with buf untouched.
getenv: push    bp
        mov     bp, sp
        push    ds
        cseg
        mov     ax, [si+@envseg]
        mov     ds, ax
        xor     si, si
        cld
genext: cmp     byte [si], 0    ; the empty string that ends the block
        je      none
        mov     di, [bp+10]
gecmp:  lodsb
        eseg
        mov     ah, [di]
        inc     di
        or      ah, ah
        jz      geend
        cmp     al, ah
        je      gecmp
gemiss: or      al, al          ; this string ended already
        jz      genext
geskip: lodsb
        or      al, al
        jnz     geskip
        jmps    genext
geend:  cmp     al, '='
        jne     gemiss
        call    room
        jl      empty
        jz      stored
gecopy: lodsb
        or      al, al
        jz      stored
        stosb
        loop    gecopy
stored: eseg
        mov     byte [di], 0
        mov     ax, di
        sub     ax, dx
        jmps    back
empty:  xor     ax, ax          ; a size below 1: not even the NUL fits
back:   pop     ds
        pop     bp
        ret

; For getarg and getenv: DI and DX = buf, CX = size - 1 with the flags of
; that decrement (l: size below 1, z: room for the NUL only).
room:   mov     di, [bp+8]
        mov     dx, di
        mov     cx, [bp+6]
        dec     cx
        ret

; vek_open (path, mode): a handle, or -1. Mode 0 reads, 1 creates or
; truncates, 2 reads and writes, 3 reads and writes from the end; other
; modes fail without asking DOS.
open:   push    bp
        mov     bp, sp
        push    bx
        mov     dx, [bp+8]
        mov     ax, [bp+6]
        cmp     ax, 3
        ja      fail
        cmp     al, 1
        je      opcreat
        jb      opopen
        mov     al, 2
opopen: mov     ah, $3D
        int     $21
        jc      fail
        cmp     byte [bp+6], 3
        jne     done
        mov     bx, ax
        push    ax
        xor     cx, cx
        xor     dx, dx
        mov     ax, $4202
        int     $21
        pop     ax
        jmps    result
opcreat:
        xor     cx, cx
        mov     ah, $3C
        jmps    dos

; vek_seek (handle, where, how): 0 or -1. how 0 from the start, 1 forward,
; 2 back from the end, 3 back from here; where is unsigned. A backward move
; is the 32-bit offset -where.
seek:   push    bp
        mov     bp, sp
        push    bx
        mov     bx, [bp+10]
        mov     dx, [bp+8]
        mov     ax, [bp+6]
        xor     cx, cx
        cmp     ax, 3
        ja      fail
        cmp     al, 2
        jb      skgo
        neg     dx              ; carry when where is not 0
        sbb     cx, cx
        neg     al              ; 2 from the end, 3 from here
        add     al, 4
skgo:   mov     ah, $42
        int     $21
status: jc      fail
        xor     ax, ax
        jmps    done

; vek_close (handle): 0 or -1
close:  push    bp
        mov     bp, sp
        push    bx
        mov     bx, [bp+6]
        mov     ah, $3E
        int     $21
        jmps    status

; vek_read (handle, buf, n), vek_write (handle, buf, n): the count moved,
; or -1. A write of 0 bytes reaches DOS, which cuts the file there.
read:   mov     ah, $3F
rdwr:   push    bp
        mov     bp, sp
        push    bx
        mov     bx, [bp+10]
        mov     dx, [bp+8]
        mov     cx, [bp+6]
dos:    int     $21
result: jnc     done
fail:   mov     ax, -1
done:   pop     bx
        pop     bp
        ret
write:  mov     ah, $40
        jmps    rdwr

; vek_newline (buf): CR LF and a NUL in buf; returns buf
newline:
        push    bp
        mov     bp, sp
        mov     di, [bp+6]
        mov     ax, $0A0D
        cld
        stosw
        xor     al, al
        stosb
        mov     ax, [bp+6]
        pop     bp
        ret

; vek_remove (path): 0 or -1
remove: push    bp
        mov     bp, sp
        push    bx
        mov     dx, [bp+6]
        mov     ah, $41
        int     $21
        jmps    status

; vek_rename (old, new): 0 or -1; the new name is read through ES = DS
rename: push    bp
        mov     bp, sp
        push    bx
        mov     dx, [bp+8]
        mov     di, [bp+6]
        mov     ah, $56
        int     $21
        jmps    status

; vek_cvalist (count, mask, src, dest): 0. Both address spaces are one, so
; only words move: count of them from src to dest, or -count of them from
; dest to src when count is negative.
cvalist:
        push    bp
        mov     bp, sp
        mov     cx, [bp+12]
        mov     si, [bp+8]
        mov     di, [bp+6]
        or      cx, cx
        jns     cvcopy
        neg     cx
        xchg    si, di
cvcopy: cld
        rep
        movsw
        jmp     zero

        db      0 * 163         ; the routines' area ends at 0x305

; init: keeps the PSP and environment segments, claims memory up to the end
; of a full 64 KB data segment, and falls through to the next library (or
; the program). If DOS refuses the memory, the message goes to handle 2 and
; the program ends with 255.
init:   pop     si              ; the gate's address
        sub     si, 3           ; the base
        cseg
        mov     [si+@psp], dx
        mov     es, dx
        mov     di, $2C
        eseg
        mov     ax, [di]
        cseg
        mov     [si+@envseg], ax
        mov     bx, ds
        sub     bx, dx
        add     bx, $1000
        mov     ah, $4A
        int     $21
        jnc     claimed
        push    cs
        pop     ds
        mov     dx, si
        add     dx, offset message
        mov     cx, 27
        mov     bx, 2
        mov     ah, $40
        int     $21
        mov     ax, $4CFF
        int     $21
claimed:
        push    ds
        pop     es
        nop

        db      "VEKLIB"
        db      9, "vek_bpw", 0
        db      13, "vek_memcopy", 0
        db      13, "vek_memcomp", 0
        db      13, "vek_memfill", 0
        db      13, "vek_memscan", 0
        db      12, "vek_getarg", 0
        db      12, "vek_getenv", 0
        db      10, "vek_open", 0
        db      10, "vek_seek", 0
        db      11, "vek_close", 0
        db      10, "vek_read", 0
        db      11, "vek_write", 0
        db      13, "vek_newline", 0
        db      12, "vek_remove", 0
        db      12, "vek_rename", 0
        db      13, "vek_cvalist", 0
        db      0
