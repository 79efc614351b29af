; system.x: directories, handles, file status, running programs and the
; clock, over DOS (int 21h).
;
; Layout: 0 entry (jmp over the library), 3 gate (call dispatch), 6 jump
; table of 19 words, then the library's own storage, the dispatcher and
; the routines. The code is position independent: the dispatcher leaves
; the library's base in SI, and the storage is reached as cseg [si+@name]
; or through an address built from SI.
;
; A directory handle is the address of its slot. A slot holds 0 when free
; and the address of its search block (its DOS disk transfer area) while
; the directory is open; the slots hold neither until init has run, so
; that opendir fails before init.
;
; Routines keep BP, BX, DS and ES (ES = DS, the data segment) and return
; their result in AX; -1 is the error value. With k arguments, argument i
; lies at [bp + 4 + 2*(k - i + 1)] once the frame is set up.

entry:  jmp     after           ; control falls in from the code before
gate:   call    dispatch        ; AX = 2 * routine id
table:  dw      offset chdir, offset closedir, offset dup, offset dup2
        dw      offset fini, offset fork, offset getdir, offset init
        dw      offset kill, offset mkdir, offset opendir, offset pipe
        dw      offset rdchk, offset readdir, offset rmdir, offset spawn
        dw      offset stat, offset time, offset waitst

slots:  dw      $FFFF * 32      ; one per open directory
blocks: db      0 * 1376        ; 32 search blocks of 43 bytes
path:   db      0 * 129         ; opendir's pattern, stat's DTA, spawn's tail
suffix: db      "/*.*", 0
fcbs:   db      0 * 32          ; blank, both FCBs of EXEC
params: dw      0               ; EXEC: the environment, 0 = the parent's
        dw      0, 0            ; the command tail
        dw      0, 0            ; FCB 1
        dw      0, 0            ; FCB 2
forkmsg: db     "SYSTEM.FORK: not implemented\r\n$"
rdchkmsg: db    "SYSTEM.RDCHK: not implemented\r\n$"

dispatch:
        pop     si              ; the jump table's address
        mov     di, si
        add     di, ax
        cseg
        mov     ax, [di]        ; the routine's entry
        sub     si, 6           ; the library's base
        jmp     ax

; chdir (path), mkdir (path), rmdir (path): 0 or -1
chdir:  mov     ah, $3B
        jmps    pathop
mkdir:  mov     ah, $39
        jmps    pathop
rmdir:  mov     ah, $3A
pathop: push    bp
        mov     bp, sp
        mov     dx, [bp+6]
        int     $21
        pop     bp
status: jc      fail
fini:
zero:   xor     ax, ax
        ret
kill:
pipe:
waitst:                         ; wait ("wait" itself is an instruction)
fail:   mov     ax, -1
        ret

; closedir (handle): frees the slot; 0, or -1 for a handle that is no slot
closedir:
        push    bp
        mov     bp, sp
        mov     ax, [bp+6]
        pop     bp
        call    slot
        jc      fail
        cseg
        mov     word [di], 0
        jmps    zero

; dup (handle): a new handle for the same file, or -1
dup:    push    bp
        mov     bp, sp
        push    bx
        mov     bx, [bp+6]
        mov     ah, $45
        int     $21
        pop     bx
        pop     bp
        jc      fail
        ret

; dup2 (handle, handle2): handle2 becomes a copy of handle; 0 or -1
dup2:   push    bp
        mov     bp, sp
        push    bx
        mov     bx, [bp+8]
        mov     cx, [bp+6]
        mov     ah, $46
        int     $21
        pop     bx
        pop     bp
        jmps    status

; fork (), rdchk (any): not available; the message on standard output and
; the end of the program with 255
fork:   mov     dx, offset forkmsg
        jmps    absent
rdchk:  mov     dx, offset rdchkmsg
absent: add     dx, si
        push    cs
        pop     ds
        mov     ah, 9
        int     $21
        mov     ax, $4CFF
        int     $21

