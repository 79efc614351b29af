print total
print ROOM
break rec.vek:22
run
print k
print total
print tab
print tab[1]
print tab[k]
print name
print name::1
print name::3
print low
print low[1]
print low[0]
print @total
print @k
print @low[1]
print @name::2
print $rr
print $sp
print self
x/4 tab
x/2d @k
x/1s name
info locals
info line
info line *0x0bd6
info line fact
info args
print nothing
print tab[
print 12abc
print @ROOM
continue
