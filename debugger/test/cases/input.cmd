break echo.vek:11
run
print buf
print n
run again < input.txt
continue
run
print n
continue
