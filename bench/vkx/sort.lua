-- sort.vek in Lua: quicksort of 20000 16-bit words, ROUNDS times (50).
-- Written so that luajit runs it too (no bit operators).
local n = 20000
local a = {}
local seed = 1
local function fill()
  for i = 0, n - 1 do
    seed = (seed * 25173 + 13849) % 65536
    a[i] = seed >= 0x8000 and seed - 0x10000 or seed
  end
end
local function quicksort(lo, hi)
  while lo < hi do
    local pivot = a[lo + math.floor((hi - lo) / 2)]
    local i, j = lo, hi
    while i <= j do
      while a[i] < pivot do i = i + 1 end
      while a[j] > pivot do j = j - 1 end
      if i <= j then
        a[i], a[j] = a[j], a[i]
        i, j = i + 1, j - 1
      end
    end
    if j - lo < hi - i then
      quicksort(lo, j)
      lo = i
    else
      quicksort(i, hi)
      hi = j
    end
  end
end
for _ = 1, tonumber(arg[1] or 50) do
  fill()
  quicksort(0, n - 1)
end
-- 16-bit exclusive or without the bit operators, which luajit lacks.
local function xor16(x, y)
  local r, bit = 0, 1
  for _ = 1, 16 do
    if x % 2 ~= y % 2 then r = r + bit end
    x, y, bit = math.floor(x / 2), math.floor(y / 2), bit * 2
  end
  return r
end
local sum = 0
for i = 0, n - 1 do
  if i > 0 and a[i - 1] > a[i] then error("not sorted") end
  sum = (sum * 31 + xor16(a[i] % 65536, i)) % 65536
end
print(sum)
