break counter.vek:21
run
list
next
next
bt
step
step
step
next
finish
print a
next
print sum
