/*
 * Cuts the text at line feeds by shortening a view from the front, copying each line out.
 */
#include "commands/compile/output_lines.h"

namespace lumeno::compile {

std::vector<std::string> split_output_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A carriage return without a line feed after it stays: "a\r\nb\r" gives "a" and "b\r".
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace lumeno::compile
