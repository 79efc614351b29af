-- The byte sieve of gen.cpp: 8191 flags, N rounds; prints the count.
local rounds = tonumber(arg[1])
local size = 8191
local flags = {}
local count
for _ = 1, rounds do
  count = 0
  for i = 0, size - 1 do flags[i] = 1 end
  for i = 0, size - 1 do
    if flags[i] ~= 0 then
      local prime = i + i + 3
      local k = i + prime
      while k < size do
        flags[k] = 0
        k = k + prime
      end
      count = count + 1
    end
  end
end
print(count % 65536)
