-- fib.vek in Lua: prints fib(N) mod 65536 (N 32).
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
print(fib(tonumber(arg[1] or 32)) % 65536)
