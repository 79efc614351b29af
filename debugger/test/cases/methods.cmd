break counter.bump
break twice
info breakpoints
run
print by
print hits
print self
print made
print sum
bt
continue
bt
up
print by
print x
down
finish
finish
delete
next
print a
print sum
continue
