break square
list square
run
bt
print x
info args
step
print $rr
break *0
run
continue
