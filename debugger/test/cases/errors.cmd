continue
next
finish
bt
info locals
frame 1
frobnicate
s
st
break nothing
break 99
break other.vek:3
break 3
list 200
list fact
list
x
x/0 tab
info nothing
delete 7
print
print $zz
break 10
run
frame 5
up 3
down
finish
help
quit
