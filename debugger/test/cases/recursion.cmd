break fact
run
bt
print n
next
next
step
bt
finish
delete 1
finish
next
info locals
continue
