; ttyctl.x: the native terminal. Characters go straight into text-mode
; video memory with the current attribute; clearing, scrolling and the
; hardware cursor go through the video BIOS (int 10h), keys through the
; keyboard BIOS (int 16h).
;
; Layout: 0 entry (jmp over the library), 3 gate (call dispatch), 6 jump
; table of 17 words, 0x28 the six state words, 0x34 the dispatcher, then
; the routines. The code is position independent: the dispatcher leaves
; the library's base in SI, and the state is reached as cseg [si+@name].
;
; The cursor is logical: output moves it, and the hardware cursor follows
; only in clear, fini, mode, query and readc. A cell outside the screen
; (below the last line, or right of the last column after a move there)
; is not written; the cursor moves on as usual.
;
; Routines keep BP, BX, DS and ES and return their result in AX. With k
; arguments, argument i lies at [bp + 4 + 2*(k - i + 1)] once the frame is
; set up.

entry:  jmp     after           ; control falls in from the code before
gate:   call    dispatch        ; AX = 2 * routine id
table:  dw      offset clear, offset clreol, offset color, offset colors
        dw      offset columns, offset fini, offset init, offset lines
        dw      offset mode, offset move, offset query, offset readc
        dw      offset reserved, offset rscroll, offset scroll, offset writec
        dw      offset writes

; The state, set by init; until then a colour screen of 80 x 25, so that
; output before init still lands in video memory.
vseg:   dw      $B800           ; segment of the screen memory
cols:   dw      80              ; columns
rows:   dw      25              ; lines
col:    dw      0               ; logical cursor
row:    dw      0
attr:   dw      $0700           ; the attribute, in the high byte

dispatch:
        pop     si              ; the jump table's address
        mov     di, si
        add     di, ax
        cseg
        mov     ax, [di]        ; the routine's entry
        sub     si, 6           ; the library's base
        jmp     ax

; clear (): the screen blank in the attribute, the cursor at 0, 0 and
; synced; 0
clear:  push    bx
        cseg
        mov     dx, [si+@cols]
        cseg
        mov     ax, [si+@rows]
        mov     dh, al
        sub     dx, $0101       ; the lower right corner
        xor     cx, cx
        mov     ax, $0600       ; AL = 0: the whole window
        call    window
        xor     ax, ax
        cseg
        mov     [si+@col], ax
        cseg
        mov     [si+@row], ax
        pop     bx
        jmps    synced

; clreol (): blanks from the cursor to the end of its row; 0
clreol: push    es
        call    cell
        jae     clrend
        cseg
        mov     cx, [si+@cols]
        cseg
        sub     cx, [si+@col]
        mov     al, ' '
        cld
        rep
        stosw
clrend: pop     es
        jmps    zero

; color (attr): the attribute becomes the low byte of attr; 0
color:  push    bp
        mov     bp, sp
        mov     al, [bp+6]
        cseg
        mov     [si+@attr]+1, al
        pop     bp
        jmps    zero

; colors (): 0 in the modes without colours (2 and 7), else -1
colors: call    vmode
        cmp     al, 2
        je      zero
        cmp     al, 7
        je      zero
        mov     ax, -1
        ret

; columns (), lines (): the screen size
columns:
        cseg
        mov     ax, [si+@cols]
        ret
lines:  cseg
        mov     ax, [si+@rows]
        ret

; fini (), mode (m): sync the cursor; 0. mode ignores m.
fini:
mode:
synced: call    sync
zero:   xor     ax, ax
reserved:                       ; id 12: nothing, and no result
        ret

; move (col, row): the logical cursor; 0
move:   push    bp
        mov     bp, sp
        mov     ax, [bp+8]
        cseg
        mov     [si+@col], ax
        mov     ax, [bp+6]
        cseg
        mov     [si+@row], ax
        pop     bp
        jmps    zero

; query (): syncs the cursor; -1 when a key is waiting (it stays), else 0
query:  call    sync
        mov     ah, 1
        int     $16
        jz      zero
        mov     ax, -1
        ret

; readc (): syncs the cursor and waits for a key: its ASCII code, or
; 256 + its scan code when the ASCII code is 0
readc:  call    sync
        xor     ah, ah
        int     $16
        or      al, al
        jz      rcscan
        xor     ah, ah
        ret
rcscan: mov     al, ah
        mov     ah, 1
        ret

; rscroll (top, bottom), scroll (top, bottom): rows top to bottom, columns
; 0 to 79, move down or up by one line; the new line is blank in the
; attribute; 0
rscroll:
        mov     ax, $0701
        jmps    scrolls
scroll: mov     ax, $0601
scrolls:
        push    bp
        mov     bp, sp
        push    bx
        mov     ch, [bp+8]      ; top row, column 0
        xor     cl, cl
        mov     dh, [bp+6]      ; bottom row, column 79
        mov     dl, 79
        call    window
        pop     bx
        pop     bp
        jmps    zero

; writec (ch): the low byte of ch at the cursor; returns ch
writec: push    bp
        mov     bp, sp
        push    bx
        push    es
        mov     al, [bp+6]
        call    put
        pop     es
        pop     bx
        mov     ax, [bp+6]
        pop     bp
        ret

; writes (s): each byte of the NUL-terminated s at the cursor; 0
writes: push    bp
        mov     bp, sp
        push    bx
        push    es
        mov     bp, [bp+6]      ; the next byte ([bp] reads through SS = DS)