; getdir (buf, size): "/" and the current directory of the current drive,
; with "/" for every backslash; its length, or -1 when size is below 65
; (no DOS call then) or DOS fails
getdir: push    bp
        mov     bp, sp
        cmp     word [bp+6], 65
        jl      gdfail
        mov     si, [bp+8]
        mov     byte [si], '/'
        inc     si
        xor     dl, dl          ; the current drive
        mov     ah, $47
        int     $21
        jc      gdfail
        mov     di, [bp+8]
gdnext: mov     al, [di]
        or      al, al
        jz      gdend
        cmp     al, '\\'
        jne     gdchar
        mov     byte [di], '/'
gdchar: inc     di
        jmps    gdnext
gdend:  mov     ax, di
        sub     ax, [bp+8]
        pop     bp
        ret
gdfail: pop     bp
        jmp     fail

; init (): frees every slot; 0
init:   push    es
        push    cs
        pop     es
        mov     di, si
        add     di, offset slots
        mov     cx, 32
        xor     ax, ax
        cld
        rep
        stosw
        pop     es
        ret

; opendir (path): the first free slot, its search started on path and
; "/*.*" (or "*.*" when path ends in a slash or backslash) with every kind
; of entry; its handle, or -1 when no slot is free, the path takes more
; than 124 characters, or DOS finds no entry
opendir:
        push    bp
        mov     bp, sp
        push    bx
        push    es
        mov     di, si
        add     di, offset slots
        xor     cx, cx
odfree: cseg
        cmp     word [di], 0
        je      odslot
        inc     di
        inc     di
        inc     cx
        cmp     cx, 32
        jb      odfree
        jmps    odfail
odslot: push    di              ; [bp-6]: the slot
        call    block
        push    ax              ; [bp-8]: its search block
        push    cs
        pop     es
        mov     bx, si          ; the base
        mov     di, si
        add     di, offset path
        mov     si, [bp+6]
        mov     cx, 125
        xor     ah, ah          ; the last character
        cld
odcopy: lodsb
        or      al, al
        jz      odcopied
        dec     cx
        jz      odlong
        stosb
        mov     ah, al
        jmps    odcopy
odcopied:
        mov     si, bx
        add     si, offset suffix
        cmp     ah, '/'
        je      odstar
        cmp     ah, '\\'
        jne     odsuffix
odstar: inc     si              ; "*.*" only
odsuffix:
        cseg
        lodsb
        stosb
        or      al, al
        jnz     odsuffix
        mov     si, bx
        push    ds
        push    cs
        pop     ds
        mov     dx, [bp-8]      ; the search block is the DTA
        mov     ah, $1A
        int     $21
        mov     dx, si
        add     dx, offset path
        mov     cx, $3F         ; files, directories and the volume label
        mov     ah, $4E
        int     $21
        pop     ds
        jc      odlong
        pop     ax
        pop     di
        cseg
        mov     [di], ax
        mov     ax, di
        jmps    odend
odlong: pop     ax
        pop     ax
odfail: mov     ax, -1
odend:  pop     es
        pop     bx
        pop     bp
        ret

; readdir (handle, buf, size): the name of the waiting entry in buf, at
; most size - 1 characters and a NUL, and the next entry sought; when
; there is none, the slot is freed. The number of characters stored, or
; -1 for a slot that is not open.
readdir:
        push    bp
        mov     bp, sp
        mov     ax, [bp+10]
        call    slot
        jc      rdfail
        call    block
        cseg
        cmp     ax, [di]
        jne     rdfail
        push    di
        mov     dx, ax
        mov     si, ax
        add     si, 30          ; the name in the search block
        mov     di, [bp+8]
        mov     cx, [bp+6]
        dec     cx              ; room for the characters
        jl      rdnext          ; not even for the NUL
        cld
rdcopy: jcxz    rdnul
        cseg
        lodsb
        or      al, al
        jz      rdnul
        stosb
        dec     cx
        jmps    rdcopy
