run
bt
print hits
print last
up
print q
info registers
continue
next
run
quit
