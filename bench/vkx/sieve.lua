-- sieve.vek in Lua: the byte sieve over 8191 flags, ROUNDS times (1000).
local size = 8191
local flags = {}
local function sieve()
  local count = 0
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
  return count
end
local count
for _ = 1, tonumber(arg[1] or 1000) do count = sieve() end
print(count)