rdnul:  mov     byte [di], 0
rdnext: mov     ax, di
        sub     ax, [bp+8]
        push    ax
        push    ds
        push    cs
        pop     ds
        mov     ah, $1A         ; DX: the search block is the DTA
        int     $21
        mov     ah, $4F
        int     $21
        pop     ds
        pop     ax
        pop     di
        jnc     rdend
        cseg
        mov     word [di], 0    ; no more entries
rdend:  pop     bp
        ret
rdfail: pop     bp
        jmp     fail

; _spawn (path, argv, mode): runs the file path with the strings of argv
; (ended by a 0 word) as its command tail, each after a blank, and waits.
; The child's status from DOS (exit code in the low byte, the kind of end
; in the high byte); 255 when DOS cannot run path; -1 for mode 0 or a tail
; of more than 126 characters.
spawn:  push    bp
        mov     bp, sp
        cmp     word [bp+6], 0
        jne     sprun
        pop     bp
        jmp     fail
sprun:  push    bx
        push    es
        push    ds
        push    cs
        pop     es
        mov     di, si
        add     di, offset path
        mov     bx, di          ; the length byte
        inc     di
        mov     cx, 127
        mov     dx, [bp+8]
        cld
spnext: mov     si, dx
        mov     si, [si]        ; the next string
        inc     dx
        inc     dx
        or      si, si
        jz      sptail
        mov     al, ' '
spchar: dec     cx
        jz      splong
        stosb
        lodsb
        or      al, al
        jnz     spchar
        jmps    spnext
splong: pop     ds
        pop     es
        pop     bx
        pop     bp
        jmp     fail
sptail: mov     al, 13
        stosb
        mov     ax, di
        sub     ax, bx
        sub     ax, 2
        eseg
        mov     [bx], al
        mov     si, bx
        sub     si, offset path ; the base
        mov     di, si
        add     di, offset params
        xor     ax, ax
        stosw                   ; the parent's environment
        mov     ax, bx
        stosw
        mov     ax, cs
        stosw
        mov     cx, si
        add     cx, offset fcbs
        mov     ax, cx
        stosw
        mov     ax, cs
        stosw
        mov     ax, cx
        stosw
        mov     ax, cs
        stosw
        mov     bx, si          ; ES:BX = the parameter block
        add     bx, offset params
        mov     di, si          ; SS and SP go into the code behind EXEC
        add     di, offset resume
        mov     ax, ss
        cseg
        mov     [di+1], ax
        cseg
        mov     [di+6], sp
        mov     dx, [bp+10]
        mov     ax, $4B00
        int     $21
resume: mov     ax, 0           ; SS and SP as they were, since DOS may
        mov     ss, ax          ; keep no register across EXEC
        mov     sp, 0
        pop     ds
        pop     es
        pop     bx
        pop     bp
        mov     ax, 255
        jc      spend
        mov     ah, $4D
        int     $21
spend:  ret

; _stat (path, record): the first entry matching path (every kind of
; entry), found with the path buffer as DTA, in the 26-byte record: words
; high byte first for device 0, inode 0, mode, links 1, three zeros, size
; low and high; then century, year, month, day, hour, minute, the low six
; bits of the DOS time word and 0. 0, or -1 when there is no such entry.
; The mode has 2 unless read-only, 1 unless hidden or system, 8 for a
; directory.
stat:   push    bp
        mov     bp, sp
        push    bx
        push    ds
        push    cs
        pop     ds
        add     si, offset path
        mov     dx, si
        mov     ah, $1A
        int     $21
        pop     ds
        mov     dx, [bp+8]
        mov     cx, $3F
        mov     ah, $4E
        int     $21
        jnc     stfound
        pop     bx
        pop     bp
        jmp     fail
stfound:
        mov     di, [bp+6]
        cld
        xor     ax, ax
        stosw                   ; device
        stosw                   ; inode
        cseg
        mov     dl, [si+21]     ; the attribute
        test    dl, 1
        jnz     stread
        or      ah, 2