wsnext: mov     al, [bp]
        or      al, al
        jz      wsend
        inc     bp
        call    put
        jmps    wsnext
wsend:  pop     es
        pop     bx
        pop     bp
        xor     ax, ax
        ret

; put: writes the byte AL at the cursor. BS moves left,
; not past column 0; tab writes blanks up to the next multiple of 8, at
; least one; LF moves down, CR to column 0; every other byte is stored
; with the attribute and the cursor wraps after the last column. Changes
; AX, BL, CX, DX, DI and ES.
put:    cmp     al, 8
        je      putbs
        cmp     al, 9
        je      puttab
        cmp     al, 10
        je      putlf
        cmp     al, 13
        je      putcr
        mov     bl, al
        call    cell
        jae     putmove
        mov     al, bl
        stosw
putmove:
        cseg
        mov     ax, [si+@col]
        inc     ax
        cseg
        cmp     ax, [si+@cols]
        jb      putcol
        cseg
        inc     word [si+@row]
putcr:  xor     ax, ax
putcol: cseg
        mov     [si+@col], ax
        ret
putbs:  cseg
        mov     ax, [si+@col]
        or      ax, ax
        jz      putend
        dec     ax
        jmps    putcol
puttab: mov     al, ' '
        call    put
        cseg
        mov     ax, [si+@col]
        test    al, 7
        jnz     puttab
putend: ret
putlf:  cseg
        inc     word [si+@row]
        ret

; cell: ES:DI = the cell under the cursor and AH = the attribute, with
; carry set (jb) when the cell lies on the screen. Changes AX, DX, DI;
; sets ES to the screen.
cell:   cseg
        mov     ax, [si+@vseg]
        mov     es, ax
        cseg
        mov     ax, [si+@row]
        cseg
        cmp     ax, [si+@rows]
        jae     cellout
        cseg
        mov     di, [si+@col]
        cseg
        cmp     di, [si+@cols]
        jae     cellout
        cseg
        mul     word [si+@cols]
        add     di, ax
        shl     di, 1
        cseg
        mov     ah, [si+@attr]+1
        cld
        stc
cellout:
        ret

; sync: the hardware cursor of page 0 to the logical cursor
sync:   push    bx
        cseg
        mov     dl, [si+@col]
        cseg
        mov     dh, [si+@row]
        xor     bh, bh
        mov     ah, 2
        int     $10
        pop     bx
        ret

; window: the BIOS scroll AX (function 06h or 07h, AL lines) of the window
; CX to DX, blank lines in the attribute. Some video BIOSes lose BP and DS
; here.
window: push    bp
        push    ds
        push    si
        cseg
        mov     bh, [si+@attr]+1
        int     $10
        pop     si
        pop     ds
        pop     bp
        ret

; vmode: AL = the video mode, without the BIOS's no-clear bit
vmode:  push    bx
        mov     ah, $0F
        int     $10
        and     al, $7F
        pop     bx
        ret

; init (): the state from the BIOS; 0. Mode 7 is the monochrome adapter at
; B000h; every other mode uses B800h, with 40 columns in modes 0 and 1, 60
; lines in mode 26h, and from mode 2 on the rows that the BIOS keeps at
; 0040:0084 (less one).
init:   push    bx
        push    es
        cseg
        mov     word [si+@cols], 80
        cseg
        mov     word [si+@rows], 25
        mov     ah, 3           ; the cursor of page 0
        xor     bh, bh
        int     $10
        xor     ax, ax
        mov     al, dl
        cseg
        mov     [si+@col], ax
        mov     al, dh
        cseg
        mov     [si+@row], ax
        cseg
        mov     word [si+@attr], $0700
        call    vmode
        cmp     al, 7
        jne     incolor
        cseg
        mov     word [si+@vseg], $B000
        jmps    inited
incolor:
        cseg
        mov     word [si+@vseg], $B800
        cmp     al, $26
        jne     inbios
        cseg
        mov     word [si+@rows], 60
        jmps    inited
inbios: cmp     al, 2
        jb      inwide
        mov     bx, $40
        mov     es, bx
        mov     di, $84
        eseg
        mov     al, [di]
        xor     ah, ah
        inc     ax
        cseg
        mov     [si+@rows], ax
        jmps    inited
inwide: cseg
        mov     word [si+@cols], 40
inited: pop     es
        pop     bx
        xor     ax, ax
        ret

after:                          ; the first byte behind the library's code
        db      "VEKLIB"
        db      14, "ttyctl_clear", 0
        db      15, "ttyctl_clreol", 0
        db      14, "ttyctl_color", 0
        db      15, "ttyctl_colors", 0
        db      16, "ttyctl_columns", 0
        db      13, "ttyctl_fini", 0
        db      13, "ttyctl_init", 0
        db      14, "ttyctl_lines", 0
        db      13, "ttyctl_mode", 0
        db      13, "ttyctl_move", 0
        db      14, "ttyctl_query", 0
        db      14, "ttyctl_readc", 0
        db      17, "ttyctl_reserved", 0
        db      16, "ttyctl_rscroll", 0
        db      15, "ttyctl_scroll", 0
        db      15, "ttyctl_writec", 0
        db      15, "ttyctl_writes", 0
        db      0
