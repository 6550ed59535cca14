-- The README's Windows section as the Windows archive's README.TXT tells it (pandoc -t plain): what a user of
-- kestrel.exe reads, without the heading and the paragraph on building it (the one that opens with its cmake
-- command). Code blocks are indented by two spaces, so that a batch file's lines stay within 79 columns.
local function builds_it(block)
  local first = block.t == "Para" and block.content[1]
  return first and first.t == "Code" and first.text:match("^cmake ") ~= nil
end

function Pandoc(doc)
  local blocks, inside = {}, false
  for _, block in ipairs(doc.blocks) do
    if block.t == "Header" and block.level <= 2 then
      inside = pandoc.utils.stringify(block) == "Windows"
    elseif inside and block.t == "CodeBlock" then
      table.insert(blocks, pandoc.RawBlock("plain", (block.text:gsub("[^\n]+", "  %0"))))
    elseif inside and not builds_it(block) then
      table.insert(blocks, block)
    end
  end
  if #blocks == 0 then
    error("README.md has no section Windows")
  end
  return pandoc.Pandoc(blocks, doc.meta)
end