stread: test    dl, 6
        jnz     sthidden
        or      ah, 1
sthidden:
        test    dl, $10
        jz      stfile
        or      ah, 8
stfile: stosw                   ; mode, in the second byte
        mov     ax, $0100
        stosw                   ; links
        xor     ax, ax
        stosw
        stosw
        stosw
        cseg
        mov     ax, [si+26]
        xchg    al, ah
        stosw                   ; size, low 16 bits
        cseg
        mov     ax, [si+28]
        xchg    al, ah
        stosw                   ; and high
        cseg
        mov     ax, [si+24]     ; the date
        mov     cl, 9
        shr     ax, cl
        add     ax, 1980
        mov     bl, 100
        div     bl
        stosw                   ; century, year
        cseg
        mov     ax, [si+24]
        mov     dl, al
        and     dl, 31
        mov     cl, 5
        shr     ax, cl
        and     al, 15
        mov     ah, dl
        stosw                   ; month, day
        cseg
        mov     ax, [si+22]     ; the time: hour, minute, two-second count
        mov     dx, ax
        mov     cl, 11
        shr     ax, cl
        mov     cl, 5
        shr     dx, cl
        and     dl, 63
        mov     ah, dl
        stosw                   ; hour, minute
        cseg
        mov     al, [si+22]
        and     ax, 63
        stosw                   ; the low six bits, 0
        xor     ax, ax
        pop     bx
        pop     bp
        ret

; time (buf): century, year, month, day, hour, minute, second and
; hundredths of a second from DOS; 0. The date is read again after the
; time: a day that ends between the calls would pair the old date with
; the new day's time.
time:   push    bp
        mov     bp, sp
        push    bx
        mov     di, [bp+6]
        cld
timeread:
        mov     ah, $2A         ; CX year, DH month, DL day
        int     $21
        push    cx
        push    dx
        mov     ah, $2C         ; CH hour, CL minute, DH second, DL hundredths
        int     $21
        push    cx
        push    dx
        mov     ah, $2A
        int     $21
        cmp     dx, [bp-6]
        jne     timeagain
        cmp     cx, [bp-4]
        je      timestore
timeagain:
        add     sp, 8
        jmp     timeread
timestore:
        mov     ax, cx
        mov     bl, 100
        div     bl
        stosw
        mov     ax, dx
        xchg    al, ah
        stosw
        pop     dx
        pop     cx
        mov     ax, cx
        xchg    al, ah
        stosw
        mov     ax, dx
        xchg    al, ah
        stosw
        add     sp, 4
        pop     bx
        pop     bp
        xor     ax, ax
        ret

; slot: DI = the slot of handle AX and CX = its number; carry when AX is
; no slot's address
slot:   mov     di, ax
        sub     ax, si
        sub     ax, offset slots
        cmp     ax, 64
        cmc
        jc      slotend
        shr     ax, 1           ; an odd address is no slot either
        mov     cx, ax
slotend:
        ret

; block: AX = the address of search block CX; changes DX
block:  mov     ax, 43
        mul     cx
        add     ax, si
        add     ax, offset blocks
        ret

after:                          ; the first byte behind the library's code
        db      "VEKLIB"
        db      14, "system_chdir", 0
        db      17, "system_closedir", 0
        db      12, "system_dup", 0
        db      13, "system_dup2", 0
        db      13, "system_fini", 0
        db      13, "system_fork", 0
        db      15, "system_getdir", 0
        db      13, "system_init", 0
        db      13, "system_kill", 0
        db      14, "system_mkdir", 0
        db      16, "system_opendir", 0
        db      13, "system_pipe", 0
        db      14, "system_rdchk", 0
        db      16, "system_readdir", 0
        db      14, "system_rmdir", 0
        db      15, "system__spawn", 0
        db      14, "system__stat", 0
        db      13, "system_time", 0
        db      13, "system_wait", 0
        db      0
