-- format.vek in Lua: THOUSANDS × 1000 lines (200) formatted, measured and
-- read back; the sum of lengths and numbers mod 65536.
local sum = 0
for i = 0, tonumber(arg[1] or 200) - 1 do
  for j = 0, 999 do
    local line = string.format("%d %X %s", i * 7 - j, j * 13, "vek")
    sum = sum + #line + tonumber(line:match("^-?%d+"))
  end
end
print(sum % 65536)
