; A miniature extension library: entry, call gate, jump table, the
; dispatcher, two routines that reach the library's own words through SI,
; then the signature and the name list.
        jmp     after           ; entry: over the library
gate:   call    dispatch        ; call gate, AX = 2 * index
table:  dw      offset count, offset store
calls:  dw      0               ; reached as [si+@calls]
saved:  dw      0

dispatch:
        pop     si              ; the table's address
        mov     di, si
        add     di, ax
        cseg
        mov     ax, [di]        ; the routine's entry
        sub     si, 6           ; the library's base
        jmp     ax

; count (): increments and returns the call counter
count:  cseg
        inc     word [si+@calls]
        cseg
        mov     ax, [si+@calls]
        ret

; store (value): keeps its argument, returns the old one
store:  push    bp
        mov     bp, sp
        mov     dx, [bp+6]
        cseg
        xchg    dx, [si+@saved]
        mov     ax, dx
        pop     bp
        ret

; The code ends here: a program carries only what lies before the
; signature, so the entry jump lands on whatever follows the library.
after:
        db      "VEKLIB"
        db      7, "count", 0
        db      7, "store", 0
        db      0
