-- stack.vek in Lua: 50 pushes and 50 pops on a stack object, 1000 × ROUNDS
-- times (100); the sum of what came back mod 65536.
local Stack = {}
Stack.__index = Stack
function Stack.new() return setmetatable({count = 0, items = {}}, Stack) end
function Stack:push(v)
  self.items[self.count] = v
  self.count = self.count + 1
  return 0
end
function Stack:pop()
  self.count = self.count - 1
  return self.items[self.count]
end
local st = Stack.new()
local sum = 0
for _ = 1, tonumber(arg[1] or 100) do
  for k = 0, 999 do
    for i = 0, 49 do st:push(i + k) end
    for _ = 0, 49 do sum = sum + st:pop() end
  end
end
print(sum % 65536)
