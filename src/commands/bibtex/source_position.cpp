/*
 * Turns a byte offset into a readable line and column by counting line breaks and characters
 * before it.
 */
#include "commands/bibtex/source_position.h"

#include <algorithm>

namespace lumeno::bibtex {

std::string describe_position(std::string_view text, std::size_t offset) {
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t last_break = before.rfind('\n');
  const std::string_view line_start =
      last_break == std::string_view::npos ? before : before.substr(last_break + 1);
  // UTF-8 continuation bytes do not start a character.
  const std::size_t column =
      1 + static_cast<std::size_t>(std::count_if(line_start.begin(), line_start.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
      }));
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace lumeno::bibtex
