-- Attributes every control sequence that gets a meaning during a LaTeX run to the
-- file being read when it got it. The probe document pushes and pops files through
-- LaTeX's file hooks; a snapshot of the hash table at each push and pop assigns the
-- names that became defined since the last snapshot to the innermost open file.
hashdiff = { stack = {}, defined = {}, owner = {}, children = {}, redefined = {}, target = nil, before = nil }

local function user_level(name)
  return name:match("^[A-Za-z]+%*?$") ~= nil
end

local function snapshot()
  local owner = hashdiff.stack[#hashdiff.stack] or "<format>"
  for _, name in ipairs(tex.hashtokens()) do
    if not hashdiff.defined[name] and token.is_defined(name) then
      hashdiff.defined[name] = true
      hashdiff.owner[name] = owner
    end
  end
end

-- A robust command keeps its outer meaning when redefined; its inner "name " changes.
local function meaning(name)
  return (token.get_meaning(name) or "") .. "|" .. (token.get_meaning(name .. " ") or "")
end

local function remember_meanings()
  local m = {}
  for name in pairs(hashdiff.defined) do
    if user_level(name) then m[name] = meaning(name) end
  end
  return m
end

function hashdiff.push(file)
  snapshot()
  local parent = hashdiff.stack[#hashdiff.stack] or "<top>"
  hashdiff.children[#hashdiff.children + 1] = parent .. "\t" .. file
  hashdiff.stack[#hashdiff.stack + 1] = file
  if #hashdiff.stack == 1 and file == hashdiff.target then hashdiff.before = remember_meanings() end
end

-- Some packages finish their definitions at the end of the preamble (biblatex loads its styles
-- there), so the comparison runs again when the document starts.
local function note_redefinitions()
  if not hashdiff.before then return end
  for name, old in pairs(hashdiff.before) do
    if meaning(name) ~= old then hashdiff.redefined[name] = true end
  end
end

function hashdiff.pop()
  snapshot()
  local file = hashdiff.stack[#hashdiff.stack]
  if #hashdiff.stack == 1 and file == hashdiff.target then note_redefinitions() end
  hashdiff.stack[#hashdiff.stack] = nil
end

local primitive = {}
for _, name in ipairs(tex.primitives()) do primitive[name] = true end

local macro_cmd = { call = true, long_call = true, outer_call = true, long_outer_call = true }

-- "macro" for a macro, "primitive" for an engine primitive that still has its own meaning, "other"
-- for the rest (registers, character and math-character definitions, aliases of primitives).
local function kind_of(name)
  local cmd = token.create(name).cmdname
  if macro_cmd[cmd] then return "macro" end
  if primitive[name] then return "primitive" end
  return "other"
end

function hashdiff.dump(path)
  snapshot()
  note_redefinitions()
  local out = io.open(path, "w")
  for name, file in pairs(hashdiff.owner) do
    if user_level(name) then
      out:write("def\t", file, "\t", name, "\t", kind_of(name), "\n")
    end
  end
  for name in pairs(hashdiff.redefined) do out:write("redef\t", hashdiff.target, "\t", name, "\n") end
  for _, edge in ipairs(hashdiff.children) do out:write("child\t", edge, "\n") end
  out:close()
end
