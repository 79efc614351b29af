break square
break 4
break *0
run
bt
info line *3
info line *0x40
stepi
stepi
bt
stepi 4
bt
info locals
print x
next
finish
continue
